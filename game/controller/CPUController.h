#pragma once
// The computer opponent: when its turn comes and the coin rests, it searches for a straight path
// to the goal that no nail blocks, fanning out to both sides, and shoots after a thinking time.
// Now and then it blunders and knocks the coin with a random blow.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "game/controller/ControllerAnimation.h"
#include "game/controller/IInputController.h"
#include "game/controller/ShootProperties.h"
#include "game/utils/Interval.h"

class CoinDescriptionList;

namespace com::quennerbolt::morvantis {

class IBaseGameController;

class CPUController : public engine::Behaviour, public controller::IInputController {
 public:
  // Set in the scene.
  // The turn banner's text: the scene binds it to the label that shows the thinking text.
  std::function<void(const std::string&)> turnText;
  float minForce = 100;
  float maxForce = 700;
  float stupidChance = 5;
  utils::Interval stupidForceLow{20, 30};
  utils::Interval stupidForceHigh{50, 100};
  utils::Interval stupidImpactY{-0.05f, 0.05f};
  float level = 1;
  // The computer shows its shot before it strikes: the aim display's pull is drawn back from the
  // coin to its full length over `aimSeconds` of game time (the whole thinking time never less).
  float aimSeconds = 0.9f;
  // The drag lengths the shown pull runs over (the pointer's accepted drag, set by the scene).
  utils::Interval aimPull{0.3f, 2.5f};
  // A throw-in is a lob: struck with a ground shot's force it would sail far past the goal and
  // off the board. It is struck to come down `throwInReach` of the way to the goal instead.
  float throwInReach = 0.5f;
  // The displays that follow this controller, shown while it is enabled.
  std::vector<controller::ControllerAnimation*> controllerAnimations;

  // Working state.
  bool playing = false;
  float deltaSeconds = 0;
  float thinkingSeconds = 0;
  int physicsMask = 0;
  float variance = 0;
  bool aiStarted = false;
  bool hasMoved = true;
  ShootProperties sp;
  int nailLayer = 0;
  std::shared_ptr<const ::CoinDescriptionList> coinList;
  // The controller of play: the match controller, or the challenge controller.
  IBaseGameController* matchController = nullptr;

  // Counters for the simulator and the tests: shots taken and blunders among them.
  int shots = 0;
  int blunders = 0;
  int throwIns = 0;

  void Awake() override;
  void Start() override;
  void Update() override;

  // IInputController.
  // While it shows its shot the computer reads as aiming, with the pull drawn so far.
  controller::PointerState State() const override {
    return aiming_ ? controller::PointerState::Aiming : controller::PointerState::NotStarted;
  }
  engine::Vector3 Start() const override { return aimFrom_; }
  engine::Vector3 Pointer() const override;
  engine::Vector3 Direction() const override { return aiming_ ? aimDirection_ : engine::Vector3{}; }
  float Magnitude() const override;
  float PowerPercentage() const override;
  float Boost() const override { return 0; }
  // The share of the shown pull drawn so far (0 to 1) and the shot's power it stands for.
  float AimProgress() const;
  float aimPower = 0;
  void Enable() override;
  void Disable() override;
  bool IsEnabled() const override { return enabled(); }

  // The direction of the chosen shot with the level's stray.
  engine::Vector3 ShootDirection() const;
  // Whether a nail blocks the straight path from the coin along `direction`.
  bool Blocked(const engine::Vector3& direction) const;
  // Draws for a blunder and, when it happens, strikes the coin with it.
  bool DoSomethingStupid();
  // Whether a draw x (0 to 100) is a blunder: only a draw above stupidChance is not.
  bool IsBlunder(float x) const { return !(x > stupidChance); }
  void Shoot();
  // The force of a lifted throw-in (struck over one fixed step) that carries a coin of `mass`
  // `distance` along the board in flight, under the physics world's gravity.
  static float LobForce(float mass, float distance);
  // Chooses the shot (blunder or aimed strike) and either strikes at once (a blunder) or starts
  // showing it.
  void BeginShot();

 private:
  engine::Routine Search();
  void Strike();
  engine::RoutineId searchRoutine = 0;
  // The shot being shown: its direction, strength and point of impact.
  bool aiming_ = false;
  float aimElapsed_ = 0;
  engine::Vector3 aimDirection_{0, 0, 0}, aimFrom_{0, 0, 0};
  engine::Vector3 shotForce_{0, 0, 0}, shotPoint_{0, 0, 0};
  bool shotThrowIn_ = false;
};

}  // namespace com::quennerbolt::morvantis
