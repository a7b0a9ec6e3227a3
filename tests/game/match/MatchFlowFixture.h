#pragma once
// A match scene on the real board with the real loop and physics; the people's input is a test
// controller that strikes the coin with impulses and reports the shot as an input controller does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "game/board/CoinContainer.h"
#include "game/board/CoinController.h"
#include "game/board/Environment.h"
#include "game/controller/CPUController.h"
#include "game/controller/IInputController.h"
#include "game/match/Controller.h"
#include "game/match/MatchController.h"
#include "game/match/MatchState.h"
#include "game/match/Setting.h"
#include "game/scene/MatchRecorder.h"
#include "game/scene/MatchScene.h"
#include "support/World.h"

namespace matchflow {

namespace m = com::quennerbolt::morvantis;
using engine::Vector3;

class TestInput : public engine::Behaviour, public m::controller::IInputController {
 public:
  bool isEnabled = false;
  int enables = 0;

  m::controller::PointerState State() const override {
    return m::controller::PointerState::NotStarted;
  }
  Vector3 Start() const override { return {0, 0, 0}; }
  Vector3 Pointer() const override { return {0, 0, 0}; }
  Vector3 Direction() const override { return {0, 0, 0}; }
  float Magnitude() const override { return 0; }
  float PowerPercentage() const override { return 0; }
  float Boost() const override { return 0; }
  void Enable() override {
    isEnabled = true;
    ++enables;
  }
  void Disable() override { isEnabled = false; }
  bool IsEnabled() const override { return isEnabled; }
};

class MatchFixture : public ::testing::Test {
 protected:
  testing_support::World world{0.02f};
  TestInput* input = nullptr;
  std::unique_ptr<m::scene::MatchScene> scene;
  std::unique_ptr<m::scene::MatchRecorder> recorder;

  void TearDown() override {
    recorder.reset();
    scene.reset();
  }

  // Builds the scene and starts a match (or a shootout) for `people` people.
  void Start(int people, m::MatchMode mode = m::MatchMode::Match) {
    Build();
    mc().PlayerCount = people;
    mc().Mode = mode;
    mc().StartGame(false);
  }

  void Build() {
    m::scene::MatchSceneOptions options;
    options.playerInput = [this](engine::Scene& s) -> m::controller::IInputController* {
      input = s.CreateObject("TestInput")->AddComponent<TestInput>();
      return input;
    };
    scene = std::make_unique<m::scene::MatchScene>(world.engine(), options);
    recorder = std::make_unique<m::scene::MatchRecorder>();
  }

  m::MatchController& mc() { return *scene->match; }
  m::IMatchState& state() { return *mc().MatchState(); }
  m::CoinController& coin() { return *mc().CurrentCoin()->Controller; }
  engine::Rigidbody& body() { return *mc().CurrentCoin()->Body; }
  Vector3 CoinPosition() { return mc().CurrentCoin()->transform().position(); }
  m::Environment& board() { return *scene->environment; }

  bool RunUntil(const std::function<bool()>& done, float seconds = 30) {
    return world.RunUntil(done, seconds);
  }

  // Waits until `player` may shoot with the coin at rest.
  bool WaitForShot(int player, float seconds = 30) {
    return RunUntil(
        [&] {
          return mc().turnController == m::TurnController::Playing &&
                 state().CurrentPlayer() == player && body().IsSleeping();
        },
        seconds);
  }

  // Strikes the coin as the player in charge: an impulse at the coin, then Shot().
  void Shoot(const Vector3& impulse) {
    body().AddForce(impulse, engine::ForceMode::Impulse);
    mc().Shot();
  }
  // Strikes the coin towards a point on the board with an impulse of the given size.
  void ShootAt(const Vector3& target, float strength) {
    Vector3 d = target - CoinPosition();
    d.y = 0;
    Shoot(glm::normalize(d) * strength);
  }
  // Lifts the coin over the side wall on the side of `x` (sign).
  void ShootOut(float side) { Shoot(Vector3{side * 2.5f, 1.6f, 0.1f} * body().mass() * 3.0f); }

  // The centre of the goal trigger attacked by `player`.
  Vector3 GoalAttackedBy(int player) {
    return board().Field->GoalColliders[static_cast<size_t>(player)]->transform().position();
  }

  // Takes the nails off the board (goalkeepers keep their places as targets).
  void ClearNails() {
    for (auto* c : world.scene().FindObjectsOfType<engine::Collider>())
      if (c->gameObject().layer == engine::LayerMask::NameToLayer("Nail")) c->SetEnabled(false);
  }

  std::vector<m::MatchEventType> Types() {
    recorder->Drain();
    return recorder->Types();
  }
  std::vector<m::MatchEvent> Events() {
    recorder->Drain();
    return recorder->Events();
  }
  size_t Count(m::MatchEventType t) {
    recorder->Drain();
    return recorder->Count(t);
  }
};

}  // namespace matchflow
