#pragma once
// The best score of each challenge, kept in "challenge-scores.json" in the data folder.
//
// Must: never lose a score: a file that cannot be read gives an empty table (silently), a write
// that fails logs "Failed to write scores" and keeps the table in memory; a best is never lowered
// through Submit.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"

namespace com::quennerbolt::morvantis {

struct ChallengeScore {
  int32_t challengeId = 0;
  int32_t highScore = 0;
  std::string ToString() const;
};

class ChallengeScores : public engine::Behaviour {
 public:
  // The file; empty: "challenge-scores.json" in the data folder, worked out at creation.
  std::string path;
  std::map<int32_t, ChallengeScore> scores;

  // Reads the table back from the file.
  void Awake() override;

  std::optional<ChallengeScore> GetScore(int32_t id) const;
  // Stores `score` under its id, replacing any entry, and writes the whole table.
  void AddScore(const ChallengeScore& score);
  // Stores `points` when they beat the stored best (or none is stored); true when they did.
  bool Submit(int32_t id, int32_t points);
  // The stored best of `id`, 0 when there is none.
  int32_t Best(int32_t id) const;

  // The file's name in the data folder.
  static constexpr const char* FileName = "challenge-scores.json";
  // Reads a table; an unreadable file or document gives an empty one.
  static std::map<int32_t, ChallengeScore> Read(const std::string& path);

 private:
  bool Write() const;
};

}  // namespace com::quennerbolt::morvantis
