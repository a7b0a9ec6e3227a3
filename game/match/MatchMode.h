#pragma once
// The kinds of play a match can be and the phases of the match controller's turn machine.
#include <cstdint>
#include <string_view>

namespace com::quennerbolt::morvantis {

enum class MatchMode : int32_t { Match = 0, Shootout = 1 };

// SinglePlayer: one person against the computer; TwoPlayers: two people on one device;
// Multiplayer: two devices.
enum class PlayerMode : int32_t { SinglePlayer = 0, TwoPlayers = 1, Multiplayer = 2 };

enum class TurnController : int32_t {
  Playing = 0,
  Waiting = 1,
  ChangingTurn = 2,
  Goal = 3,
  Ending = 4,
  Ended = 5,
  AnimatingInstructions = 6,
};

std::string_view ToString(MatchMode mode);
std::string_view ToString(PlayerMode mode);
std::string_view ToString(TurnController phase);

}  // namespace com::quennerbolt::morvantis
