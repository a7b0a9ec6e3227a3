#pragma once
// The person's input: press, drag and release on the screen (mouse or one finger) to aim and strike
// the coin. The pointer is projected onto the horizontal plane through the coin; the shot goes from
// that point towards the coin and beyond it (pull back to shoot forward). The longer the drag, up
// to a limit, the stronger the shot; a drag held at full length runs a pulsing boost.
#include <climits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "game/controller/IInputController.h"
#include "game/match/StopWatch.h"
#include "game/utils/Interval.h"

namespace com::quennerbolt::morvantis {
class CoinContainer;
class IBaseGameController;
}  // namespace com::quennerbolt::morvantis

namespace com::quennerbolt::morvantis::controller {

class ControllerAnimation;

// How the pointer input and its displays reach the coin in play: through the scene's game
// controller (the match controller, or the challenge controller when there is no match).
IBaseGameController* CurrentGameController();
// The coin in play, or nullptr when there is no game controller or it has no coin.
CoinContainer* CurrentCoin();
// The world position of the coin in play; the world origin without one.
engine::Vector3 CurrentCoinPosition();

// Note on `Start`: the interface's `Start() const` (the coin position when the gesture began) hides
// the engine's lifecycle `Start()` for callers holding this type; the engine still calls the
// lifecycle overload through `engine::Component`, and this component has nothing to do there.
class PointerInputController : public engine::Behaviour, public IInputController {
 public:
  using Interval = com::quennerbolt::utils::Interval;

  // Settings; the scene may set others.
  Interval force{0.5f, 4.0f};
  Interval distanceLimit{1.0f, 4.0f};
  // `max` is the cycle length in seconds, `min` the dead time at the start of each cycle.
  Interval boostTime{0.1f, 1.5f};
  // Vertical offset of the impact point per unit of boost.
  Interval boostDisplacement{-0.01f, 0.01f};
  float boostPower = 0.2f;
  float triggerDelay = 0.15f;
  std::vector<ControllerAnimation*> controllerAnimations;
  // 1: the boost is in use; any other value: never. Read from "EnableBoost" on every Enable().
  int useBoost = 1;
  StopWatch boostTimer;
  // Unscaled time of the press.
  float startTime = 0;

  // IInputController.
  PointerState State() const override { return state_; }
  engine::Vector3 Start() const override { return start_; }
  engine::Vector3 Pointer() const override { return pointer_; }
  engine::Vector3 Direction() const override { return direction_; }
  float Magnitude() const override { return magnitude_; }
  float PowerPercentage() const override { return powerPercentage_; }
  float Boost() const override { return boost_; }
  void Enable() override;
  void Disable() override;
  bool IsEnabled() const override { return isEnabled_; }

  // The primary button (or the one finger) went down in this frame.
  bool ButtonDown() const;
  // The primary button (or the one finger) was released in this frame; a cancelled touch is no
  // release.
  bool ButtonUp() const;
  // The pointer's screen position: the one touch on a touch device, else the mouse; (0, 0) while
  // more than one finger is down (or, without a mouse, while no finger is).
  engine::Vector2 Position() const;
  // The point under `screenPoint` on the horizontal plane through the coin.
  engine::Vector3 WorldPos(const engine::Vector3& screenPoint) const;
  // The strength a release would give now.
  float ShotStrenght() const;

  // Engine lifecycle.
  void Awake() override;
  void Update() override;

 private:
  void AimStep();
  void BoostStep();
  void ShotStep();

  PointerState state_ = PointerState::NotStarted;
  engine::Vector3 start_{0, 0, 0};
  engine::Vector3 pointer_{0, 0, 0};
  engine::Vector3 direction_{0, 0, 0};
  float magnitude_ = 0;
  float powerPercentage_ = 0;
  float boost_ = 0;
  bool isEnabled_ = false;
  int warnedSensitivity_ = INT_MIN;  // the out-of-range sensitivity last written to the log
};

}  // namespace com::quennerbolt::morvantis::controller
