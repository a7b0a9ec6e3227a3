#pragma once
// A small table for the pointer tests: a board surface, a coin on the layer "Player" with a real
// rigid body, a camera looking down at the board from the side of goal 0, and a stand-in for the
// game controller that counts the shots it is told about and can mark the next shot as a throw-in.
#include <memory>

// The table is built in PointerWorld.cpp and the displays in PointerDisplays.cpp.
#include <vector>

#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/controller/ArrowControllerAnimation.h"
#include "game/controller/BoostAnimator.h"
#include "game/controller/ColorChangerControl.h"
#include "game/controller/PointerInputController.h"
#include "game/controller/SpriteStrectch.h"
#include "game/match/Controller.h"
#include "game/match/IBaseGameController.h"
#include "support/World.h"

namespace engine {
class PhysicsWorld;
class MeshRenderer;
}  // namespace engine

namespace pointer_test {

using com::quennerbolt::morvantis::CoinContainer;
using com::quennerbolt::morvantis::Controller;
using com::quennerbolt::morvantis::IBaseGameController;
using com::quennerbolt::morvantis::controller::ArrowControllerAnimation;
using com::quennerbolt::morvantis::controller::BoostAnimator;
using com::quennerbolt::morvantis::controller::ColorChangerControl;
using com::quennerbolt::morvantis::controller::PointerInputController;
using com::quennerbolt::morvantis::controller::PointerState;

// Plays the part of the match controller: owns the coin container, counts Shot() and, like the
// match controller, disables the pointer once the shot is reported.
class TableController : public engine::Behaviour, public IBaseGameController {
 public:
  TableController();
  ~TableController() override;
  CoinContainer* CurrentCoin() const override { return coin.get(); }
  bool IsOutside() const override { return outside; }
  engine::Vector3 GoalPosition() const override { return {0, 0, 10}; }
  void Score(int, engine::GameObject*) override {}
  void Pause() override {}
  void Resume() override {}
  void Shot() override;
  bool IsPaused() const override { return false; }

  std::unique_ptr<CoinContainer> coin;
  PointerInputController* pointer = nullptr;
  bool outside = false;
  int shots = 0;
  engine::Vector3 velocityAtShot{0};
};

// The aim display as the game scene lays it out: the arrow object (pieces, finger, cancel and
// boost markers) with the boost glow, the power-coloured mesh and the stretched sprite below it.
struct Displays {
  ArrowControllerAnimation* arrow = nullptr;
  std::vector<engine::MeshRenderer*> pieces;
  engine::GameObject* finger = nullptr;
  engine::GameObject* cancel = nullptr;
  engine::GameObject* boost = nullptr;
  BoostAnimator* glow = nullptr;
  ColorChangerControl* colors = nullptr;
  SpriteStrectch* stretch = nullptr;
};

// Lays the aim display out under `parent` and binds it to `pointer` (before the pointer's
// creation).
Displays BuildDisplays(engine::Scene& scene, engine::Transform* parent,
                       PointerInputController* pointer);

class PointerWorld {
 public:
  static constexpr float kCoinMass = 0.6f;
  static constexpr float kCoinY = 0.1f;

  enum class Display { None, TestRig, GameArt };
  explicit PointerWorld(Display display = Display::None);
  ~PointerWorld();

  testing_support::World& world() { return world_; }
  engine::ScriptedInput& input() { return world_.input(); }
  PointerInputController& pointer() { return *pointer_; }
  TableController& table() { return *table_; }
  engine::Rigidbody& body() { return *body_; }
  engine::GameObject& coin() { return *coinObject_; }
  engine::Camera& camera() { return *camera_; }
  Displays& displays() { return displays_; }
  // The game's own aim display (Display::GameArt).
  ArrowControllerAnimation* gameArt() { return gameArt_; }

  // The screen point under a world point on the plane of the coin.
  engine::Vector2 Screen(const engine::Vector3& world) const;
  // The screen point `distance` units from the coin, on the side `towards` (a horizontal
  // direction).
  engine::Vector2 AtDistance(float distance, engine::Vector3 towards = {0, 0, -1}) const;

  // Press at `at`, hold still for `holdFrames` frames, drag to `to` over `dragFrames` frames
  // (the button held); the release is left to the test.
  void PressAndAim(engine::Vector2 at, engine::Vector2 to, int holdFrames = 10, int dragFrames = 5);
  void Release(engine::Vector2 at) {
    input().MouseUp(at);
    world_.Frame();
  }

 private:
  testing_support::World world_;
  std::unique_ptr<engine::PhysicsWorld> physics_;
  engine::Camera* camera_ = nullptr;
  com::quennerbolt::morvantis::controller::ArrowControllerAnimation* gameArt_ = nullptr;
  engine::GameObject* coinObject_ = nullptr;
  engine::Rigidbody* body_ = nullptr;
  TableController* table_ = nullptr;
  PointerInputController* pointer_ = nullptr;
  Displays displays_;
};

}  // namespace pointer_test
