#pragma once
// The running state of one challenge: the clock, the coins in play, the multiplier, the bonus
// ledger and the points. The challenge controller feeds it moves, goals and departures and puts
// on the board the coins it asks for.
//
// Must: spawn the first coin in the first frame update (without waiting for the start), refill an
// empty board at once, consolidate the pending bonus at the multiplier in force when a coin scores
// (and once more at the end), drop it when the coin leaves or the multiplier expires.
#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "game/achievements/Stats.h"
#include "game/challenge/ChallengeDescription.h"
#include "game/events/GameEvent.h"
#include "game/match/StopWatch.h"

namespace com::quennerbolt::morvantis {

// The bonus ledger: what the coin in play has earned (pending) and what is secured.
class ChallengeBonusController {
 public:
  int32_t bonus = 0;
  int32_t pendingBonus = 0;

  int32_t Bonus() const { return bonus + pendingBonus; }
  int32_t PendingBonus() const { return pendingBonus; }
  int32_t ConsolidatedBonus() const { return bonus; }
  void Add(int32_t v) { pendingBonus += v; }
  void Consolidate(int32_t m) {
    bonus += m * pendingBonus;
    pendingBonus = 0;
  }
  void Reset() { pendingBonus = 0; }
  void HardReset() { bonus = pendingBonus = 0; }
};

class ChallengeState : public engine::Behaviour {
 public:
  using Event = engine::Event<>;
  using IntEvent = engine::Event<int32_t>;

  ChallengeDescription description;
  std::vector<Stats> stats;
  bool Started = false;
  int32_t Points = 0;
  int32_t Multiplier = 1;
  StopWatch GameTimer;
  float bonusTime = 15;
  float totalTime = 60;
  bool ended = false;
  int32_t coinCount = 0;
  int32_t moveCount = 0;
  int32_t reboundCount = 0;
  float lastSpawnTime = 0;
  float spawnTimeInterval = 2;
  float multiplierResetTimer = 0;
  bool multiplierReset = true;
  ChallengeBonusController bonusController;

  Event OnStart, OnEnd, OnResetMultiplier;
  IntEvent OnSpawnCoin, OnPointsScored, OnIncreateMultiplier, OnTimeBonus, OnBonus;

  // Sets the fields that follow from the description (call after setting it).
  void Awake() override;
  void Update() override;

  int32_t Bonus() const { return bonusController.Bonus(); }
  bool Ended() const { return ended || GameTimer.Remaining(totalTime) <= 0; }
  float RemainingTime() const { return GameTimer.Remaining(totalTime); }

  void StartChallenge();
  // The end is processed in the next frame update.
  void EndChallenge() { ended = true; }
  void Move(int32_t rebounds);
  void Score(int goal, int32_t rebounds);
  void Outside();
  void OnCoinEvent(CoinEventType type);
  void AddBonus(int32_t value);
  void ResetMultiplier();

 private:
  void SpawnCheck();
  void Finish();
  // Game time (scaled) of the engine now; a spawn at time 0 is taken for 1e-6 (0 means none).
  static float Now();
};

}  // namespace com::quennerbolt::morvantis
