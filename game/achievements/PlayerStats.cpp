#include "game/achievements/PlayerStats.h"

namespace com::quennerbolt::morvantis {

PlayerStats::PlayerStats(std::shared_ptr<morvantis::Player> player, IMatchState* parent)
    : player_(std::move(player)), parent_(parent) {}

std::vector<Stats> PlayerStats::Moves() const {
  std::lock_guard lock(mutex_);
  return moves_;
}

int32_t PlayerStats::Goals() const {
  std::lock_guard lock(mutex_);
  return goals_;
}

void PlayerStats::Move(int rebounds, float time) {
  std::lock_guard lock(mutex_);
  moveCounter += 1;
  reboundCounter += rebounds;
  moves_.push_back(Stats{1, rebounds, time, false});
}

void PlayerStats::Score(int rebounds, float time) {
  std::lock_guard lock(mutex_);
  goals_ += 1;
  // The counters as they stood before this move; its own rebounds are not added.
  moves_.push_back(Stats{moveCounter, reboundCounter, time, true});
  moveCounter = 0;
  reboundCounter = 0;
}

void PlayerStats::FreeScore(float time) {
  std::lock_guard lock(mutex_);
  goals_ += 1;
}

}  // namespace com::quennerbolt::morvantis
