// The challenge mode's screens through real frames and the real store: the list with its bests and
// locks, a run to its end, the end screen's new best kept across a restart and never lowered,
// retry and back, the pause screen and the back key.
#include <gtest/gtest.h>

#include <memory>

#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"
#include "game/challenge/ChallengeController.h"
#include "game/challenge/ChallengeScene.h"
#include "game/challenge/ChallengeScores.h"
#include "game/challenge/ChallengeState.h"
#include "game/challenge/ui/ChallengeGameScene.h"
#include "game/challenge/ui/ChallengeScreens.h"
#include "game/ui/ResultsPanel.h"
#include "game/ui/Widgets.h"
#include "support/World.h"

namespace challenge {

namespace m = com::quennerbolt::morvantis;
using engine::Time;

class Screens : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::string oldData;
  std::unique_ptr<testing_support::World> world;
  std::unique_ptr<engine::ui::UISystem> ui;
  std::unique_ptr<m::scene::ChallengeGameScene> game;

  void SetUp() override {
    oldData = engine::Platform::DataPath();
    engine::Platform::SetDataPath(dir.path());
  }
  void Open() {
    world = std::make_unique<testing_support::World>(0.02f);
    ui = std::make_unique<engine::ui::UISystem>(world->engine(), false);
    game = std::make_unique<m::scene::ChallengeGameScene>(world->engine());
    world->Frames(2);
  }
  void Close() {
    game.reset();
    ui.reset();
    world.reset();
  }
  void TearDown() override {
    Close();
    engine::Platform::SetDataPath(oldData);
  }
  void Click(engine::ui::Button* button) {
    auto rect = button->GetComponent<engine::ui::RectTransform>()->screenRect();
    engine::Vector2 at = rect.center();
    world->input().MouseMove(at);
    world->input().MouseDown(at);
    world->input().MouseUp(at);
    world->Frames(4);
  }
  engine::ui::Button* Control(const std::string& name) {
    return dynamic_cast<engine::ui::Button*>(m::ui::FindControl(world->scene(), name));
  }
  m::ChallengeState* state() { return game->mode->challenge->CurrentChallenge(); }
  // Plays the first challenge, cut to `seconds`, scoring `points`, to its end screen.
  void PlayFirst(int points, float seconds = 2) {
    game->list.challenges[0].maxTime = seconds;
    ASSERT_NE(Control("Challenge/1"), nullptr);
    Click(Control("Challenge/1"));
    ASSERT_NE(state(), nullptr);
    state()->Points = points;
    ASSERT_TRUE(world->RunUntil([&] { return game->end->IsShowing(); }, seconds + 5));
  }
};

TEST_F(Screens, TheListShowsEachBestAndLocksAChallengeUntilTheOneBeforeReaches100) {
  {
    m::ChallengeScores scores;
    scores.path = dir.path() + "/" + m::ChallengeScores::FileName;
    scores.AddScore({1, 150});
    scores.AddScore({2, 99});
  }
  Open();
  auto* list = game->listScreen;
  ASSERT_TRUE(list->IsShowing());
  EXPECT_EQ(list->bests[0]->text, "Best: 150");
  EXPECT_EQ(list->bests[1]->text, "Best: 99");
  EXPECT_TRUE(list->rows[0]->interactable());
  EXPECT_TRUE(list->rows[1]->interactable());
  EXPECT_FALSE(list->rows[2]->interactable());
  EXPECT_EQ(list->bests[2]->text, "Locked: score 100 in the one before");
  EXPECT_EQ(list->bests[3]->text, "Locked: score 100 in the one before");
  Click(list->rows[2]);
  EXPECT_TRUE(list->IsShowing());
  EXPECT_EQ(state(), nullptr);
  Click(list->rows[1]);
  EXPECT_FALSE(list->IsShowing());
  ASSERT_NE(state(), nullptr);
  EXPECT_EQ(state()->description.id, 2);
}

TEST_F(Screens, ANewBestIsStoredKeptAcrossARestartAndNeverLowered) {
  Open();
  PlayFirst(300);
  // The points roll up to the run's.
  auto* number = game->end->points->GetComponent<engine::ui::Text>();
  EXPECT_LT(game->end->points->currentValue, 300.0f);
  world->RunFor(1.5f);
  EXPECT_EQ(number->text, "300");
  EXPECT_TRUE(game->end->record->gameObject().activeSelf());
  EXPECT_EQ(game->end->best->text, "Best: 300");
  EXPECT_TRUE(game->end->next->interactable());  // 300 opens the second challenge

  Click(Control("Retry"));
  EXPECT_FALSE(game->end->IsShowing());
  state()->Points = 120;
  ASSERT_TRUE(world->RunUntil([&] { return game->end->IsShowing(); }, 8));
  EXPECT_FALSE(game->end->record->gameObject().activeSelf());
  EXPECT_EQ(game->end->best->text, "Best: 300");

  Click(Control("Back"));
  EXPECT_TRUE(game->listScreen->IsShowing());
  EXPECT_EQ(game->listScreen->bests[0]->text, "Best: 300");
  Close();
  Open();
  EXPECT_EQ(game->listScreen->bests[0]->text, "Best: 300");
  EXPECT_TRUE(game->listScreen->rows[1]->interactable());
}

TEST_F(Screens, TheBackKeyPausesARunAndOnlyThePauseScreenResumesIt) {
  Open();
  game->list.challenges[0].maxTime = 60;
  Click(Control("Challenge/1"));
  world->RunFor(1.0f);
  world->input().KeyPress(engine::Key::Escape);
  world->Frames(2);
  ASSERT_TRUE(game->pause->IsShowing());
  EXPECT_EQ(Time::timeScale(), 0.0f);
  float remaining = state()->RemainingTime();
  world->input().KeyPress(engine::Key::Escape);
  world->Frames(20);
  EXPECT_TRUE(game->pause->IsShowing());
  EXPECT_FLOAT_EQ(state()->RemainingTime(), remaining);
  Click(Control("Resume"));
  EXPECT_FALSE(game->pause->IsShowing());
  EXPECT_EQ(Time::timeScale(), 1.0f);
  // Leaving from the pause screen goes back to the list without an end screen.
  Click(game->hud->pause);
  ASSERT_TRUE(game->pause->IsShowing());
  Click(Control("Back"));
  world->RunFor(2.0f);
  EXPECT_TRUE(game->listScreen->IsShowing());
  EXPECT_FALSE(game->end->IsShowing());
  EXPECT_TRUE(game->mode->challenge->coins.empty());
}

// The back key steps back one screen at a time: from the end of a run to the list, from the list
// out of the mode.
TEST_F(Screens, TheBackKeyGoesFromTheEndScreenToTheListAndOutOfTheMode) {
  Open();
  int left = 0;
  game->onBack = [&left] { ++left; };
  PlayFirst(50);
  world->input().KeyPress(engine::Key::Escape);
  world->Frames(2);
  EXPECT_FALSE(game->end->IsShowing());
  EXPECT_TRUE(game->listScreen->IsShowing());
  EXPECT_EQ(left, 0) << "one press, one step";
  world->input().KeyPress(engine::Key::Escape);
  world->Frames(2);
  EXPECT_EQ(left, 1);
}

}  // namespace challenge
