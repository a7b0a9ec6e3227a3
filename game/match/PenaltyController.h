#pragma once
// Serves the kick spots of a shootout: each player cycles through the spots on his own, player 1
// from the mirror-image spot at the other end of the board.
#include <array>
#include <vector>

#include "engine/core/GameObject.h"

class PenaltyController {
 public:
  // The kick spots of the current formation; at least one is expected.
  explicit PenaltyController(std::vector<engine::Transform*> positions);

  std::array<int, 2> current{-1, -1};
  std::vector<engine::Transform*> positions;

  // Moves the player to his next spot (the first call serves spot 0) and returns it.
  engine::Vector3 GetNext(int player);
  // The spot's world position raised by 0.06 along the world up axis; for player 1 the length
  // axis (the third component) is negated.
  engine::Vector3 GetCurrent(int player) const;
};
