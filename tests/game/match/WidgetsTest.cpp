// The HUD widgets reacting to match records on the bus: the change reaches the widget on the main
// loop through the Invoker. Built with the real HUD builder on a real match state.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "MatchDisplayWorld.h"
#include "engine/ui/UI.h"
#include "game/board/Environment.h"
#include "game/locale/LocaleManager.h"
#include "game/match/EnableWhenPaused.h"
#include "game/match/GameBarController.h"
#include "game/match/GameSessionActivator.h"
#include "game/match/Chronometer.h"
#include "game/match/MatchHud.h"
#include "game/match/PenaltyDisplay.h"
#include "game/match/ScoreDisplay.h"
#include "game/match/TurnDisplay.h"

namespace {

using namespace display_test;
using engine::ui::Image;
using engine::ui::Text;

// Builds the real match HUD on a headless match world, so a test can start a match state, change
// it, publish a record and read what the widgets then show. The HUD is built in the constructor
// body, once the base has set up the scene it needs. Most checks depend on that order: the state
// is changed first, because the record only tells widgets to look again. Tests that touch the time
// scale put it back to 1 at the end, since it is set through a static call and would carry over
// into later tests.
struct HudWorld : MatchDisplayWorld {
  HudWorld() { hud = BuildMatchHud(world.scene()); }
  MatchHud hud;

  std::string Score(int i) const { return hud.score->scoreText[static_cast<size_t>(i)]->text; }
  // Copies the marker states out, so a whole row can be compared with one expected vector, and a
  // missing or surplus marker fails as well.
  std::vector<PenaltyButtonTypes> Markers(int player) const {
    std::vector<PenaltyButtonTypes> out;
    for (auto* m : hud.tallies[static_cast<size_t>(player)]->penaltyButtons)
      out.push_back(m->Scored);
    return out;
  }
  // Reads the text of the kick counter, which holds goals scored and not kicks taken.
  std::string Kicks(int player) const {
    return hud.kickCounters[static_cast<size_t>(player)]->text->text;
  }
};

TEST(MatchHud, InPlayPartShownFromKickOffToTheFinalWhistleAlsoWhilePaused) {
  HudWorld w;
  EXPECT_FALSE(w.hud.inPlay->activeSelf());
  w.StartMatch();
  engine::Time::SetTimeScale(0);  // unscaled hand-off: the switch does not wait for play
  w.Publish(MatchEventType::MatchStarted);
  EXPECT_TRUE(w.hud.inPlay->activeSelf());
  w.Publish(MatchEventType::MatchEnded);
  EXPECT_FALSE(w.hud.inPlay->activeSelf());
  engine::Time::SetTimeScale(1);
}

TEST(MatchHud, ScoreShowsTheTotalAtKickOffAndTheGoalsAfterEachGoal) {
  HudWorld w;
  EXPECT_EQ(w.Score(0), "0");
  auto state = w.StartMatch();
  // The first argument is the goal the ball enters, and the point goes to the other player. One
  // ball into goal 1 and two into goal 0 therefore give 1 to player 0 and 2 to player 1.
  state->Score(1, 0);  // player 0 scores
  state->Score(0, 0);  // player 1 scores
  state->Score(0, 0);  // player 0 again, into the goal he defends: an own goal
  w.Publish(MatchEventType::MatchStarted);
  EXPECT_TRUE(w.world.log().Contains("Match Started Event")) << "logged on the bus worker";
  EXPECT_EQ(w.Score(0), "1");
  EXPECT_EQ(w.Score(1), "2");
  w.Publish(MatchEventType::Scored);
  EXPECT_EQ(w.Score(0), std::to_string(state->PlayerStats()[0]->Goals()));
  EXPECT_EQ(w.Score(1), std::to_string(state->PlayerStats()[1]->Goals()));
}

TEST(MatchHud, TieBreakerShowsTheCarriedScoreThenThePenaltyGoals) {
  HudWorld w;
  auto match = w.StartMatch();
  match->Score(1, 0);
  match->Score(0, 0);
  auto shootout = w.StartMatch(MatchMode::Shootout, match);
  // The mode is set on the record as well as on the state, as the lambda edits the record before
  // it goes out.
  w.Publish(MatchEventType::MatchStarted, [](MatchEvent& e) { e.MatchMode = MatchMode::Shootout; });
  EXPECT_EQ(w.Score(0), "1");
  EXPECT_EQ(w.Score(1), "1");
  shootout->Score(1, 0);  // player 0's first penalty goes in
  w.Publish(MatchEventType::Scored);
  EXPECT_EQ(w.Score(0), "1");
  // Player 1 dropping from 1 to 0 proves the switch to penalty goals; player 0 reads 1 under
  // either count.
  EXPECT_EQ(w.Score(1), "0");
}

TEST(MatchHud, GameBarShowsNamesAndColoursAndDressesTheGoalPosts) {
  HudWorld w;
  auto* bar = w.hud.gameBar;
  // Before any match the bar shows localized placeholder names, which the first MatchStarted
  // replaces.
  EXPECT_EQ(bar->playerText[0]->text, ui::LocaleManager::Localized("label-playerOne"));
  EXPECT_EQ(bar->playerText[1]->text, ui::LocaleManager::Localized("label-playerTwo"));
  auto state = w.StartMatch();
  w.Publish(MatchEventType::MatchStarted);
  for (int i = 0; i < 2; ++i) {
    const auto& c = *state->PlayerColors()[static_cast<size_t>(i)];
    EXPECT_EQ(bar->playerText[static_cast<size_t>(i)]->text,
              state->PlayerNames()[static_cast<size_t>(i)]);
    EXPECT_EQ(bar->playerText[static_cast<size_t>(i)]->color, c.textColor);
    EXPECT_EQ(bar->playerScore[static_cast<size_t>(i)]->color, c.textColor);
    // Only the colour channels are scaled, and alpha is kept: a red of 0.8 becomes 0.6.
    const Color dimmed(c.imageColor.r * 0.75f, c.imageColor.g * 0.75f, c.imageColor.b * 0.75f,
                       c.imageColor.a);
    EXPECT_EQ(bar->playerImage[static_cast<size_t>(i)]->color, dimmed);
  }
  // The loop compares the bar with the state itself, so one literal name pins down that real text
  // arrived.
  EXPECT_EQ(bar->playerText[0]->text, "Ana");
}

TEST(MatchHud, EachGoalsPostsWearTheColourOfThePlayerWhoAttacksIt) {
  HudWorld w;
  // A board with two posts per goal and one plain wall.
  auto* board = w.world.scene().CreateObject("Field");
  auto* dresser = board->AddComponent<FieldConstructor>();
  // All five walls share this one const material, so colouring a post has to give it a material of
  // its own.
  auto wood = std::make_shared<const SurfaceMaterial>(
      SurfaceMaterial{"posts", Color(0.9f, 0.9f, 0.9f, 1), 0.3f, 0.1f, "paint"});
  auto addWall = [&](bool goal, int side) {
    auto* o = w.world.scene().CreateObject("Wall", &board->transform());
    o->AddComponent<SurfaceRenderer>()->material = wood;
    auto* wall = o->AddComponent<Wall>();
    wall->goal = goal;
    wall->side = side;
  };
  for (int side : {0, 0, 1, 1}) addWall(true, side);
  addWall(false, 0);
  // Runs after the walls are added, so that they are there to be sorted into goalA, goalB and
  // sticks.
  dresser->Initialize();
  // Has to be set before MatchStarted is published, as that is the record on which the posts are
  // coloured.
  w.hud.gameBar->fieldConstructor = dresser;

  auto state = w.StartMatch();
  w.Publish(MatchEventType::MatchStarted);
  for (Wall* post : dresser->goalA) {
    EXPECT_EQ(post->Material()->color, state->PlayerColors()[0]->imageColor);
    EXPECT_EQ(post->Material()->texture, "paint") << "only the colour changes";
  }
  for (Wall* post : dresser->goalB)
    EXPECT_EQ(post->Material()->color, state->PlayerColors()[1]->imageColor);
  // Compares pointers: the plain wall must still hold the very same material, not an equal copy.
  EXPECT_EQ(dresser->sticks.front()->Material(), wood);
  EXPECT_EQ(wood->color, Color(0.9f, 0.9f, 0.9f, 1))
      << "the shared board material is left as it was";
}

TEST(MatchHud, TurnMarkerTakesTheColourOfThePlayerInCharge) {
  HudWorld w;
  auto state = w.StartMatch();
  auto* image = w.hud.turnMarker->image;
  // Going 1, 0, 1 makes each record change the colour, so a marker that only obeyed its first
  // record would fail.
  for (int player : {1, 0, 1}) {
    w.Publish(MatchEventType::TurnStarted, [player](MatchEvent& e) { e.PlayerId = player; });
    EXPECT_EQ(image->color, state->Players()[player]->color()->imageColor) << "player " << player;
  }
}

TEST(MatchHud, ShootoutPanelShownOnlyForAShootout) {
  HudWorld w;
  w.world.Frame();
  EXPECT_FALSE(w.hud.shootout->gameObject().activeInHierarchy());
  w.StartMatch(MatchMode::Shootout);
  w.Publish(MatchEventType::MatchStarted, [](MatchEvent& e) { e.MatchMode = MatchMode::Shootout; });
  EXPECT_TRUE(w.hud.shootout->gameObject().activeInHierarchy());
  for (auto* tally : w.hud.tallies) EXPECT_TRUE(tally->gameObject().activeInHierarchy());
  w.StartMatch();
  w.Publish(MatchEventType::MatchStarted, [](MatchEvent& e) { e.MatchMode = MatchMode::Match; });
  // With the in-play part known to be on, the hidden panel below cannot be put down to the whole
  // display being off.
  EXPECT_TRUE(w.hud.inPlay->activeSelf());
  EXPECT_FALSE(w.hud.shootout->gameObject().activeInHierarchy());
}

// Kicks of a shootout: the player in charge scores or misses, then the turn ends.
void Kick(HudWorld& w, IMatchState& state, bool goal) {
  // Read before the kick and used to pick the goal: kicker 1 shoots at goal 0, so the point counts
  // for him.
  const int kicker = state.CurrentPlayer();
  if (goal)
    state.Score(1 - kicker, 0);
  else
    state.Move(0);
  // The tallies take in the kick on this record; changing the state alone would leave the markers
  // as they were.
  w.Publish(MatchEventType::TurnEnded);
}

TEST(MatchHud, TallyShowsFiveKicksThenEachGroupOfSuddenDeathKicksOnFreshMarkers) {
  using P = PenaltyButtonTypes;
  HudWorld w;
  auto state = w.StartMatch(MatchMode::Shootout);
  w.Publish(MatchEventType::MatchStarted, [](MatchEvent& e) { e.MatchMode = MatchMode::Shootout; });
  EXPECT_FALSE(w.hud.matchClock->gameObject().activeSelf()) << "a shootout has no match clock";
  EXPECT_EQ(w.hud.tallies[0]->image->color, state->PlayerColors()[0]->imageColor);
  EXPECT_EQ(w.hud.kickCounters[1]->image->color, state->PlayerColors()[1]->imageColor);
  EXPECT_EQ(w.hud.kickCounters[1]->text->color, state->PlayerColors()[1]->textColor);
  EXPECT_EQ(w.Markers(0),
            (std::vector<P>{P::Enabled, P::Enabled, P::Enabled, P::Enabled, P::Enabled}));

  // Player 0: scored, missed, scored; player 1: scored, scored, missed.
  const bool first[] = {true, true, false, true, true, false};
  // Kickers alternate from player 0, so entries 0, 2 and 4 are his and 1, 3 and 5 are player 1's.
  for (bool goal : first) Kick(w, *state, goal);
  EXPECT_EQ(w.Markers(0),
            (std::vector<P>{P::Scored, P::Failed, P::Scored, P::Enabled, P::Enabled}));
  EXPECT_EQ(w.Markers(1),
            (std::vector<P>{P::Scored, P::Scored, P::Failed, P::Enabled, P::Enabled}));
  EXPECT_EQ(w.Kicks(0), "2") << "the counter shows goals, the marks the kicks";
  EXPECT_EQ(w.Kicks(1), "2");

  // Both miss their last two: 2 – 2 after five kicks each, then player 0's sixth goes in.
  for (bool goal : {false, false, false, false, true}) Kick(w, *state, goal);
  // The four misses fill both rows of five. The eleventh kick is player 0's sixth, so his row
  // starts afresh with that goal in first place.
  EXPECT_EQ(w.Markers(0),
            (std::vector<P>{P::Scored, P::Enabled, P::Enabled, P::Enabled, P::Enabled}));
  // Player 1 has not taken a sixth kick, so his full row stays: each tally moves on with its own
  // player's kicks.
  EXPECT_EQ(w.Markers(1), (std::vector<P>{P::Scored, P::Scored, P::Failed, P::Failed, P::Failed}));
  // The goal count runs on across groups, 2 + 1 = 3, although the markers were reset.
  EXPECT_EQ(w.Kicks(0), "3");
  EXPECT_EQ(w.Kicks(1), "2");

  // The markers draw their state every frame.
  w.world.Frame();
  auto* marker = w.hud.tallies[1]->penaltyButtons[3];
  EXPECT_EQ(marker->image->color, marker->failedColor);
  // This marker stood for player 0's missed second kick, so the enabled colour shows that the
  // reset is drawn too.
  EXPECT_EQ(w.hud.tallies[0]->penaltyButtons[1]->image->color,
            w.hud.tallies[0]->penaltyButtons[1]->enabledColor);
}

TEST(MatchHud, TallyWaitsWhilePlayIsPaused) {
  using P = PenaltyButtonTypes;
  HudWorld w;
  auto state = w.StartMatch(MatchMode::Shootout);
  w.Publish(MatchEventType::MatchStarted, [](MatchEvent& e) { e.MatchMode = MatchMode::Shootout; });
  engine::Time::SetTimeScale(0);
  Kick(w, *state, true);
  // Frames go by but scaled time does not, so the tally's update stays pending however many are
  // run.
  w.world.Frames(20);
  EXPECT_EQ(w.Markers(0)[0], P::Enabled);
  engine::Time::SetTimeScale(1);
  // No new record is published: the update held back by the pause must still arrive once time
  // runs.
  w.world.Frames(3);
  EXPECT_EQ(w.Markers(0)[0], P::Scored);
}

TEST(MatchHud, ViewButtonUsableOnlyWhilePlayStandsStill) {
  HudWorld w;
  w.StartMatch();
  w.Publish(MatchEventType::MatchStarted);
  // Slow motion at 0.12 counts as play, and the second 0 checks that the button comes back after
  // being disabled.
  for (float scale : {0.0f, 1.0f, 0.12f, 0.0f, 1.35f}) {
    engine::Time::SetTimeScale(scale);
    w.world.Frame();
    EXPECT_EQ(w.hud.viewButton->interactable(), scale == 0) << "time scale " << scale;
  }
  engine::Time::SetTimeScale(1);
}

TEST(MatchHud, RecordsHandedOverAfterTheHudIsGoneChangeNothing) {
  HudWorld w;
  w.StartMatch();
  auto e = std::make_shared<MatchEvent>();
  e->SetEventType(MatchEventType::MatchStarted);
  // Goes straight to the queue and not through w.Publish, so that no frame runs the hand-offs
  // before the HUD is destroyed.
  Q::Publish(e);
  w.bus->WaitUntilIdle(10);  // the hand-offs are queued in the Invoker ...
  w.world.scene().Destroy(w.hud.root);
  w.world.Frames(5);  // ... and dropped once their widgets are gone
  // Hand-offs for destroyed widgets must leave the queue, not wait there, and the log check below
  // shows that none of them threw.
  EXPECT_EQ(w.invoker->PendingCount(), 0u);
  EXPECT_FALSE(w.world.log().Contains("Exception on invokable"));
}

}  // namespace
