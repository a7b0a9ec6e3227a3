#pragma once
// One recorded move of a player.
#include <cstdint>

namespace com::quennerbolt::morvantis {

// One recorded shot of a player.
struct Stats {
  int32_t Moves =
      0;  // 1 for an ordinary move; for a goal, the non-scoring moves since the last goal
  int32_t Rebounds = 0;  // rebounds of this move (for a goal: of those earlier moves together)
  float Time = 0;        // match clock when the move was recorded
  bool Scored = false;
};

}  // namespace com::quennerbolt::morvantis
