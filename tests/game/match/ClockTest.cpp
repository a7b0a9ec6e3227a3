// The match clock and the turn clock, read from a real match state through real frames.
#include <gtest/gtest.h>

#include "MatchDisplayWorld.h"
#include "engine/ui/UI.h"
#include "game/match/Chronometer.h"
#include "game/match/TurnTimer.h"

namespace {

using namespace display_test;

struct ClockWorld : MatchDisplayWorld {
  ClockWorld() {
    auto* clockObject = world.scene().CreateObject("MatchClock");
    clockText = clockObject->AddComponent<engine::ui::Text>();
    clock = clockObject->AddComponent<ui::Chronometer>();
    auto* turnObject = world.scene().CreateObject("TurnClock");
    turnText = turnObject->AddComponent<engine::ui::Text>();
    turn = turnObject->AddComponent<TurnTimer>();
  }
  engine::ui::Text* clockText = nullptr;
  ui::Chronometer* clock = nullptr;
  engine::ui::Text* turnText = nullptr;
  TurnTimer* turn = nullptr;
};

TEST(MatchClock, ShowsMinutesSecondsAndTenthsRoundedHalfToEven) {
  ClockWorld w;                        // "MatchTime" unset: a 3-minute match
  w.clock->matchController = nullptr;  // as if made before the match controller: found on first use
  auto state = w.StartMatch();
  w.world.engine().Tick(0);  // a frame without time passing
  EXPECT_EQ(w.clockText->text, "03:00.0");
  EXPECT_EQ(w.clockText->color, state->PlayerColors()[0]->textColor);

  struct Step {
    float elapsed;  // match clock, seconds since kick-off
    const char* shown;
  };
  const Step steps[] = {
      {104.75f, "01:15.2"},  // 75.25 s left: 752.5 tenths round to the even 752
      {120.04f, "01:00.0"},  // 59.96 s left
      {170.0f, "00:10.0"},  {179.65f, "00:00.4"},  // 0.35 s left
      {179.75f, "00:00.2"},                        // 2.5 tenths round to 2
      {181.0f, "00:00.2"},                         // time is up: the clock stays at its last value
      {200.0f, "00:00.2"},
  };
  float now = 0;
  for (const auto& s : steps) {
    w.Advance(s.elapsed - now);
    now = s.elapsed;
    EXPECT_EQ(w.clockText->text, s.shown) << "after " << s.elapsed << " s";
  }
}

TEST(MatchClock, TensOfMinutesAndStandingStillWhilePaused) {
  ClockWorld w;
  Setting::Set(Setting::MatchTime, 12);
  w.StartMatch();
  w.world.engine().Tick(0);
  EXPECT_EQ(w.clockText->text, "12:00.0");
  w.Advance(61.5f);
  EXPECT_EQ(w.clockText->text, "10:58.5");
  engine::Time::SetTimeScale(0);
  w.world.Frames(50);
  EXPECT_EQ(w.clockText->text, "10:58.5");
  engine::Time::SetTimeScale(1);
}

TEST(TurnClock, CountsDownWholeSecondsHalvesToEvenAndStopsAtZero) {
  ClockWorld w;
  auto state = w.StartMatch();
  w.Publish(MatchEventType::MatchStarted, [](MatchEvent& e) { e.TurnTimer = 15; });
  EXPECT_EQ(w.turn->turnTime.load(), 15);
  state->ResetTurn();
  w.world.engine().Tick(0);  // a frame without time passing
  EXPECT_EQ(w.turnText->text, "15");
  EXPECT_EQ(w.turnText->color, state->PlayerColors()[0]->textColor);

  struct Step {
    float elapsed;  // turn clock, seconds since the turn began
    const char* shown;
  };
  const Step steps[] = {
      {0.5f, "14"},                              // 14.5 s left: half to the even 14
      {1.5f, "14"},                              // 13.5 s left: half to the even 14
      {1.6f, "13"}, {14.6f, "0"}, {15.4f, "0"},  // −0.4 rounds to 0 and stays
      {30.0f, "0"},                              // negative: nothing changes
  };
  float now = 0;
  for (const auto& s : steps) {
    w.Advance(s.elapsed - now);
    now = s.elapsed;
    EXPECT_EQ(w.turnText->text, s.shown) << "after " << s.elapsed << " s";
  }

  // The next turn starts the clock again in the colour of the player now in charge.
  state->Move(0);
  w.world.engine().Tick(0);
  EXPECT_EQ(w.turnText->text, "15");
  EXPECT_EQ(w.turnText->color, state->PlayerColors()[1]->textColor);
}

TEST(TurnClock, FixedPlayerColourAndTurnTimeOfTheLastKickOff) {
  ClockWorld w;
  w.turn->playerColor = 1;
  auto state = w.StartMatch();
  w.Publish(MatchEventType::MatchStarted, [](MatchEvent& e) { e.TurnTimer = 30; });
  w.Publish(MatchEventType::TurnStarted,
            [](MatchEvent& e) { e.TurnTimer = 99; });  // not a kick-off
  state->ResetTurn();
  w.world.engine().Tick(0);
  EXPECT_EQ(w.turnText->text, "30");
  EXPECT_EQ(w.turnText->color, state->PlayerColors()[1]->textColor);
}

}  // namespace
