// The turn panel as the match controller drives it, with the HUD's real animation.
#include <gtest/gtest.h>

#include "MatchDisplayWorld.h"
#include "engine/anim/Animator.h"
#include "engine/ui/UI.h"
#include "game/locale/LocaleManager.h"
#include "game/match/GameSessionActivator.h"
#include "game/match/MatchHud.h"
#include "game/match/TurnPanel.h"

namespace {

using namespace display_test;

// A started match with the HUD on screen. The HUD is built first, then the match, and the
// MatchStarted record comes last, since it is what makes the play screen visible; without it
// Shown() would stay false whatever the panel does.
struct PanelWorld : MatchDisplayWorld {
  PanelWorld() {
    hud = BuildMatchHud(world.scene());
    state = StartMatch();
    Publish(MatchEventType::MatchStarted);  // shows the in-play part
    panel = hud.turnPanel;
  }
  // Takes the parents into account: a panel that is active itself still counts as not shown while
  // the play screen around it is hidden.
  bool Shown() const { return panel->gameObject().activeInHierarchy(); }
  std::string Text() const { return panel->text->text; }
  void ExpectColoursOf(int player) const {
    const ui::ColorTemplate& c = *state->PlayerColors()[static_cast<size_t>(player)];
    EXPECT_EQ(panel->image->color, c.imageColor);
    EXPECT_EQ(panel->text->color, c.textColor);
  }
  MatchHud hud;
  std::shared_ptr<IMatchState> state;
  TurnPanel* panel = nullptr;
};

TEST(TurnPanel, HiddenUntilAnAnnouncementAndHiddenAgainWhenItHasPlayed) {
  PanelWorld w;
  EXPECT_FALSE(w.Shown());
  EXPECT_FALSE(w.hud.turnPanelAnimator->enabled());
  w.panel->ChangeTurn(1);
  EXPECT_TRUE(w.Shown());
  // The animator is enabled just for the length of an announcement, so it is checked together with
  // the panel at both ends.
  EXPECT_TRUE(w.hud.turnPanelAnimator->enabled());
  EXPECT_EQ(w.Text(), "Bruno");
  w.ExpectColoursOf(1);
  w.world.Frames(5);
  EXPECT_TRUE(w.hud.turnPanelAnimator->IsInState(0, "ChangeTurn"));
  ASSERT_TRUE(w.world.RunUntil([&] { return !w.Shown(); }, 5.0f));
  // triggerCount holds the announcements that have not yet ended; the panel hides when it comes
  // down to 0.
  EXPECT_EQ(w.panel->triggerCount, 0);
  EXPECT_FALSE(w.hud.turnPanelAnimator->enabled());
}

TEST(TurnPanel, AnnouncementsReadTheirTextsInThePlayersColours) {
  struct Case {
    const char* name;
    std::function<void(TurnPanel&)> call;
    int colours;  // whose colours
    std::string text;
  };
  PanelWorld probe;  // for the localised texts
  const std::string goal = ui::LocaleManager::Localized("label-goal");
  const std::string throwIn = ui::LocaleManager::Localized("label-throwIn");
  const std::string again = ui::LocaleManager::Localized("label-shootAgain");
  ASSERT_NE(throwIn, "label-throwIn") << "the texts come from the localisation table";
  // The argument of Goal is the goal that was hit, so the colours belong to the other player:
  // Goal(0) shows those of player 1. ThrowIn and ShootAgain take no player and use the one in
  // charge.
  const Case cases[] = {
      {"goal into goal 0 scores for player 1", [](TurnPanel& p) { p.Goal(0); }, 1, goal},
      {"goal into goal 1 scores for player 0", [](TurnPanel& p) { p.Goal(1); }, 0, goal},
      {"turn of player 0", [](TurnPanel& p) { p.ChangeTurn(0); }, 0, "Ana"},
      // The match controller announces a throw-in and a second shot after the turn passed.
      {"throw-in", [](TurnPanel& p) { p.ThrowIn(); }, 1, throwIn + ":\nBruno"},
      {"second shot", [](TurnPanel& p) { p.ShootAgain(); }, 1, again + ":\nBruno"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PanelWorld w;
    // Ending player 0's turn makes the player in charge differ from the initial one, so a panel
    // that always showed player 0 would fail.
    w.state->Move(0);  // player 1 in charge
    c.call(*w.panel);
    EXPECT_TRUE(w.Shown());
    EXPECT_EQ(w.Text(), c.text);
    w.ExpectColoursOf(c.colours);
  }
}

TEST(TurnPanel, OverlappingAnnouncementsKeepThePanelUntilTheLastHasEnded) {
  PanelWorld w;
  // A goal, and at once a turn change (the celebration's slow motion does not slow the panel).
  engine::Time::SetTimeScale(0.12f);
  w.panel->Goal(1);
  w.panel->ChangeTurn(1);
  // Two announcements are pending. The end of the first lowers the count to 1 and the panel has to
  // stay; the end of the second lowers it to 0 and hides it.
  EXPECT_EQ(w.panel->triggerCount, 2);
  ASSERT_TRUE(w.world.RunUntil([&] { return w.panel->triggerCount == 1; }, 4.0f))
      << "the goal's announcement ends";
  EXPECT_TRUE(w.Shown());
  w.world.Frames(5);
  EXPECT_TRUE(w.hud.turnPanelAnimator->IsInState(0, "ChangeTurn"))
      << "the second announcement plays next";
  ASSERT_TRUE(w.world.RunUntil([&] { return !w.Shown(); }, 4.0f));
  EXPECT_EQ(w.panel->triggerCount, 0);
  engine::Time::SetTimeScale(1);

  // A later announcement plays from the start again.
  w.panel->ShootAgain();
  w.world.Frames(3);
  EXPECT_TRUE(w.hud.turnPanelAnimator->IsInState(0, "ChangeTurn"));
  ASSERT_TRUE(w.world.RunUntil([&] { return !w.Shown(); }, 4.0f));
}

TEST(TurnPanel, NeverStuckOnScreen) {
  {
    SCOPED_TRACE("a stray end of an announcement");
    PanelWorld w;
    // No announcement is running, so the count must stay at 0. At -1 the next announcement would
    // bring it to 0 instead of 1 and upset the hiding.
    w.panel->AnimationEnd();
    EXPECT_EQ(w.panel->triggerCount, 0);
    w.panel->ChangeTurn(0);
    EXPECT_EQ(w.panel->triggerCount, 1);
    ASSERT_TRUE(w.world.RunUntil([&] { return !w.Shown(); }, 4.0f));
  }
  {
    SCOPED_TRACE("a throw-in, the second shot and the turn change within one announcement");
    PanelWorld w;
    w.panel->ThrowIn();
    w.world.RunFor(0.3f);
    w.panel->ShootAgain();
    w.world.RunFor(0.3f);
    // A trigger that is set again before the animator has used it still plays once. Three calls
    // thus give fewer than three endings, and a count that waited for a third would leave the
    // panel up for good. The text comes from the last call.
    w.panel->ChangeTurn(0);  // its trigger is still waiting: it merges with the second shot
    EXPECT_EQ(w.Text(), "Ana");
    ASSERT_TRUE(w.world.RunUntil([&] { return !w.Shown(); }, 6.0f));
    EXPECT_EQ(w.panel->triggerCount, 0);
  }
  {
    SCOPED_TRACE("the play screen hidden at the final whistle during a goal's announcement");
    PanelWorld w;
    w.panel->Goal(1);
    w.world.RunFor(0.5f);
    // Hiding the screen cuts the goal's animation short, so the count cannot rely on that
    // animation reaching its end.
    w.hud.activator->Activate(false);
    w.world.Frames(2);
    w.hud.activator->Activate(true);  // the next match
    // Looks at the panel's own flag, because the screen around it is visible again: the
    // interrupted goal must not reappear in the next match.
    EXPECT_FALSE(w.panel->gameObject().activeSelf());
    w.panel->ChangeTurn(0);
    // 1 and not 2: the interrupted goal is no longer counted.
    EXPECT_EQ(w.panel->triggerCount, 1);
    ASSERT_TRUE(w.world.RunUntil([&] { return !w.Shown(); }, 4.0f));
  }
  {
    SCOPED_TRACE("an announcement asked for while the play screen is hidden (the next kick-off)");
    PanelWorld w;
    w.panel->Goal(1);  // a last-second goal, its announcement cut by the final whistle
    w.world.RunFor(0.5f);
    w.hud.activator->Activate(false);
    w.world.Frames(2);
    // The request is made while nothing can be seen, and it has to be kept: the panel appears and
    // plays as soon as the screen is shown.
    w.panel->ChangeTurn(0);  // kick-off of the next match, before its record shows the screen
    w.world.Frames(2);
    w.hud.activator->Activate(true);
    EXPECT_TRUE(w.Shown());
    w.world.Frames(3);
    EXPECT_TRUE(w.hud.turnPanelAnimator->IsInState(0, "ChangeTurn"));
    ASSERT_TRUE(w.world.RunUntil([&] { return !w.Shown(); }, 4.0f));
    // Neither the interrupted goal nor the request made while hidden leaves a remainder in the
    // count.
    EXPECT_EQ(w.panel->triggerCount, 0);
  }
}

}  // namespace
