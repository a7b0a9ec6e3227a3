#pragma once
// A player's tally of one match: the recorded moves and the goals. This is the part of the tally
// the match state relies on; the points awards it makes from the bus records come with the points
// model, behind the same class and interface.
#include <memory>
#include <mutex>
#include <vector>

#include "game/match/IPlayerStats.h"

namespace com::quennerbolt::morvantis {

class IMatchState;

class PlayerStats : public IPlayerStats {
 public:
  PlayerStats(std::shared_ptr<morvantis::Player> player, IMatchState* parent);

  const std::shared_ptr<morvantis::Player>& Player() const override { return player_; }
  void SetPlayer(std::shared_ptr<morvantis::Player> player) { player_ = std::move(player); }
  std::vector<Stats> Moves() const override;
  morvantis::MatchPoints* MatchPoints() const override { return nullptr; }
  int32_t Goals() const override;

  void Move(int rebounds, float time) override;
  void Score(int rebounds, float time) override;
  void FreeScore(float time) override;
  void Listen(const GameEventPtr& data) override {}

 private:
  std::shared_ptr<morvantis::Player> player_;
  IMatchState* parent_;
  mutable std::mutex mutex_;  // moves are recorded on the main loop and read from any thread
  std::vector<Stats> moves_;
  int32_t goals_ = 0;
  int32_t moveCounter = 0;     // non-scoring moves since the last goal
  int32_t reboundCounter = 0;  // their rebounds together
};

}  // namespace com::quennerbolt::morvantis
