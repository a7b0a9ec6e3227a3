#include "game/challenge/ChallengeDescription.h"

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/resources/Resources.h"

namespace com::quennerbolt::morvantis {

using nlohmann::json;

const char* ToString(ChallengeDescription::Difficulty difficulty) {
  switch (difficulty) {
    case ChallengeDescription::Difficulty::Basic:
      return "Basic";
    case ChallengeDescription::Difficulty::Intermidiate:
      return "Intermidiate";
    case ChallengeDescription::Difficulty::Advanced:
      return "Advanced";
    case ChallengeDescription::Difficulty::Master:
      return "Master";
  }
  return "?";
}

namespace {

class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}

  [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
    throw ChallengeFileError(file_ + ": " + field + ": " + problem);
  }
  const json& Member(const json& o, const std::string& key, const std::string& path) const {
    if (!o.is_object()) Fail(path, "must be an object");
    auto it = o.find(key);
    if (it == o.end()) Fail(path + "." + key, "is missing");
    return *it;
  }
  double Number(const json& o, const std::string& key, const std::string& path, double lo,
                double hi) const {
    const json& v = Member(o, key, path);
    if (!v.is_number()) Fail(path + "." + key, "must be a number");
    double d = v.get<double>();
    if (d < lo || d > hi)
      Fail(path + "." + key, "must be from " + std::to_string(lo) + " to " + std::to_string(hi));
    return d;
  }
  int32_t Int(const json& o, const std::string& key, const std::string& path, double lo,
              double hi) const {
    const json& v = Member(o, key, path);
    if (!v.is_number_integer()) Fail(path + "." + key, "must be a whole number");
    return static_cast<int32_t>(Number(o, key, path, lo, hi));
  }
  std::string Text(const json& o, const std::string& key, const std::string& path) const {
    const json& v = Member(o, key, path);
    if (!v.is_string() || v.get<std::string>().empty())
      Fail(path + "." + key, "must be a text that is not empty");
    return v.get<std::string>();
  }

 private:
  std::string file_;
};

ChallengeDescription::Difficulty DifficultyOf(const Reader& r, const std::string& name,
                                              const std::string& path) {
  using D = ChallengeDescription::Difficulty;
  for (D d : {D::Basic, D::Intermidiate, D::Advanced, D::Master})
    if (name == ToString(d)) return d;
  r.Fail(path, "must be Basic, Intermidiate, Advanced or Master");
}

std::map<std::string, std::shared_ptr<const GridMap>> ReadMaps(const Reader& r, const json& doc) {
  std::map<std::string, std::shared_ptr<const GridMap>> maps;
  const json& list = r.Member(doc, "maps", "(document)");
  if (!list.is_object() || list.empty()) r.Fail("maps", "must be an object with at least one map");
  for (const auto& [name, positions] : list.items()) {
    std::string path = "maps." + name;
    if (!positions.is_array() || positions.empty())
      r.Fail(path, "must be a list of at least one position");
    auto map = std::make_shared<GridMap>();
    map->name = name;
    for (size_t i = 0; i < positions.size(); ++i) {
      const json& p = positions[i];
      if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() ||
          !p[2].is_number())
        r.Fail(path + "[" + std::to_string(i) + "]", "must be three numbers [x, y, z]");
      map->positions.push_back({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
    }
    maps[name] = std::move(map);
  }
  return maps;
}

ChallengeDescription ReadChallenge(
    const Reader& r, const json& c, const std::string& path,
    const std::map<std::string, std::shared_ptr<const GridMap>>& maps) {
  ChallengeDescription d;
  d.id = r.Int(c, "id", path, 1, 1e6);
  d.level = r.Int(c, "level", path, 1, 1e6);
  d.challengeName = r.Text(c, "challengeName", path);
  d.descriptionKey = r.Text(c, "description", path);
  d.difficulty = DifficultyOf(r, r.Text(c, "difficulty", path), path + ".difficulty");
  d.basePoints = r.Int(c, "basePoints", path, 0, 1e6);
  d.bonusPoints = r.Int(c, "bonusPoints", path, 0, 1e6);
  const json& m = r.Member(c, "multiplier", path);
  d.multiplier = utils::IntInterval(r.Int(m, "min", path + ".multiplier", 0, 1000),
                                    r.Int(m, "max", path + ".multiplier", 1, 1000));
  d.multiplierExpiration = static_cast<float>(r.Number(c, "multiplierExpiration", path, 0.1, 600));
  d.maxTime = static_cast<float>(r.Number(c, "maxTime", path, 1, 3600));
  d.onScoreBonusTime = static_cast<float>(r.Number(c, "onScoreBonusTime", path, 0, 600));
  d.onScoreTimeFactor = static_cast<float>(r.Number(c, "onScoreTimeFactor", path, 0, 1));
  d.spawnTime = static_cast<float>(r.Number(c, "spawnTime", path, 0, 600));
  d.minSpawnTime = static_cast<float>(r.Number(c, "minSpawnTime", path, 0, 600));
  d.spawnIncrement = static_cast<float>(r.Number(c, "spawnIncrement", path, 0, 10));
  d.coinId = r.Int(c, "coinId", path, -1, 1e6);
  d.seed = r.Int(c, "seed", path, -2147483648.0, 2147483647.0);
  std::string map = r.Text(c, "map", path);
  auto it = maps.find(map);
  if (it == maps.end()) r.Fail(path + ".map", "names no map of the file: " + map);
  d.map = it->second;
  return d;
}

}  // namespace

ChallengeList ChallengeList::Parse(const std::string& text, const std::string& file) {
  Reader r(file);
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    r.Fail("(document)", std::string("not valid JSON (") + e.what() + ")");
  }
  auto maps = ReadMaps(r, doc);
  const json& list = r.Member(doc, "challenges", "(document)");
  if (!list.is_array() || list.empty()) r.Fail("challenges", "must be a list of challenges");
  ChallengeList out;
  std::set<int32_t> ids;
  for (size_t i = 0; i < list.size(); ++i) {
    std::string path = "challenges[" + std::to_string(i) + "]";
    ChallengeDescription d = ReadChallenge(r, list[i], path, maps);
    if (!ids.insert(d.id).second) r.Fail(path + ".id", "is used twice: " + std::to_string(d.id));
    out.challenges.push_back(std::move(d));
  }
  return out;
}

ChallengeList ChallengeList::LoadAuthored() {
  const std::string name = "challenges/challenges";
  auto text = engine::Resources::Load(name);
  if (!text) throw ChallengeFileError("challenges/challenges.json: (document): is missing");
  return Parse(*text, "challenges/challenges.json");
}

const ChallengeDescription* ChallengeList::Find(int32_t id) const {
  for (const auto& c : challenges)
    if (c.id == id) return &c;
  return nullptr;
}

const ChallengeDescription* ChallengeList::Next(int32_t id) const {
  for (size_t i = 0; i + 1 < challenges.size(); ++i)
    if (challenges[i].id == id) return &challenges[i + 1];
  return nullptr;
}

}  // namespace com::quennerbolt::morvantis
