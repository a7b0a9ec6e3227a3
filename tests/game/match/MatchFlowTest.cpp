// A match through real frames and real physics: kick-off, shots, goals, throw-ins, pause, the end.
#include <gtest/gtest.h>
#include <cmath>

#include "game/match/MatchCameraController.h"
#include "game/match/MatchFlowFixture.h"

namespace matchflow {

using m::MatchEventType;
using m::TurnController;

class MatchFlow : public MatchFixture {
 protected:
  // The player's moves recorded so far.
  size_t Moves(int player) {
    return state().PlayerStats()[static_cast<size_t>(player)]->Moves().size();
  }
  bool WaitForPhase(TurnController phase, float seconds = 30) {
    return RunUntil([&] { return mc().turnController == phase; }, seconds);
  }
  // A gentle push along the board that stays on it and comes to rest.
  void Nudge() { Shoot(Vector3{0.15f, 0, 0.35f} * body().mass()); }
};

TEST_F(MatchFlow, KickOffPublishesItsRecordsInOrderWithTheCoinAtTheCentre) {
  Start(2);
  EXPECT_EQ(Types(), (std::vector<MatchEventType>{
                         MatchEventType::MatchStarted, MatchEventType::TurnEnded,
                         MatchEventType::TurnStarted, MatchEventType::BallToCenter}));
  auto events = Events();
  const auto& started = events[0];
  EXPECT_EQ(started.PlayerMode, m::PlayerMode::TwoPlayers);
  EXPECT_EQ(started.MatchMode, m::MatchMode::Match);
  EXPECT_EQ(started.CpuLevel, 1);
  EXPECT_EQ(started.MatchTime, 3);
  EXPECT_EQ(started.TurnTimer, 15);
  EXPECT_FALSE(started.TieBreaker);
  EXPECT_EQ(events[2].PlayerId, 0);
  EXPECT_FALSE(events[2].IsCpu);

  EXPECT_EQ(state().CurrentPlayer(), 0);
  EXPECT_TRUE(input->IsEnabled());
  EXPECT_EQ(mc().turnController, TurnController::ChangingTurn);
  EXPECT_NEAR(CoinPosition().x, 0, 1e-3);
  EXPECT_NEAR(CoinPosition().z, 0, 1e-3);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);

  // The match clock runs from kick-off, through the first turn change.
  world.RunFor(1.0f);
  EXPECT_EQ(mc().turnController, TurnController::Playing);
  EXPECT_NEAR(state().MatchTimer().Elapsed(), 1.0f, 0.05f);
  EXPECT_NEAR(state().RemainingTime(), 179.0f, 0.05f);
}

// Before the first flick the coin lies spun at the centre spot: once it has come to rest it stays
// exactly there and the camera following it stands still (a coin rocking on its rim for seconds
// after the spin kept the view creeping and the whole picture redrawn).
TEST_F(MatchFlow, TheKickOffCoinComesToRestAndThenNeitherItNorTheCameraMoves) {
  m::Setting::Set(m::Setting::SelectedCoin, 9);  // one of the coins that rocked longest
  Start(2);
  ASSERT_TRUE(RunUntil([&] { return body().IsSleeping() && !coin().thrown; }, 2.5f));
  const Vector3 rest = CoinPosition();
  // The camera eases onto the resting coin and its steps die away.
  engine::Transform& cam = scene->camera->transform();
  world.Frames(400);
  const Vector3 eye = cam.position(), forward = cam.forward();
  world.Frame();
  EXPECT_EQ(mc().turnController, TurnController::Playing);
  EXPECT_LT(glm::length(CoinPosition() - rest), 1e-6f);
  EXPECT_LT(glm::length(cam.position() - eye), 1e-5f);
  EXPECT_LT(glm::length(cam.forward() - forward), 1e-5f);
}

TEST_F(MatchFlow, AShotThatStopsOnTheBoardPassesTheTurnWithItsRebounds) {
  Start(2);
  ClearNails();
  ASSERT_TRUE(WaitForShot(0));
  // Sideways into the side wall and back: at least one rebound.
  ShootAt(CoinPosition() + Vector3{10, 0, 0.5f}, body().mass() * 7.0f);
  EXPECT_EQ(mc().turnController, TurnController::Waiting);
  EXPECT_FALSE(input->IsEnabled());
  int reboundsSeen = 0;
  ASSERT_TRUE(RunUntil([&] {
    reboundsSeen = std::max(reboundsSeen, coin().rebounds);
    return state().CurrentPlayer() == 1;
  }));
  ASSERT_EQ(Moves(0), 1u);
  EXPECT_GE(reboundsSeen, 1);
  EXPECT_EQ(state().PlayerStats()[0]->Moves()[0].Rebounds, reboundsSeen);
  EXPECT_EQ(coin().rebounds, 0);
  EXPECT_EQ(Count(MatchEventType::Action), 1u);
  auto events = Events();
  EXPECT_EQ(events.back().EventType(), MatchEventType::TurnStarted);
  EXPECT_EQ(events.back().PlayerId, 1);
  EXPECT_TRUE(input->IsEnabled());  // the same pointer input serves both people
}

TEST_F(MatchFlow, TurnTimeUpPassesTheTurnWithoutAShot) {
  m::Setting::Set(m::Setting::TurnTimer, 3);
  Start(2);
  ASSERT_TRUE(WaitForShot(0));
  Vector3 before = CoinPosition();
  ASSERT_TRUE(RunUntil([&] { return state().CurrentPlayer() == 1; }, 5));
  EXPECT_EQ(Moves(0), 1u);
  EXPECT_EQ(mc().turnTimeOuts, 1);
  EXPECT_EQ(Count(MatchEventType::Action), 0u);
  EXPECT_NEAR(glm::length(CoinPosition() - before), 0, 1e-3);
}

TEST_F(MatchFlow, ACoinThatNeverSleepsIsStoppedSoTheTurnEnds) {
  m::Setting::Set(m::Setting::TurnTimer, 4);
  Start(2);
  ClearNails();
  ASSERT_TRUE(WaitForShot(0));
  body().SetSleepThresholds(0, 0);  // it can never fall asleep now
  Nudge();
  const double shot = engine::Time::timeAsDouble();
  ASSERT_TRUE(RunUntil([&] { return state().CurrentPlayer() == 1; }, 15));
  // The nudge runs about a second; the coin then sits in one place for the guard's limit.
  EXPECT_LE(engine::Time::timeAsDouble() - shot, 1.5 + mc().stallLimit);
  EXPECT_EQ(mc().stalledCoins, 1);
  EXPECT_EQ(Moves(0), 1u);
  EXPECT_EQ(
      world.log().Count(engine::LogLevel::Warning, "Coin stuck in one place after a shot: stopped"),
      1u);
}

// A shot that keeps travelling long past the turn time (taken late in the turn, or running long)
// is in play: the guard leaves it alone, and the turn ends when the coin comes to rest.
TEST_F(MatchFlow, ALongShotInPlayIsNeverStopped) {
  m::Setting::Set(m::Setting::TurnTimer, 3);
  Start(2);
  ClearNails();
  ASSERT_TRUE(WaitForShot(0));
  world.RunFor(2.5f);  // late in the turn
  ASSERT_EQ(mc().turnController, TurnController::Playing);
  Nudge();
  // Keep the coin running round a circle for 8 s of game time, far beyond turn time + guard.
  const double shot = engine::Time::timeAsDouble();
  while (engine::Time::timeAsDouble() - shot < 8.0) {
    float a = static_cast<float>(engine::Time::timeAsDouble() - shot) * 1.5f;
    body().SetVelocity(Vector3{std::cos(a), 0, std::sin(a)} * 3.0f);
    world.Frame();
    ASSERT_TRUE(mc().turnController == TurnController::Waiting);
  }
  EXPECT_EQ(mc().stalledCoins, 0);
  ASSERT_TRUE(RunUntil([&] { return state().CurrentPlayer() == 1; }, 10));
  EXPECT_EQ(mc().stalledCoins, 0);
  EXPECT_EQ(Moves(0), 1u);
}

struct GoalCase {
  const char* name;
  int target;  // the player whose attacked goal the coin is sent into
  int goalId;  // the defender's index passed to Score
  int score0, score1;
  int nextPlayer;  // who kicks off after the celebration
};

class MatchGoals : public MatchFlow, public ::testing::WithParamInterface<GoalCase> {};

TEST_P(MatchGoals, GoalCelebratesInSlowMotionAndTheConcedingPlayerKicksOff) {
  const GoalCase& c = GetParam();
  Start(2);
  ClearNails();
  ASSERT_TRUE(WaitForShot(0));
  ShootAt(GoalAttackedBy(c.target), body().mass() * 9.0f);
  ASSERT_TRUE(WaitForPhase(TurnController::Goal, 10));
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.12f);
  auto events = Events();
  ASSERT_EQ(events.back().EventType(), MatchEventType::Scored);
  EXPECT_EQ(events.back().GoalId, c.goalId);
  EXPECT_EQ(events.back().PlayerId, 0);
  EXPECT_FALSE(events.back().IsCpu);
  EXPECT_EQ(state().TotalScore()[0], c.score0);
  EXPECT_EQ(state().TotalScore()[1], c.score1);
  EXPECT_EQ(Moves(0), 1u);
  EXPECT_EQ(coin().rebounds, 0);

  // 0.5 s of game time at 0.12: about 4.2 s of real time.
  world.RunFor(3.8f);
  EXPECT_EQ(mc().turnController, TurnController::Goal);
  ASSERT_TRUE(WaitForPhase(TurnController::ChangingTurn, 1));
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_EQ(state().CurrentPlayer(), c.nextPlayer);
  EXPECT_NEAR(CoinPosition().x, 0, 1e-3);
  EXPECT_NEAR(CoinPosition().z, 0, 1e-3);
  auto after = Types();
  ASSERT_GE(after.size(), 3u);
  EXPECT_EQ(after[after.size() - 3], MatchEventType::TurnEnded);
  EXPECT_EQ(after[after.size() - 2], MatchEventType::TurnStarted);
  EXPECT_EQ(after.back(), MatchEventType::BallToCenter);
}

INSTANTIATE_TEST_SUITE_P(Goals, MatchGoals,
                         ::testing::Values(GoalCase{"ForTheShooter", 0, 1, 1, 0, 1},
                                           GoalCase{"OwnGoal", 1, 0, 0, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchFlow, TurboAfterAGoal) {
  m::Setting::Set(m::Setting::Turbo, 1);
  Start(2);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.35f);  // resume uses the turbo rule too
  ClearNails();
  ASSERT_TRUE(WaitForShot(0));
  ShootAt(GoalAttackedBy(0), body().mass() * 9.0f);
  ASSERT_TRUE(WaitForPhase(TurnController::Goal, 10));
  ASSERT_TRUE(WaitForPhase(TurnController::ChangingTurn, 6));
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.35f);
}

TEST_F(MatchFlow, OutOfBoundsGivesTheOpponentAThrowInAndAShotAgain) {
  Start(2);
  ClearNails();
  ASSERT_TRUE(WaitForShot(0));
  ShootOut(+1);
  ASSERT_TRUE(RunUntil([&] { return Count(MatchEventType::Outside) == 1; }, 10));
  auto events = Events();
  const auto* out = &events.back();
  for (auto& e : events)
    if (e.EventType() == MatchEventType::Outside) out = &e;
  EXPECT_EQ(out->PlayerId, 0);
  EXPECT_TRUE(mc().IsOutside());
  EXPECT_EQ(state().CurrentPlayer(), 1);
  EXPECT_EQ(Moves(0), 1u);
  // Placed for the throw-in on the side line where it went out.
  EXPECT_NEAR(CoinPosition().x, board().Limits->BottomRight().x, 1e-3);

  // The throw-in: it is not recorded, and the thrower shoots again.
  ASSERT_TRUE(WaitForShot(1));
  ShootAt(Vector3{0, 0, 0}, body().mass() * 1.5f);
  ASSERT_TRUE(RunUntil(
      [&] { return !mc().IsOutside() && mc().turnController == TurnController::Playing; }));
  EXPECT_EQ(state().CurrentPlayer(), 1);
  EXPECT_EQ(Moves(1), 0u);
  EXPECT_TRUE(input->IsEnabled());
  EXPECT_LT(state().TurnTimer().Elapsed(),
            0.05f);  // the turn clock starts again for the second shot

  ASSERT_TRUE(WaitForShot(1));
  Nudge();
  ASSERT_TRUE(RunUntil([&] { return state().CurrentPlayer() == 0; }));
  EXPECT_EQ(Moves(1), 1u);
  EXPECT_EQ(Count(MatchEventType::Action), 3u);
}

// A flat shot struck hard into a side rail rides up its bevel and over it; the computer takes the
// throw-in from the side line where the coin went out, lobs it onto the board (it once sailed off
// again every time) and, once it rests, shoots again: only that second shot is its move.
TEST_F(MatchFlow, AHardShotJumpsTheSideRailAndTheComputersThrowInStaysOnTheBoard) {
  Start(1);
  ClearNails();
  ASSERT_TRUE(WaitForShot(0));
  Shoot(Vector3{1, 0, 0.15f} * body().mass() * 9.0f);
  ASSERT_TRUE(RunUntil([&] { return Count(MatchEventType::Outside) == 1; }, 5));
  EXPECT_EQ(state().CurrentPlayer(), 1);
  EXPECT_TRUE(mc().IsOutside());
  const Vector3 spot = CoinPosition();
  EXPECT_NEAR(spot.x, board().Limits->BottomRight().x, 1e-3);
  EXPECT_GT(spot.z, 0.3f);  // where it went out along the side line
  EXPECT_LT(spot.z, 1.5f);

  auto* cpu = scene->cpu;
  ASSERT_TRUE(RunUntil([&] { return cpu->throwIns == 1; }, 20));
  ASSERT_TRUE(RunUntil(
      [&] { return !mc().IsOutside() && mc().turnController == TurnController::Playing; }, 20));
  EXPECT_EQ(Count(MatchEventType::Outside), 1u);
  EXPECT_EQ(state().CurrentPlayer(), 1);
  EXPECT_EQ(Moves(1), 0u);
  const Vector3 landed = CoinPosition();
  EXPECT_LT(std::abs(landed.x), board().Limits->BottomRight().x);
  EXPECT_LT(std::abs(landed.z), 7.0f);
  ASSERT_TRUE(RunUntil([&] { return state().CurrentPlayer() == 0; }, 30));
  EXPECT_EQ(Count(MatchEventType::Action), 3u);  // the shot out, the throw-in, the second shot
}

TEST_F(MatchFlow, AGoalStraightFromAThrowInCountsAsOut) {
  Start(2);
  ClearNails();
  ASSERT_TRUE(WaitForShot(0));
  ShootOut(-1);
  ASSERT_TRUE(RunUntil([&] { return Count(MatchEventType::Outside) == 1; }, 10));
  ASSERT_TRUE(WaitForShot(1));
  EXPECT_NEAR(CoinPosition().x, board().Limits->TopLeft().x, 1e-3);
  ShootAt(GoalAttackedBy(1), body().mass() * 9.0f);
  ASSERT_TRUE(RunUntil([&] { return Count(MatchEventType::Outside) == 2; }, 10));
  EXPECT_EQ(Count(MatchEventType::Scored), 0u);
  EXPECT_EQ(state().TotalScore()[0] + state().TotalScore()[1], 0);
  EXPECT_EQ(Events().back().EventType(), MatchEventType::TurnStarted);
  EXPECT_EQ(state().CurrentPlayer(), 0);
  EXPECT_TRUE(mc().IsOutside());  // now player 0 has the throw-in
}

TEST_F(MatchFlow, PauseAndResumeReenableThePersonsInput) {
  Start(2);
  ASSERT_TRUE(WaitForShot(0));
  mc().Pause();
  EXPECT_TRUE(mc().IsPaused());
  EXPECT_FALSE(input->IsEnabled());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
  float clock = state().MatchTimer().Elapsed();
  world.RunFor(2.0f);
  EXPECT_FLOAT_EQ(state().MatchTimer().Elapsed(), clock);
  mc().Resume();
  EXPECT_FALSE(mc().IsPaused());
  EXPECT_TRUE(input->IsEnabled());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

// Pausing and resuming returns to the time scale in force when the game was paused: the goal
// celebration and the final slow motion carry on in slow motion.
TEST_F(MatchFlow, ResumeReturnsToTheSlowMotionInForceWhenPaused) {
  Start(2);
  ClearNails();
  ASSERT_TRUE(WaitForShot(0));
  ShootAt(GoalAttackedBy(0), body().mass() * 9.0f);
  ASSERT_TRUE(WaitForPhase(TurnController::Goal, 10));
  world.RunFor(1.0f);
  mc().Pause();
  world.RunFor(1.0f);
  mc().Resume();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.12f);
  ASSERT_TRUE(WaitForPhase(TurnController::ChangingTurn, 4));
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);

  ASSERT_TRUE(WaitForShot(1));
  mc().UserEndGame();
  mc().Pause();
  mc().Resume();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.2f);
  ASSERT_TRUE(WaitForPhase(TurnController::Ended, 2));
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
}

TEST_F(MatchFlow, PauseDuringTheComputersTurnRemembersNoInput) {
  Start(1);
  ASSERT_TRUE(WaitForShot(0));
  Nudge();
  ASSERT_TRUE(RunUntil([&] { return state().CurrentPlayer() == 1; }));
  ASSERT_TRUE(scene->cpu->IsEnabled());
  int enables = input->enables;
  mc().Pause();
  EXPECT_EQ(mc().controllerEnabledOnPause, nullptr);
  EXPECT_TRUE(scene->cpu->IsEnabled());
  mc().Resume();
  EXPECT_EQ(input->enables, enables);
  EXPECT_FALSE(input->IsEnabled());
  EXPECT_TRUE(scene->cpu->IsEnabled());
}

TEST_F(MatchFlow, UserEndingTheMatchCutsTheSlowMotionShort) {
  Start(2);
  world.RunFor(1.0f);
  mc().UserEndGame();
  EXPECT_EQ(mc().turnController, TurnController::Ending);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.2f);
  EXPECT_FALSE(input->IsEnabled());
  auto events = Events();
  ASSERT_EQ(events.back().EventType(), MatchEventType::MatchEnded);
  EXPECT_TRUE(events.back().Terminated);
  EXPECT_EQ(events.back().Winner, -1);

  // The slow motion would last 1 s of real time; the deferred end cuts it 0.2 s after the whistle.
  float start = engine::Time::unscaledTime();
  ASSERT_TRUE(WaitForPhase(TurnController::Ended, 2));
  float took = engine::Time::unscaledTime() - start;
  EXPECT_GE(took, 0.2f - 1e-4f);
  EXPECT_LE(took, 0.2f + 2 * world.frameSeconds() + 1e-4f);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
  EXPECT_TRUE(state().Ended());

  // The match has ended once: ending it again publishes nothing more.
  mc().UserEndGame();
  world.RunFor(0.5f);
  EXPECT_EQ(Count(MatchEventType::MatchEnded), 1u);
  EXPECT_EQ(mc().turnController, TurnController::Ended);
}

TEST_F(MatchFlow, MatchTimeUpEndsWithTheFinalWhistleAfterOneSecondOfSlowMotion) {
  m::Setting::Set(m::Setting::MatchTime, 1);
  m::Setting::Set(m::Setting::TurnTimer, 100);
  Start(2);
  ASSERT_TRUE(WaitForPhase(TurnController::Ending, 62));
  auto events = Events();
  ASSERT_EQ(events.back().EventType(), MatchEventType::MatchEnded);
  EXPECT_FALSE(events.back().Terminated);
  float start = engine::Time::unscaledTime();
  ASSERT_TRUE(WaitForPhase(TurnController::Ended, 2));
  EXPECT_NEAR(engine::Time::unscaledTime() - start, 1.0f, 2 * world.frameSeconds());
}

TEST_F(MatchFlow, ADrawnMatchContinuesIntoATieBreakerShootout) {
  m::Setting::Set(m::Setting::MatchTime, 1);
  m::Setting::Set(m::Setting::TurnTimer, 100);
  Start(2);
  ASSERT_TRUE(WaitForPhase(TurnController::Ended, 63));
  auto drawn = mc().MatchState();
  ASSERT_TRUE(drawn->Tie());
  recorder->Drain();
  recorder->Clear();

  mc().StartGame(true);
  EXPECT_EQ(mc().Mode, m::MatchMode::Shootout);
  auto shootout = std::dynamic_pointer_cast<m::PenaltyMatchState>(mc().MatchState());
  ASSERT_NE(shootout, nullptr);
  EXPECT_EQ(shootout->TotalScore(), drawn->TotalScore());
  EXPECT_EQ(shootout->PlayerNames(), drawn->PlayerNames());
  auto types = Types();
  EXPECT_EQ(types,
            (std::vector<MatchEventType>{MatchEventType::MatchStarted, MatchEventType::TurnEnded,
                                         MatchEventType::TurnStarted}));
  auto events = Events();
  EXPECT_TRUE(events[0].TieBreaker);
  EXPECT_EQ(events[0].MatchMode, m::MatchMode::Shootout);
  EXPECT_NEAR(glm::length(CoinPosition() - mc().penaltyController->GetCurrent(0)), 0, 1e-3);
  EXPECT_TRUE(input->IsEnabled());
}

// ---- shootouts --------------------------------------------------------------------------------

class Shootout : public MatchFlow {
 protected:
  // One kick of the player in charge: into the goal he attacks, or a miss that stays on the board.
  void Kick(bool score) {
    int kicker = state().CurrentPlayer();
    ASSERT_TRUE(WaitForShot(kicker));
    if (score)
      ShootAt(GoalAttackedBy(kicker), body().mass() * 9.0f);
    else
      Nudge();
    size_t kicks = Moves(kicker);
    ASSERT_TRUE(RunUntil([&] { return Moves(kicker) == kicks + 1; }, 10));
    // After a goal, wait for the celebration to end.
    ASSERT_TRUE(RunUntil([&] {
      return mc().turnController == TurnController::Playing ||
             mc().turnController == TurnController::Ending ||
             mc().turnController == TurnController::Ended;
    }));
  }
  bool HeartBeat() { return mc().heartBeat->isPlaying(); }
};

TEST_F(Shootout, DecidedEarlyWhenOneSideCannotCatchUp) {
  Start(2, m::MatchMode::Shootout);
  ClearNails();
  EXPECT_EQ(Types().back(), MatchEventType::TurnStarted);  // no ball to the centre in a shootout
  for (int pair = 0; pair < 3; ++pair) {
    Kick(true);
    Kick(false);
  }
  ASSERT_TRUE(WaitForPhase(TurnController::Ended, 3));
  auto& penalty = dynamic_cast<m::PenaltyMatchState&>(state());
  EXPECT_EQ(penalty.PenaltyScore[0], 3);
  EXPECT_EQ(penalty.PenaltyScore[1], 0);
  EXPECT_FALSE(penalty.SuddenDeath());
  auto events = Events();
  auto ended = std::find_if(events.begin(), events.end(),
                            [](auto& e) { return e.EventType() == MatchEventType::MatchEnded; });
  ASSERT_NE(ended, events.end());
  EXPECT_EQ(ended->Winner, 0);
  EXPECT_FALSE(HeartBeat());
}

TEST_F(Shootout, AKickOutOfBoundsIsAMissAndTheNextKickerTakesHisSpot) {
  Start(2, m::MatchMode::Shootout);
  ClearNails();
  ASSERT_TRUE(WaitForShot(0));
  ShootOut(+1);
  ASSERT_TRUE(RunUntil([&] { return Count(MatchEventType::Outside) == 1; }, 10));
  EXPECT_FALSE(mc().IsOutside());  // no throw-in in a shootout
  EXPECT_EQ(state().CurrentPlayer(), 1);
  EXPECT_EQ(Moves(0), 1u);
  Vector3 spot = mc().penaltyController->GetCurrent(1);
  // On the spot (it may have begun to drop onto the board from the spot's height).
  Vector3 placed = CoinPosition() - spot;
  EXPECT_NEAR(glm::length(Vector3(placed.x, 0, placed.z)), 0, 1e-3);
  EXPECT_LE(placed.y, 1e-3f);
  EXPECT_GT(spot.z * GoalAttackedBy(1).z, 0);  // player 1 kicks from the mirror spot, at his end

  // After a kick out of bounds the clocks were stopped: this kick has no time limit.
  float turnClock = state().TurnTimer().Elapsed();
  world.RunFor(1.0f);
  EXPECT_FLOAT_EQ(state().TurnTimer().Elapsed(), turnClock);
}

// After a penalty goal the turn clock stands still, so the next kick has no time limit: a kick
// taken long after the turn began is played out like any other.
TEST_F(Shootout, ALateKickAfterAGoalIsPlayedOut) {
  m::Setting::Set(m::Setting::TurnTimer, 3);
  Start(2, m::MatchMode::Shootout);
  ClearNails();
  Kick(true);
  ASSERT_EQ(state().CurrentPlayer(), 1);
  world.RunFor(8.0f);  // well past turn time + the guard's time
  ASSERT_EQ(mc().turnController, TurnController::Playing);
  Kick(true);
  EXPECT_EQ(mc().stalledCoins, 0);
  auto& penalty = dynamic_cast<m::PenaltyMatchState&>(state());
  EXPECT_EQ(penalty.PenaltyScore[1], 1);
}

TEST_F(Shootout, SuddenDeathStartsTheHeartbeatUntilTheEnd) {
  Start(2, m::MatchMode::Shootout);
  ClearNails();
  for (int pair = 0; pair < 4; ++pair) {
    Kick(true);
    Kick(true);
    EXPECT_FALSE(HeartBeat());
  }
  Kick(true);  // kicks (5, 4): the decisive kick is next
  EXPECT_TRUE(HeartBeat());
  Kick(true);  // (5, 5) level: sudden death pairs
  EXPECT_NE(mc().turnController, TurnController::Ending);
  EXPECT_TRUE(HeartBeat());
  Kick(true);
  Kick(false);  // (6, 6) and 6–5: decided
  ASSERT_TRUE(WaitForPhase(TurnController::Ended, 3));
  EXPECT_FALSE(HeartBeat());
  EXPECT_EQ(state().Winner(), 0);
  EXPECT_EQ(state().TotalScore()[0], 6);
  EXPECT_EQ(state().TotalScore()[1], 5);
}

}  // namespace matchflow

namespace matchflow {

TEST_F(MatchFlow, FacadesFollowTheScenesMatchController) {
  Build();
  EXPECT_EQ(m::Controller::Instance(), &mc());
  EXPECT_EQ(m::QRX::CurrentCoin(), mc().CurrentCoin());
  EXPECT_EQ(m::QRX::CoinBody(), &body());
  EXPECT_EQ(m::QRX::CoinPosition(), CoinPosition());
  // A rebuilt scene has a new controller; the facade does not keep the destroyed one.
  recorder.reset();
  scene.reset();
  EXPECT_EQ(m::Controller::Instance(), nullptr);
  Build();
  EXPECT_EQ(m::Controller::Instance(), &mc());
}

}  // namespace matchflow

#include "game/board/Nail.h"
#include "game/ui/ColorTemplate.h"

namespace matchflow {

// Each team's nails wear its colour on their base discs, the two teams' colours differ, and the
// discs follow a formation built again for the next match.
TEST_F(MatchFlow, EveryNailWearsItsTeamsColour) {
  for (int match = 0; match < 2; ++match) {
    if (match == 0)
      Start(1);
    else
      mc().StartGame(false);
    world.Frames(3);  // the old nails go at the end of the frame; the discs take their colours
    auto colours = state().PlayerColors();
    ASSERT_NE(colours[0], nullptr);
    ASSERT_NE(colours[1], nullptr);
    EXPECT_NE(colours[0]->imageColor, colours[1]->imageColor);
    int perTeam[2] = {0, 0};
    for (auto* nail : world.scene().FindObjectsOfType<m::NailTeam>()) {
      ASSERT_NE(nail->mark, nullptr);
      ASSERT_TRUE(nail->team == 0 || nail->team == 1);
      ASSERT_NE(nail->mark->material, nullptr);
      const engine::Color c = nail->mark->material->color;
      const engine::Color want = colours[static_cast<size_t>(nail->team)]->imageColor;
      EXPECT_NEAR(c.r, want.r, 1e-4f);
      EXPECT_NEAR(c.g, want.g, 1e-4f);
      EXPECT_NEAR(c.b, want.b, 1e-4f);
      ++perTeam[nail->team];
    }
    EXPECT_EQ(perTeam[0], 11);
    EXPECT_EQ(perTeam[1], 11);
  }
}

}  // namespace matchflow
