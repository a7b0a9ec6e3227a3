/*
 * Keeps a separate cursor for each player over one shared list of spots, so one player's kicks
 * don't advance the other's.
 */
#include "game/match/PenaltyController.h"

#include <stdexcept>

PenaltyController::PenaltyController(std::vector<engine::Transform*> positions)
    : positions(std::move(positions)) {}

engine::Vector3 PenaltyController::GetNext(int player) {
  if (positions.empty()) throw std::logic_error("PenaltyController: no kick spots");
  auto& c = current.at(static_cast<size_t>(player));
  // From −1 the first step gives 0; with three spots the cursor runs 0, 1, 2, 0.
  c = (c + 1) % static_cast<int>(positions.size());
  return GetCurrent(player);
}

engine::Vector3 PenaltyController::GetCurrent(int player) const {
  // GetNext must have run for this player first: an initial −1 becomes a huge size_t, and at()
  // throws.
  int index = current.at(static_cast<size_t>(player));
  engine::Vector3 p =
      positions.at(static_cast<size_t>(index))->position() + engine::math::Up * 0.06f;
  if (player == 1) p.z = -p.z;
  return p;
}
