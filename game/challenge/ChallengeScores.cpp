#include "game/challenge/ChallengeScores.h"

#include <cstdio>
#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace com::quennerbolt::morvantis {

using nlohmann::json;

std::string ChallengeScore::ToString() const {
  return fmt::format("ID: {}, Score: {}", challengeId, highScore);
}

void ChallengeScores::Awake() {
  if (path.empty()) path = engine::Platform::DataPath() + "/" + FileName;
  scores = Read(path);
}

std::map<int32_t, ChallengeScore> ChallengeScores::Read(const std::string& file) {
  std::map<int32_t, ChallengeScore> out;
  std::ifstream in(file);
  if (!in) return out;
  std::stringstream text;
  text << in.rdbuf();
  try {
    json doc = json::parse(text.str());
    for (const auto& entry : doc.at("scores")) {
      ChallengeScore s{entry.at("challengeId").get<int32_t>(),
                       entry.at("highScore").get<int32_t>()};
      out[s.challengeId] = s;
    }
  } catch (const json::exception&) {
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
