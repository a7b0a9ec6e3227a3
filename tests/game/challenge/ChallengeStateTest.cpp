// The challenge state on its own, through real frames: clock, spawns, multiplier, bonus ledger,
// the end; and the bonus ledger's arithmetic.
#include <gtest/gtest.h>

#include <vector>

#include "game/challenge/ChallengeState.h"
#include "support/World.h"

namespace challenge {

namespace m = com::quennerbolt::morvantis;
using m::CoinEventType;

// Runs the challenge state without the rest of the mode and records what it announces. Make builds
// the component with a description and subscribes to its events; a test then starts the challenge,
// calls Score, AddBonus, Outside or OnCoinEvent as a game would, and advances frames so that the
// clock, spawns and expiry can act. The recorded lists and counters show which notices came and in
// what order, beside the state's own fields. The bonus ledger is also tested alone.
class StateFixture : public ::testing::Test {
 protected:
  testing_support::World world{0.02f};
  m::ChallengeState* state = nullptr;
  std::vector<float> spawnTimes;
  std::vector<int> timeBonuses, multipliers, bonuses;
  int resets = 0, ends = 0;

  void Make(m::ChallengeDescription d = {}) {
    auto& scene = world.scene();
    scene.Build([&] {
      auto* o = scene.CreateObject("Challenge");
      state = o->AddComponent<m::ChallengeState>();
      state->description = d;
      return o;
    });
    // Subscribed before any frame has run, so the coin of the first frame is recorded as well.
    state->OnSpawnCoin += [this](int) { spawnTimes.push_back(engine::Time::time()); };
    state->OnTimeBonus += [this](int s) { timeBonuses.push_back(s); };
    state->OnIncreateMultiplier += [this](int v) { multipliers.push_back(v); };
    state->OnBonus += [this](int v) { bonuses.push_back(v); };
    state->OnResetMultiplier += [this] { ++resets; };
    state->OnEnd += [this] { ++ends; };
  }
};

TEST(ChallengeBonusController, PendingBonusIsSecuredAtTheMultiplierOrDropped) {
  m::ChallengeBonusController ledger;
  ledger.Add(7);
  EXPECT_EQ(ledger.Bonus(), 7);
  // The pending 7 is secured as 7 * 2 = 14 and the pending part returns to 0.
  ledger.Consolidate(2);
  EXPECT_EQ(ledger.ConsolidatedBonus(), 14);
  EXPECT_EQ(ledger.PendingBonus(), 0);
  ledger.Add(5);
  // Reset drops only the pending 5, so the secured 14 stays; HardReset clears both.
  ledger.Reset();
  EXPECT_EQ(ledger.Bonus(), 14);
  ledger.HardReset();
  EXPECT_EQ(ledger.Bonus(), 0);
}

TEST_F(StateFixture, TheFirstCoinComesInTheFirstFrameThenTheIntervalShrinksToItsFloor) {
  Make();
  EXPECT_TRUE(spawnTimes.empty());
  world.Frame();
  ASSERT_EQ(spawnTimes.size(), 1u);  // before StartChallenge
  state->StartChallenge();
  // The nine intervals add up to about 12.4 s, plus up to a frame of lateness each, so ten spawns
  // fit.
  world.RunFor(13.5f);
  ASSERT_GE(spawnTimes.size(), 10u);
  // 2, 1.8, 1.62, 1.458, 1.3122, 1.181, 1.063, then 1 s apart (one frame of lateness each).
  const float expected[] = {2, 1.8f, 1.62f, 1.458f, 1.3122f, 1.181f, 1.063f, 1, 1};
  for (size_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(spawnTimes[i + 1] - spawnTimes[i], expected[i], 0.021f);
  }
  EXPECT_EQ(state->coinCount, static_cast<int>(spawnTimes.size()));
}

TEST_F(StateFixture, AnEmptyBoardIsRefilledAtOnceAndTheIntervalStays) {
  Make();
  world.Frame();
  state->StartChallenge();
  world.RunFor(0.5f);
  // Takes the only coin off the board long before the 2 s interval is over, so the next spawn can
  // only be the refill.
  state->Outside();
  ASSERT_EQ(state->coinCount, 0);
  world.Frame();
  EXPECT_EQ(spawnTimes.size(), 2u);
  EXPECT_EQ(state->coinCount, 1);
  EXPECT_FLOAT_EQ(state->spawnTimeInterval, 2.0f);
}

TEST_F(StateFixture, AGoalSecuresThePendingBonusAtTheMultiplierAndRaisesIt) {
  Make();
  world.Frame();
  state->StartChallenge();
  state->Multiplier = 2;
  state->AddBonus(7);
  state->Score(0, 3);
  // The bonus is secured at the multiplier in force before the goal, 7 * 2 = 14, and only then
  // does the multiplier rise to 3. The 14 stays in the ledger, and Points gets just the 100 for
  // the goal.
  EXPECT_EQ(state->bonusController.ConsolidatedBonus(), 14);
  EXPECT_EQ(state->Points, 100);
  EXPECT_EQ(state->Multiplier, 3);
  EXPECT_EQ(multipliers, std::vector<int>{3});
  EXPECT_EQ(timeBonuses, std::vector<int>{15});
  EXPECT_FLOAT_EQ(state->totalTime, 75);
  ASSERT_EQ(state->stats.size(), 1u);
  EXPECT_TRUE(state->stats[0].Scored);
}

TEST_F(StateFixture, ATrickBonusIsLostWhenTheCoinLeavesWithoutAResetNotice) {
  Make();
  world.Frame();
  state->StartChallenge();
  state->Multiplier = 3;
  state->OnCoinEvent(CoinEventType::HitWall);
  EXPECT_EQ(bonuses, std::vector<int>{2});
  // The multiplier of 3 is not applied yet; a pending bonus is multiplied only when it is secured.
  EXPECT_EQ(state->Bonus(), 2);
  state->Outside();
  EXPECT_EQ(state->Bonus(), 0);
  EXPECT_EQ(state->Multiplier, 1);
  // Losing the coin puts the multiplier back to 1 silently, unlike an expiry, which raises the
  // reset notice.
  EXPECT_EQ(resets, 0);
}

TEST_F(StateFixture, CoinRecordsGiveTheirBonusTimesTheUnit) {
  m::ChallengeDescription d;
  d.bonusPoints = 3;
  Make(d);
  for (auto t : {CoinEventType::Flip, CoinEventType::HitPin, CoinEventType::HitWall,
                 CoinEventType::HitFourPins, CoinEventType::OutOfBounds})
    state->OnCoinEvent(t);
  // With a unit of 3 the events are worth 10, 1, 2 and 4 units. Five events give four entries,
  // because OutOfBounds brings no bonus.
  EXPECT_EQ(bonuses, (std::vector<int>{30, 3, 6, 12}));
}

TEST_F(StateFixture, AtTheHighestMultiplierAGoalRaisesNothing) {
  Make();
  state->StartChallenge();
  state->Multiplier = 8;
  state->Score(0, 0);
  EXPECT_EQ(state->Multiplier, 8);
  EXPECT_TRUE(multipliers.empty());
}

TEST_F(StateFixture, AnIdleMultiplierFallsBackEveryExpiryAndAShotRestartsTheIdleTime) {
  Make();
  world.Frame();
  state->StartChallenge();
  state->Score(0, 0);
  state->AddBonus(4);
  // The expiry is 1.5 s: nothing has changed at 1.4 s, and by 1.6 s the multiplier and the pending
  // bonus are gone.
  world.RunFor(1.4f);
  EXPECT_EQ(state->Multiplier, 2);
  world.RunFor(0.2f);
  EXPECT_EQ(state->Multiplier, 1);
  EXPECT_EQ(state->Bonus(), 0);
  EXPECT_EQ(resets, 1);
  world.RunFor(1.5f);
  EXPECT_EQ(resets, 2);  // repeats while nothing happens
  // A shot starting restarts the idle time: the full 1.5 s from the shot.
  world.RunFor(1.0f);
  // The shot comes about 4.1 s in, when the third expiry would be due near 4.5 s. It moves to
  // about 5.6 s, between the two checks that follow.
  state->OnCoinEvent(CoinEventType::MovementStarted);
  world.RunFor(1.4f);
  EXPECT_EQ(resets, 2);
  world.RunFor(0.2f);
  EXPECT_EQ(resets, 3);
}

TEST_F(StateFixture, TwelveGoalsMakeTheDefaultChallenge161SecondsAndTheBonusTimeJumpsTo9) {
  Make();
  state->StartChallenge();
  for (int i = 0; i < 12; ++i) state->Score(0, 0);
  // The bonus shrinks by 0.9 per goal and keeps its fraction, while the seconds given are cut to
  // whole ones: 15, 13.5 as 13, 12.15 as 12. They add up to 101, which with the initial 60 makes
  // 161.
  EXPECT_EQ(timeBonuses, (std::vector<int>{15, 13, 12, 10, 9, 8, 7, 7, 6, 5, 5, 4}));
  EXPECT_FLOAT_EQ(state->totalTime, 161);
  m::ChallengeDescription d;
  d.onScoreTimeFactor = 0.05f;
  testing_support::World other;
  state->bonusTime = 1.5f;
  state->description = d;
  state->Score(0, 0);  // 1.5 × 0.05 is below 0.1
  EXPECT_FLOAT_EQ(state->bonusTime, 9);
}

TEST_F(StateFixture, WhenTheClockRunsOutThePendingBonusCountsAtTheMultiplierOnce) {
  m::ChallengeDescription d;
  d.maxTime = 2;
  // Keeps the multiplier of 2 from expiring before the clock runs out.
  d.multiplierExpiration = 100;
  Make(d);
  world.Frame();
  state->StartChallenge();
  state->Score(0, 0);  // multiplier 2, +15 s
  state->AddBonus(5);
  // Takes back the 15 s the goal added, so the run ends within the 2.2 s below.
  state->totalTime = 2;
  world.RunFor(2.2f);
  EXPECT_TRUE(state->Ended());
  EXPECT_EQ(ends, 1);
  // 100 for the goal plus the pending 5 * 2.
  EXPECT_EQ(state->Points, 110);
  EXPECT_EQ(state->Multiplier, 1);
  EXPECT_FALSE(state->gameObject().activeSelf());
  // The object is inactive by now, and more time must not raise OnEnd again.
  world.RunFor(1.0f);
  EXPECT_EQ(ends, 1);
}

TEST_F(StateFixture, EndChallengeEndsAtTheNextFrame) {
  Make();
  world.Frame();
  state->StartChallenge();
  // Only asks for the end; OnEnd is raised by the next frame, not inside this call.
  state->EndChallenge();
  EXPECT_EQ(ends, 0);
  world.Frame();
  EXPECT_EQ(ends, 1);
}

}  // namespace challenge
