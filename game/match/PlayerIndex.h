#pragma once
// A player's index in a match, and whose index a goal carries.
//
// Players are numbered 0 and 1: player 0 is always the person holding the device, player 1 the
// second person or the computer.
//
// The goal convention, stated here once: a goal is numbered by the player who DEFENDS it. The
// goal trigger reports `Score(goal)` with the defender's index, the `Scored` record's `GoalId`
// carries it, and a coin entering goal g scores for g.Opponent(). (The board's parts and keepers
// are indexed by the player who attacks them, their `side`; the goal trigger turns its side into
// the defender with Opponent() once, where the board meets the match.)
#include <cstddef>

namespace com::quennerbolt::morvantis {

class PlayerIndex {
 public:
  constexpr PlayerIndex(int index = 0) : value(index) {}  // NOLINT: an index reads as a number
  constexpr operator int() const { return value; }        // NOLINT
  // The other player.
  constexpr PlayerIndex Opponent() const { return PlayerIndex(1 - value); }
  // The index as a position in a pair of per-player values.
  constexpr std::size_t Slot() const { return static_cast<std::size_t>(value); }

 private:
  int value;
};

}  // namespace com::quennerbolt::morvantis
