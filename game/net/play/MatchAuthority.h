#pragma once
// The copy that accepted the call runs the match: its own physics, its own match controller, the
// other copy's shots through RemoteInput. It streams the coin's pose once per physics step and
// the match as it stands after every change (and once a second), then the final result.
//
// Must: send the setup (board, nails, coin, clocks as drawn) before any other record; send a pose
// every fixed step while the match runs; send news whenever the turn, the player, the score, the
// waiting flag or the throw-in flag changes; send Ended exactly once. The match it runs is a
// network match (`PlayerMode::Multiplayer`) from its first record.
// Assumes: the scene's match controller and a RemoteInput on the scene; main loop only.
#include <functional>

#include "engine/core/GameObject.h"
#include "game/net/PlayRecords.h"
#include "game/net/lobby/EthernetMultiplayerClient.h"

namespace com::quennerbolt::morvantis {
class MatchController;
class MatchPlayers;
}  // namespace com::quennerbolt::morvantis

namespace com::quennerbolt::morvantis::net {

class RemoteInput;

class MatchAuthority : public engine::Behaviour {
 public:
  EthernetMultiplayerClient* client = nullptr;
  MatchController* match = nullptr;
  RemoteInput* remote = nullptr;
  /// The two players (the lobby's pair); nullptr: the stored pair.
  std::shared_ptr<MatchPlayers> players;
  /// Raised once with the final news when the match has ended.
  std::function<void(const MatchNews&)> onEnded;

  /// Kicks off: player 0 is this copy's input, player 1 the other copy's.
  void Begin();
  /// The news as the match stands now.
  MatchNews Now() const;
  /// The board, nails, coin and clocks of the match as they were drawn.
  MatchSetup Setup() const;
  bool Running() const { return running_; }

  void FixedUpdate() override;
  void Update() override;

 private:
  bool running_ = false;
  bool ended_ = false;
  std::int32_t step_ = 0;
  std::int32_t turn_ = 0;
  double turnBeganAt_ = -1;
  MatchNews sent_;
  float turnSeconds_ = 15;
  float sinceSent_ = 0;
};

}  // namespace com::quennerbolt::morvantis::net
