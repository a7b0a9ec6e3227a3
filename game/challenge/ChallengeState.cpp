/*
 * Runs the rules of one challenge as calls come in and raises events for whoever shows or plays
 * them. Update() first checks for the end, then spawns coins, then lets the multiplier expire.
 * Coin events fill a pending bonus, Score() secures it at the current multiplier and adds the base
 * points, and Outside() drops it. The secured bonus stays apart from Points until Finish().
 * Awake() must have taken over the description's values before StartChallenge() sets the clock
 * running.
 */
#include "game/challenge/ChallengeState.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace com::quennerbolt::morvantis {

// Must not return 0, because SpawnCheck() reads a lastSpawnTime of 0 as no spawn yet.
float ChallengeState::Now() { return std::max(engine::Time::time(), 1e-6f); }

void ChallengeState::Awake() {
  Started = false;
  Points = 0;
  Multiplier = 1;
  GameTimer = StopWatch();
  stats.clear();
  totalTime = description.maxTime;
  bonusTime = description.onScoreBonusTime;
  spawnTimeInterval = description.spawnTime;
  multiplierReset = true;
  bonusController = ChallengeBonusController();
}

void ChallengeState::StartChallenge() {
  Started = true;
  GameTimer.Start();
  OnStart();
  multiplierResetTimer = 0;
}

void ChallengeState::Update() {
  if (Ended()) {
    Finish();
    return;
  }
  SpawnCheck();
  if (GameTimer.Elapsed() - multiplierResetTimer >= description.multiplierExpiration)
    ResetMultiplier();
}

// The secured bonus enters Points only here: with 40 secured, 30 pending and a multiplier of 3 the
// run gains 40 + 90 = 130. HardReset() then clears the ledger, so nothing counts twice.
void ChallengeState::Finish() {
  ended = true;
  bonusController.Consolidate(Multiplier);
  Points += bonusController.ConsolidatedBonus();
  bonusController.HardReset();
  Multiplier = 1;
  OnEnd();
  gameObject().SetActive(false);
}

void ChallengeState::SpawnCheck() {
  float now = Now();
  if (lastSpawnTime == 0) {
    ++coinCount;
    lastSpawnTime = now;
    OnSpawnCoin(description.coinId);
  } else if (coinCount == 0) {
    coinCount = 1;
    lastSpawnTime = now;
    OnSpawnCoin(description.coinId);
  } else if (spawnTimeInterval > 0 && now - lastSpawnTime > spawnTimeInterval) {
    ++coinCount;
    OnSpawnCoin(description.coinId);
    lastSpawnTime = now;
    // With an interval of 10, a spawnIncrement of 0.9 and a minimum of 8.5, the next intervals are
    // 9 and then 8.5.
    if (description.spawnIncrement > 0)
      spawnTimeInterval =
          std::max(description.spawnIncrement * spawnTimeInterval, description.minSpawnTime);
  }
}

void ChallengeState::Move(int32_t rebounds) {
  ++moveCount;
  reboundCount += rebounds;
}

void ChallengeState::Score(int, int32_t) {
  --coinCount;
  stats.push_back(Stats{moveCount, reboundCount, GameTimer.Elapsed(), true});
  moveCount = 0;
  reboundCount = 0;
  // Has to come before the multiplier rises: 30 pending at a multiplier of 2 secures 60, not 90.
  // The base points are not multiplied.
  bonusController.Consolidate(Multiplier);
  Points += description.basePoints;
  OnPointsScored(description.basePoints);
  if (Multiplier < description.multiplier.max) {
    ++Multiplier;
    OnIncreateMultiplier(Multiplier);
  }
  multiplierReset = false;
  multiplierResetTimer = GameTimer.Elapsed();
  if (bonusTime > 0) {
    // Grants whole seconds, but the fraction stays in bonusTime: 7.5 gives 7, and a factor of 0.5
    // then leaves 3.75, which gives 3.
    auto s = static_cast<int32_t>(std::trunc(bonusTime));
    OnTimeBonus(s);
    totalTime += static_cast<float>(s);
    bonusTime *= description.onScoreTimeFactor;
    if (bonusTime < 0.1f) bonusTime = 9;
  }
}

void ChallengeState::Outside() {
  --coinCount;
  bonusController.Reset();
  Multiplier = 1;
  moveCount = 0;
  reboundCount = 0;
}

void ChallengeState::OnCoinEvent(CoinEventType type) {
  int32_t b = description.bonusPoints;
  switch (type) {
    case CoinEventType::Flip:
      AddBonus(10 * b);
      break;
    case CoinEventType::HitPin:
      AddBonus(b);
      break;
    case CoinEventType::HitWall:
      AddBonus(2 * b);
      break;
    case CoinEventType::HitFourPins:
      AddBonus(4 * b);
      break;
    case CoinEventType::OutOfBounds:
      break;
    case CoinEventType::MovementStarted:
      // The first movement after a reset restarts the expiry window; later ones find the flag
      // cleared and do not stretch it.
      if (multiplierReset) {
        multiplierResetTimer = GameTimer.Elapsed();
        multiplierReset = false;
      }
      break;
  }
}

void ChallengeState::AddBonus(int32_t value) {
  bonusController.Add(value);
  OnBonus(value);
}

void ChallengeState::ResetMultiplier() {
  bonusController.Reset();
  Multiplier = 1;
  multiplierReset = true;
  multiplierResetTimer = GameTimer.Elapsed();
  OnResetMultiplier();
}

}  // namespace com::quennerbolt::morvantis
