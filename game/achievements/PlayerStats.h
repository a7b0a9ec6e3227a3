#pragma once
// A player's tally of one match: the recorded moves, the goals, and the match points earned from
// the bus records (goals, trick shots, pin hits, victory, achievements). Moves and goals are
// recorded on the main loop; Listen and every award run on the bus worker.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "game/match/IPlayerStats.h"
#include "game/match/MatchMode.h"
#include "game/points/Points.h"

namespace com::quennerbolt::morvantis {

class IMatchState;
class MatchEvent;
class CoinEvent;
class AchievementEvent;

class PlayerStats : public IPlayerStats {
 public:
  // Straight-line distance from the goal position beyond which a turn counts as a long shot.
  static constexpr float LongShotDistance = 12.0f;

  PlayerStats(std::shared_ptr<morvantis::Player> player, IMatchState* parent);

  const std::shared_ptr<morvantis::Player>& Player() const override { return player_; }
  std::vector<Stats> Moves() const override;
  morvantis::MatchPoints* MatchPoints() const override { return matchPoints_.get(); }
  int32_t Goals() const override;
  // The match state's computer level in a single-player match, otherwise 1.
  int32_t multiplier() const;

  void Move(int rebounds, float time) override;
  void Score(int rebounds, float time) override;
  void FreeScore(float time) override;
  void Listen(const GameEventPtr& data) override;

 private:
  void OnMatch(const MatchEvent& e);
  void OnCoin(const CoinEvent& e);
  void OnGoal(const MatchEvent& e);
  void OnVictory(const MatchEvent& e);
  void Award(PointsType type);
  int Id() const;

  std::shared_ptr<morvantis::Player> player_;
  IMatchState* parent_;
  std::unique_ptr<morvantis::MatchPoints> matchPoints_;
  mutable std::mutex mutex_;  // moves are recorded on the main loop and read from any thread
  std::vector<Stats> moves_;
  int32_t goals_ = 0;
  int32_t moveCounter = 0;     // non-scoring moves since the last goal
  int32_t reboundCounter = 0;  // their rebounds together
  // Written and read on the bus worker, except longshot (measured on the main loop).
  MatchMode mode = MatchMode::Match;
  bool isPlayer = false;
  bool wall = false;
  bool center = false;
  std::shared_ptr<std::atomic<bool>> longshot = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace com::quennerbolt::morvantis
