/*
 * Turns the text of a challenges document into a ChallengeList. Parse reads the grid maps first,
 * then the challenges, because each challenge names its map and is given a shared pointer to the
 * one already read. Reading stops at the first bad field: the reader reports it through
 * RaiseChallengeFileError, so a caller gets a whole list or an exception. LoadAuthored feeds Parse
 * from the assets, and Find and Next search the finished list in file order.
 */
#include "game/challenge/ChallengeDescription.h"

#include <map>
#include <limits>
#include <set>

#include "engine/resources/JsonReader.h"
#include "engine/resources/Resources.h"

namespace com::quennerbolt::morvantis {

// These spellings are also the file format: DifficultyOf compares the document's text with them.
// Changing one, "Intermidiate" included, makes documents that use the old spelling fail to load.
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

using json = engine::JsonReader::Json;

[[noreturn]] void RaiseChallengeFileError(const std::string& message) {
  throw ChallengeFileError(message);
}

// The challenge file on the shared validating reader ("FILE: FIELD: PROBLEM").
class Reader : public engine::JsonReader {
 public:
  explicit Reader(const std::string& file) : engine::JsonReader(file, &RaiseChallengeFileError) {}
};

ChallengeDescription::Difficulty DifficultyOf(const Reader& r, const std::string& name,
                                              const std::string& path) {
  using D = ChallengeDescription::Difficulty;
  for (D d : {D::Basic, D::Intermidiate, D::Advanced, D::Master})
    if (name == ToString(d)) return d;
  // Fail has to leave by an exception, since no difficulty is left to return here.
  r.Fail(path, "must be Basic, Intermidiate, Advanced or Master");
}

// Reads the "maps" object, whose keys become the map names. The grids are handed out as pointers
// to const, so challenges that share one cannot change it for each other.
std::map<std::string, std::shared_ptr<const GridMap>> ReadMaps(const Reader& r, const json& doc) {
  std::map<std::string, std::shared_ptr<const GridMap>> maps;
  const json& list = r.Object(doc, "maps", "");
  if (list.empty()) r.Fail("maps", "must be an object with at least one map");
  for (const auto& [name, positions] : list.items()) {
    std::string path = "maps." + name;
    r.ArrayAt(positions, path, 1, 1024);
    auto map = std::make_shared<GridMap>();
    map->name = name;
    // World units: the board is 9 × 14.
    for (size_t i = 0; i < positions.size(); ++i)
      map->positions.push_back(r.Vec3At(positions[i], Reader::At(path, i), -100, 100));
    maps[name] = std::move(map);
  }
  return maps;
}

// Reads one challenge. `path` is its place in the document and prefixes the field names in errors;
// `maps` must already hold the maps of the same document.
ChallengeDescription ReadChallenge(
    const Reader& r, const json& c, const std::string& path,
    const std::map<std::string, std::shared_ptr<const GridMap>>& maps) {
  ChallengeDescription d;
  d.id = r.Int(c, "id", path, 1, 1000000);
  d.level = r.Int(c, "level", path, 1, 1000000);
  d.challengeName = r.Text(c, "challengeName", path);
  d.descriptionKey = r.Text(c, "description", path);
  d.difficulty = DifficultyOf(r, r.Text(c, "difficulty", path), path + ".difficulty");
  d.basePoints = r.Int(c, "basePoints", path, 0, 1000000);
  d.bonusPoints = r.Int(c, "bonusPoints", path, 0, 1000000);
  r.ObjectAt(c, path);
  const json& m = r.Object(c, "multiplier", path);
  d.multiplier = utils::IntInterval(r.Int(m, "min", path + ".multiplier", 0, 1000),
                                    r.Int(m, "max", path + ".multiplier", 1, 1000));
  d.multiplierExpiration = r.Float(c, "multiplierExpiration", path, 0.1, 600);
  d.maxTime = r.Float(c, "maxTime", path, 1, 3600);
  d.onScoreBonusTime = r.Float(c, "onScoreBonusTime", path, 0, 600);
  // The limit of 1 means the factor can keep or shrink the time bonus but not raise it.
  // spawnIncrement may go up to 10, so it can also lengthen an interval.
  d.onScoreTimeFactor = r.Float(c, "onScoreTimeFactor", path, 0, 1);
  d.spawnTime = r.Float(c, "spawnTime", path, 0, 600);
  d.minSpawnTime = r.Float(c, "minSpawnTime", path, 0, 600);
  d.spawnIncrement = r.Float(c, "spawnIncrement", path, 0, 10);
  d.coinId = r.Int(c, "coinId", path, -1, 1000000);
  d.seed = r.Int(c, "seed", path, std::numeric_limits<int32_t>::min(),
                 std::numeric_limits<int32_t>::max());
  std::string map = r.Text(c, "map", path);
  auto it = maps.find(map);
  // This test has to come before the iterator is used, as an unknown name leaves it at end().
  if (it == maps.end()) r.Fail(path + ".map", "names no map of the file: " + map);
  // The pointer is shared, not the grid copied, so the grid outlives the local table of maps.
  d.map = it->second;
  return d;
}

}  // namespace

ChallengeList ChallengeList::Parse(const std::string& text, const std::string& file) {
  Reader r(file);
  const json doc = r.Parse(text);
  auto maps = ReadMaps(r, doc);
  const json& list = r.Array(doc, "challenges", "", 1, 256);
  ChallengeList out;
  std::set<int32_t> ids;
  for (size_t i = 0; i < list.size(); ++i) {
    std::string path = Reader::At("challenges", i);
    ChallengeDescription d = ReadChallenge(r, list[i], path, maps);
    // insert gives false in `second` when the id is already in the set. Ids must be unique because
    // Find and Next stop at the first match.
    if (!ids.insert(d.id).second) r.Fail(path + ".id", "is used twice: " + std::to_string(d.id));
    out.challenges.push_back(std::move(d));
  }
  return out;
}

ChallengeList ChallengeList::LoadAuthored() {
  const std::string name = "challenges/challenges";
  auto text = engine::Resources::Load(name);
  // A missing file is reported in the same three-part form as a bad field, with "(file)" in the
  // field's place.
  if (!text)
    throw ChallengeFileError("challenges/challenges.json: (file): is missing (assets folder " +
                             engine::Resources::Root() + ")");
  return Parse(*text, "challenges/challenges.json");
}

// The pointer leads into the vector, so it holds only while the list lives and `challenges` is not
// changed.
const ChallengeDescription* ChallengeList::Find(int32_t id) const {
  for (const auto& c : challenges)
    if (c.id == id) return &c;
  return nullptr;
}

// The loop stops one short of the end, so the last challenge has no successor. With ids 3, 7, 9,
// Next(7) gives 9, while Next(9) and an unknown id give none. Writing i + 1 on the left also keeps
// an empty list from wrapping size() - 1 round.
const ChallengeDescription* ChallengeList::Next(int32_t id) const {
  for (size_t i = 0; i + 1 < challenges.size(); ++i)
    if (challenges[i].id == id) return &challenges[i + 1];
  return nullptr;
}

}  // namespace com::quennerbolt::morvantis
