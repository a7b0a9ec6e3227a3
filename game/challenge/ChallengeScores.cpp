/*
 * Keeps the best score per challenge in a map and mirrors it in a JSON file. Awake() settles the
 * path and loads the table; after that the lookups work on the map alone. Submit() decides whether
 * a result is an improvement and passes it to AddScore(), which changes the map first and then has
 * Write() save the whole table.
 */
#include "game/challenge/ChallengeScores.h"

#include <cstdio>
#include <fmt/format.h>
#include <fstream>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/resources/JsonReader.h"

namespace com::quennerbolt::morvantis {

using nlohmann::json;

std::string ChallengeScore::ToString() const {
  return fmt::format("ID: {}, Score: {}", challengeId, highScore);
}

void ChallengeScores::Awake() {
  if (path.empty()) path = engine::Platform::DataPath() + "/" + FileName;
  scores = Read(path);
}

// A missing file gives an empty table with no log entry. One bad entry rejects the whole document,
// because the JsonError leaves the loop and the entries read so far are dropped.
std::map<int32_t, ChallengeScore> ChallengeScores::Read(const std::string& file) {
  std::map<int32_t, ChallengeScore> out;
  std::ifstream in(file);
  if (!in) return out;
  std::stringstream text;
  text << in.rdbuf();
  // Closed before the parsing, since the handler below may rename the file and some systems refuse
  // that while it is open.
  in.close();
  try {
    const engine::JsonReader r(FileName);
    const engine::JsonReader::Json doc = r.Parse(text.str());
    const auto& list = r.Array(doc, "scores", "", 0, 100000);
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string p = engine::JsonReader::At("scores", i);
      r.ObjectAt(list[i], p);
      ChallengeScore s{r.Int(list[i], "challengeId", p, 1, 1000000),
                       r.Int(list[i], "highScore", p, 0, std::numeric_limits<int32_t>::max())};
      out[s.challengeId] = s;
    }
  } catch (const engine::JsonError& e) {
    // The next best score would write over the file: keep the damaged one for inspection.
    std::string aside = file + ".damaged";
    // Takes the first free name, so earlier damaged files survive: .damaged, then .damaged-2, then
    // .damaged-3.
    for (int n = 2; std::filesystem::exists(aside); ++n)
      aside = file + ".damaged-" + std::to_string(n);
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    engine::Log::Error(std::string(e.what()) + "; the best scores start empty" +
                       (ec ? std::string() : " and the file was moved to " + aside));
    return {};
  }
  return out;
}

std::optional<ChallengeScore> ChallengeScores::GetScore(int32_t id) const {
  auto it = scores.find(id);
  if (it == scores.end()) return std::nullopt;
  return it->second;
}

int32_t ChallengeScores::Best(int32_t id) const {
  auto s = GetScore(id);
  return s ? s->highScore : 0;
}

void ChallengeScores::AddScore(const ChallengeScore& score) {
  scores[score.challengeId] = score;
  if (!Write()) engine::Log::Error("Failed to write scores");
}

bool ChallengeScores::Submit(int32_t id, int32_t points) {
  // With 120 stored, 120 is refused and 121 is stored; with nothing stored, 0 is refused and 1 is
  // stored. True means the map has changed, even if writing the file failed.
  auto stored = GetScore(id);
  // No points are no score: nothing is stored for a run that scored nothing.
  if (stored ? stored->highScore >= points : points <= 0) return false;
  AddScore({id, points});
  return true;
}

// Written to a side file and renamed over the old one, so a failed write never leaves half a
// table behind.
bool ChallengeScores::Write() const {
  json list = json::array();
  for (const auto& [id, s] : scores)
    list.push_back({{"challengeId", s.challengeId}, {"highScore", s.highScore}});
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    if (!out) return false;
    out << json{{"scores", list}}.dump(1) << '\n';
    // Output is buffered, so a full disk may show only after the flush; the check has to follow
    // it. The end of the block then closes the file before the rename.
    out.flush();
    if (!out) {
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace com::quennerbolt::morvantis
