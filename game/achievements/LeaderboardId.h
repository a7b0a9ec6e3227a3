#pragma once
// The service identifiers of the game's four leaderboards and the enumeration that names them.
#include <array>
#include <cstdint>
#include <string>

namespace com::quennerbolt::morvantis {

enum class Leaderboards : int32_t {
  SinglePlayerScore = 0,
  SinglePlayerVictory = 1,
  Head2HeadScore = 2,
  Head2HeadVictory = 3,
};

class LeaderboardId {
 public:
  static inline const std::string SinglePlayerScore = "QbcHYxHcxmwzEt0i07";
  static inline const std::string SinglePlayerVictories = "QbPDliNiiwlYMiFIX3";
  static inline const std::string Head2HeadScore = "Qboe1HFxv8F3jlOO58";
  static inline const std::string Head2HeadVictories = "QbGIejeUYgEpq44XH5";
  // The four, in the order of the enumeration.
  static std::array<std::string, 4> All() {
    return {SinglePlayerScore, SinglePlayerVictories, Head2HeadScore, Head2HeadVictories};
  }
};

}  // namespace com::quennerbolt::morvantis
