// The HUD and the match camera in a real match: the real scene, match controller, board, coin and
// physics, two computer opponents playing each other.
#include <gtest/gtest.h>

#include <functional>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"
#include "game/board/CoinContainer.h"
#include "game/controller/IInputController.h"
#include "game/match/Chronometer.h"
#include "game/match/GameBarController.h"
#include "game/match/MatchCameraController.h"
#include "game/match/MatchController.h"
#include "game/match/MatchHud.h"
#include "game/match/ScoreDisplay.h"
#include "game/match/Setting.h"
#include "game/match/TurnPanel.h"
#include "game/scene/MatchScene.h"
#include "support/World.h"

namespace {

namespace m = com::quennerbolt::morvantis;
using engine::Vector3;

// An input that never shoots: the people of the second test just watch.
class IdleInput : public engine::Behaviour, public m::controller::IInputController {
 public:
  m::controller::PointerState State() const override {
    return m::controller::PointerState::NotStarted;
  }
  Vector3 Start() const override { return {0, 0, 0}; }
  Vector3 Pointer() const override { return {0, 0, 0}; }
  Vector3 Direction() const override { return {0, 0, 0}; }
  float Magnitude() const override { return 0; }
  float PowerPercentage() const override { return 0; }
  float Boost() const override { return 0; }
  void Enable() override { enabled_ = true; }
  void Disable() override { enabled_ = false; }
  bool IsEnabled() const override { return enabled_; }

 private:
  bool enabled_ = false;
};

struct PlayWorld {
  // Two computer opponents playing each other, or two idle people.
  explicit PlayWorld(bool computers = true) {
    m::Setting::Set(m::Setting::MatchTime, 1);
    m::scene::MatchSceneOptions options;
    if (computers)
      options.demo = true;
    else
      options.playerInput = [](engine::Scene& s) -> m::controller::IInputController* {
        return s.CreateObject("IdleInput")->AddComponent<IdleInput>();
      };
    scene = std::make_unique<m::scene::MatchScene>(world.engine(), options);
    hud = m::BuildMatchHud(world.scene(), nullptr, scene->camera);
    scene->match->turnPanel = hud.turnPanel;
    scene->camera->cam = scene->camera->gameObject().AddComponent<engine::Camera>();
  }
  ~PlayWorld() { scene.reset(); }
  m::MatchController& mc() { return *scene->match; }
  // Frames that wait for the bus worker before each one, so the widgets' hand-offs come in the
  // same frames however busy the machine is.
  bool RunUntilSettled(const std::function<bool()>& done, float maxSeconds) {
    return world.RunUntil(
        [&] {
          scene->bus->WaitUntilIdle(2);
          return done();
        },
        maxSeconds);
  }
  void RunSettled(float seconds) {
    RunUntilSettled([] { return false; }, seconds);
  }
  Vector3 Coin() { return mc().CurrentCoin()->transform().position(); }

  testing_support::World world{0.02f};
  std::unique_ptr<m::scene::MatchScene> scene;
  m::MatchHud hud;
};

TEST(MatchPlay, HudFollowsAWholeMatchAndLeavesNothingOnScreen) {
  PlayWorld w;
  w.mc().PlayerCount = 1;
  w.mc().Mode = m::MatchMode::Match;
  w.mc().StartGame(false);
  auto state = w.mc().MatchState();

  // Kick-off: the in-play part appears with the players and the first turn is announced.
  ASSERT_TRUE(w.RunUntilSettled([&] { return w.hud.inPlay->activeSelf(); }, 2));
  w.RunSettled(0.06f);
  EXPECT_TRUE(w.hud.turnPanel->gameObject().activeInHierarchy());
  EXPECT_EQ(w.hud.turnPanel->text->text, state->PlayerNames()[0]);
  EXPECT_EQ(w.hud.gameBar->playerText[1]->text, state->PlayerNames()[1]);
  EXPECT_EQ(w.hud.matchClock->text->text.substr(0, 4), "00:5") << w.hud.matchClock->text->text;

  // The whole match, goals and slow motion included.
  int goalsSeen = 0;
  bool scored = false;
  ASSERT_TRUE(w.world.RunUntil(
      [&] {
        const auto total = state->TotalScore();
        if (total[0] + total[1] > goalsSeen) {
          goalsSeen = total[0] + total[1];
          scored = true;
        }
        const Vector3 p = w.scene->camera->transform().position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        return w.mc().turnController == m::TurnController::Ended;
      },
      600));
  w.RunSettled(4);  // the last records reach the widgets; the last announcement ends
  EXPECT_FALSE(w.hud.inPlay->activeSelf()) << "hidden after the final whistle";
  EXPECT_EQ(w.hud.turnPanel->triggerCount, 0);
  EXPECT_FALSE(w.hud.turnPanel->gameObject().activeInHierarchy());
  if (scored) {
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(w.hud.score->scoreText[static_cast<size_t>(i)]->text,
                std::to_string(state->PlayerStats()[static_cast<size_t>(i)]->Goals()));
  }
  EXPECT_EQ(w.hud.matchClock->text->text, "00:00.0");

  // Back behind the menu, then the next match: its first turn is announced and ends as well.
  w.mc().CloseEndPanel();
  w.world.Frames(5);
  w.mc().StartGame(false);
  ASSERT_TRUE(w.RunUntilSettled([&] { return w.hud.inPlay->activeSelf(); }, 2));
  w.RunSettled(0.06f);
  EXPECT_TRUE(w.hud.turnPanel->gameObject().activeInHierarchy());
  EXPECT_TRUE(w.hud.turnPanelAnimator->IsInState(0, "ChangeTurn"));
  ASSERT_TRUE(
      w.RunUntilSettled([&] { return !w.hud.turnPanel->gameObject().activeInHierarchy(); }, 5));
  EXPECT_EQ(w.hud.turnPanel->triggerCount, 0);
}

TEST(MatchPlay, CameraSettlesBehindTheCoinLookingAtTheAttackedGoal) {
  PlayWorld w(false);
  w.mc().PlayerCount = 2;
  w.mc().Mode = m::MatchMode::Match;
  w.mc().StartGame(false);
  w.world.RunFor(8);
  auto* camera = w.scene->camera;
  const Vector3 goal = w.mc().GoalPosition();
  const Vector3 target = camera->TargetPosition(goal, w.Coin());
  EXPECT_LT(glm::length(camera->transform().position() - target), 0.5f);
  // Coin and goal both in front of the camera, the goal beyond the coin.
  const Vector3 f = camera->transform().forward();
  EXPECT_GT(glm::dot(f, glm::normalize(w.Coin() - camera->transform().position())), 0.8f);
  EXPECT_GT(glm::dot(f, glm::normalize(goal - camera->transform().position())), 0.8f);
  EXPECT_LT(glm::length(w.Coin() - camera->transform().position()),
            glm::length(goal - camera->transform().position()));
}

}  // namespace
