#pragma once
// The parameters of one challenge and the authored list of them (assets/challenges/).
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/utils/Interval.h"

namespace com::quennerbolt::morvantis {

// The candidate spawn positions of a challenge (x and z are used; y comes from the coin template).
struct GridMap {
  std::string name;
  std::vector<engine::Vector3> positions;
};

struct ChallengeDescription {
  enum class Difficulty : int32_t { Basic = 1, Intermidiate = 2, Advanced = 3, Master = 4 };

  int32_t id = 1;  // key of the stored best score
  int32_t level = 1;
  std::string challengeName = "Challenge";  // a text key of the localisation table
  std::string descriptionKey;               // text key of the one-line description
  Difficulty difficulty = Difficulty::Intermidiate;
  int32_t basePoints = 100;             // points for each goal
  int32_t bonusPoints = 1;              // unit of the trick bonus
  utils::IntInterval multiplier{0, 8};  // max: the highest multiplier
  float multiplierExpiration = 1.5f;    // seconds an idle multiplier lasts
  float maxTime = 60;                   // seconds, starting length
  float onScoreBonusTime = 15;          // seconds, time bonus of the first goal
  float onScoreTimeFactor = 0.9f;       // applied to the time bonus after each goal
  float spawnTime = 2;                  // seconds, first interval between spawns
  float minSpawnTime = 1;               // seconds, shortest interval between spawns
  float spawnIncrement = 0.9f;          // applied to the interval after each timed spawn
  int32_t coinId = -1;                  // coin handed to the coin constructor
  int32_t seed = 0;                     // seed of the spawn positions
  std::shared_ptr<const GridMap> map;
};

const char* ToString(ChallengeDescription::Difficulty difficulty);

// A bad challenges file: "FILE: FIELD: PROBLEM".
class ChallengeFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ChallengeList {
 public:
  std::vector<ChallengeDescription> challenges;  // in list order (the unlock order)

  // Reads assets/challenges/challenges.json; throws ChallengeFileError naming file and field.
  static ChallengeList LoadAuthored();
  // Reads a challenges document; `file` names it in the errors.
  static ChallengeList Parse(const std::string& text, const std::string& file);

  const ChallengeDescription* Find(int32_t id) const;
  // The challenge after `id` in list order, or none.
  const ChallengeDescription* Next(int32_t id) const;
};

}  // namespace com::quennerbolt::morvantis
