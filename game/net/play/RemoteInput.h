#pragma once
// The input of the player who shoots on the other copy, on the authority: it takes the shots that
// come over the connection and gives them to the coin as that copy's own input gave them.
//
// Must: apply a shot only while enabled (its player's turn), only for the current turn and only
// to a coin at rest; drop anything else with a warning. Main loop only.
#include <cstdint>

#include "engine/core/GameObject.h"
#include "game/controller/IInputController.h"
#include "game/net/PlayRecords.h"

namespace com::quennerbolt::morvantis {
class BaseMatchController;
}

namespace com::quennerbolt::morvantis::net {

class RemoteInput : public engine::Behaviour, public controller::IInputController {
 public:
  /// The largest push a shot may carry (N or N·s; the computer's strongest is 700 N).
  static constexpr float kMaxPower = 2000;

  BaseMatchController* matchController = nullptr;
  /// The authority's turn count; a shot must carry it.
  std::int32_t turn = 0;
  /// Shots applied and dropped, for the tool and the tests.
  int applied = 0, dropped = 0;

  /// Gives the shot to the coin and tells the match; false (and a warning) when it is refused.
  bool Take(const Shot& shot);

  controller::PointerState State() const override { return controller::PointerState::NotStarted; }
  engine::Vector3 Start() const override { return {0, 0, 0}; }
  engine::Vector3 Pointer() const override { return {0, 0, 0}; }
  engine::Vector3 Direction() const override { return {0, 0, 0}; }
  float Magnitude() const override { return 0; }
  float PowerPercentage() const override { return 0; }
  float Boost() const override { return 0; }
  void Enable() override { SetEnabled(true); }
  void Disable() override { SetEnabled(false); }
  bool IsEnabled() const override { return enabled(); }
};

}  // namespace com::quennerbolt::morvantis::net
