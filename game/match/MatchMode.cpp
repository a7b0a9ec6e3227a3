/*
 * Maps the match enums to fixed names, one switch per enum; the returned views point at string
 * literals, so they stay valid for the whole run.
 */
#include "game/match/MatchMode.h"

namespace com::quennerbolt::morvantis {

std::string_view ToString(MatchMode mode) {
  switch (mode) {
    case MatchMode::Match:
      return "Match";
    case MatchMode::Shootout:
      return "Shootout";
  }
  // Reached when a number cast to the enum matches no case, such as 2.
  return {};
}

std::string_view ToString(PlayerMode mode) {
  switch (mode) {
    case PlayerMode::SinglePlayer:
      return "SinglePlayer";
    case PlayerMode::TwoPlayers:
      return "TwoPlayers";
    case PlayerMode::Multiplayer:
      return "Multiplayer";
  }
  return {};
}

std::string_view ToString(TurnController phase) {
  // With no default label, compilers can warn about a phase left without a name.
  switch (phase) {
    case TurnController::Playing:
      return "Playing";
    case TurnController::Waiting:
      return "Waiting";
    case TurnController::ChangingTurn:
      return "ChangingTurn";
    case TurnController::Goal:
      return "Goal";
    case TurnController::Ending:
      return "Ending";
    case TurnController::Ended:
      return "Ended";
    case TurnController::AnimatingInstructions:
      return "AnimatingInstructions";
  }
  return {};
}

}  // namespace com::quennerbolt::morvantis
