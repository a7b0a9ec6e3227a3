/*
 * Reads the catalogue's JSON files into one object, checks them against each other and holds the
 * current catalogue for the whole program. LoadFiles parses the files, fills the lookup lists from
 * the parsed items and then runs the checks that span files; a problem throws, so a caller gets a
 * complete catalogue or none. LoadForStartUp adds the text and camera checks before it makes the
 * result current. The remaining methods find items by pointer or pick one by setting or at random.
 */
#include "game/board/Catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "engine/core/Random.h"
#include "engine/physics/Layers.h"
#include "engine/prefs/Prefs.h"
#include "engine/resources/JsonReader.h"
#include "engine/resources/Resources.h"
#include "game/locale/LocaleManager.h"
#include "game/match/CameraTemplate.h"
#include "game/match/Setting.h"

namespace com::quennerbolt::morvantis {

namespace {

// A static inside a function is created on first use, even when that happens during another file's
// static initialisation, and its creation is thread-safe.
std::mutex& CurrentMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<const Catalogue>& CurrentRef() {
  static std::shared_ptr<const Catalogue> c;
  return c;
}

}  // namespace

const char* ToString(NailFormationType type) {
  switch (type) {
    case NailFormationType::Sparse:
      return "Sparse";
    case NailFormationType::Tight:
      return "Tight";
    case NailFormationType::Packed:
      return "Packed";
    case NailFormationType::Custom:
      return "Custom";
  }
  // Reached only by a value outside the enumeration, which is shown as Sparse.
  return "Sparse";
}

std::string DisplayKey(NailFormationType type) {
  std::string name = ToString(type);
  // The cast matters because tolower is undefined for negative char values. Tight gives
  // "qrx-formation-tight".
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "qrx-formation-" + name;
}

// Compares addresses, not contents: an equal item from another catalogue gives -1.
int FieldTemplateList::IndexOf(const BoardItem* board) const {
  for (size_t i = 0; i < templates.size(); ++i)
    if (templates[i].get() == board) return static_cast<int>(i);
  return -1;
}

// ---- coins ----
}  // namespace com::quennerbolt::morvantis

void CoinDescriptionList::OnLoaded() {
  minWeight = maxWeight = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    float w = list[i]->weight;
    // The first item sets both limits; compared with the starting 0, a list of positive weights
    // would keep a minimum of 0. An empty list leaves both at 0.
    if (i == 0 || w < minWeight) minWeight = w;
    if (i == 0 || w > maxWeight) maxWeight = w;
  }
}

int CoinDescriptionList::IndexOf(const CoinDescription* d) const {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == d) return static_cast<int>(i);
  return -1;
}

// Maps a weight's place in the list's range onto referenceWeight plus or minus the variance. With
// weights from 4 to 8, reference 5 and variance 0.5, a weight of 7 gives t 0.75 and m 5 + (1 *
// 0.75 - 0.5) = 5.25.
float CoinDescriptionList::BalancedWeight(float w) const {
  // Volatile makes each step round to a stored float. Extra precision could otherwise leave a tiny
  // excess that the ceil below turns into a whole hundredth.
  volatile float t = (w - minWeight) / (maxWeight - minWeight);
  float c = t;
  // A weight outside the list's range is treated as the lightest or heaviest.
  if (c < 0) c = 0;
  if (c > 1) c = 1;
  volatile float m = referenceWeight + ((referenceWeightVariance + referenceWeightVariance) * c -
                                        referenceWeightVariance);
  volatile float scaled = m * 100.0f;
  // Rounds up to hundredths: 5.251 becomes 5.26.
  return std::ceil(static_cast<float>(scaled)) / 100.0f;
}

namespace com::quennerbolt::morvantis {

// ---- lists ----
namespace ui {
int PinList::IndexOf(const NailModel* pin) const {
  for (size_t i = 0; i < pins.size(); ++i)
    if (pins[i].get() == pin) return static_cast<int>(i);
  return -1;
}
NailModelPtr PinList::Random() const {
  if (pins.empty()) return nullptr;
  // The upper bound has to be exclusive, since size() itself is no valid index.
  return pins[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(pins.size())))];
}
NailModelPtr PinList::Current() const {
  int i = Setting::GetIndex(Setting::PinType, Length());
  // An index outside the list gives a random pin, so repeated calls may return different ones; an
  // empty list gives null.
  if (i < 0 || i >= static_cast<int>(pins.size())) return Random();
  return pins[static_cast<size_t>(i)];
}
int PinList::PinIndex() { return Setting::Get(Setting::PinType); }
}  // namespace ui

int NailFormationList::FormationIndex() { return Setting::Get(Setting::Formation); }
void NailFormationList::SetFormationIndex(int index) { Setting::Set(Setting::Formation, index); }
int NailFormationList::IndexOf(const FormationTemplate* f) const {
  for (size_t i = 0; i < formations.size(); ++i)
    if (formations[i].get() == f) return static_cast<int>(i);
  return -1;
}
FormationPtr NailFormationList::Random() const {
  if (formations.empty()) return nullptr;
  return formations[static_cast<size_t>(
      engine::Random::Range(0, static_cast<int>(formations.size())))];
}
FormationPtr NailFormationList::Current() const {
  int i = Setting::GetIndex(Setting::Formation, static_cast<int>(formations.size()));
  // Works as for the pins: an index out of range picks at random, and null comes back only when
  // there are no formations.
  if (i < 0 || i >= static_cast<int>(formations.size())) return Random();
  return formations[static_cast<size_t>(i)];
}

// ---- the catalogue ----
namespace {
// Handed to JsonReader as its error function, so that a failed check there ends in a
// CatalogueError.
[[noreturn]] void RaiseCatalogueError(const std::string& message) { throw CatalogueError(message); }

std::string ReadFile(const std::string& folder, const std::string& name, std::string& shown) {
  // Set before reading, so even a missing file is named in the message. The name is the same for
  // both sources, whichever folder is used.
  shown = "catalogue/" + name + ".json";
  if (folder.empty()) {
    auto text = engine::Resources::Load("catalogue/" + name);
    if (!text) throw CatalogueError(shown + ": (file): cannot be read");
    return *text;
  }
  std::string path = folder + "/" + name + ".json";
  // Binary mode keeps the bytes as they are, without newline translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CatalogueError(shown + ": (file): cannot be read");
  std::ostringstream o;
  o << in.rdbuf();
  return o.str();
}

// The checks that need two files: every part's layer and tag, every nail's tag, are defined.
void CheckNames(const Catalogue& c) {
  // These layers count as defined even when the physics file does not list them; the same goes for
  // the Untagged tag below.
  std::set<std::string> layerNames{"Default", "TransparentFX", "Ignore Raycast", "Water", "UI"};
  for (auto& [n, i] : c.physics.layers) layerNames.insert(n);
  std::set<std::string> tags(c.physics.tags.begin(), c.physics.tags.end());
  tags.insert("Untagged");
  engine::JsonReader board("catalogue/board.json", &RaiseCatalogueError);
  for (size_t i = 0; i < c.layout.parts.size(); ++i) {
    auto& part = c.layout.parts[i];
    if (!layerNames.count(part.layer))
      board.Fail(board.At("parts", i) + ".layer", "unknown layer \"" + part.layer + "\"");
    if (!tags.count(part.tag))
      board.Fail(board.At("parts", i) + ".tag", "unknown tag \"" + part.tag + "\"");
  }
  engine::JsonReader nails("catalogue/nails.json", &RaiseCatalogueError);
  for (size_t i = 0; i < c.nailItems.size(); ++i)
    if (!tags.count(c.nailItems[i]->preset->tag))
      nails.Fail(nails.At("nails", i) + ".preset.tag",
                 "unknown tag \"" + c.nailItems[i]->preset->tag + "\"");
}

// No straight shot from the centre spot reaches a goal: a coin of the list's default size sent
// from there along any line into either mouth meets a nail first (the defence and the keeper cover
// the goal). Otherwise the side that concedes scores again with its kick-off, and matches end in
// twenty goals. The lines run to the coin's centre across the mouth between the posts' inner faces.
std::string Decimal(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

void CheckKickOffShots(const Catalogue& c) {
  // Converts the diameter to board units and halves it to a radius: 24 mm at 10 mm per unit gives
  // 1.2.
  const float coin = c.coins->defaultDiameter / c.layout.millimetresPerUnit * 0.5f;
  float shaft = 1e9f;
  // Takes the thinnest shaft of all pins: a formation that blocks with it also blocks with any
  // thicker one.
  for (const auto& pin : c.pins.pins) shaft = std::min(shaft, pin->shaftRadius);
  const engine::Vector3 from = c.layout.centreSpot;
  engine::JsonReader formations("catalogue/formations.json", &RaiseCatalogueError);
  for (size_t f = 0; f < c.formations.formations.size(); ++f) {
    const auto& nails = c.formations.formations[f]->nails;
    for (const auto& goal : c.layout.parts) {
      if (goal.role != PartRole::Goal) continue;
      // The sign of the goal's z picks the end of the board, and the line lies half the playing
      // length from the middle.
      const float line =
          goal.center.z > 0 ? c.layout.playingLength * 0.5f : -c.layout.playingLength * 0.5f;
      // The coin's centre must stay one radius inside each post: a mouth 6 wide and a radius of
      // 1.2 leave 1.8 to either side.
      const float half = goal.size.x * 0.5f - coin;
      const int steps = 64;
      // Both ends are included, so 65 evenly spaced lines are tried; i = 32 aims at the middle of
      // the mouth.
      for (int i = 0; i <= steps; ++i) {
        const float x = goal.center.x - half + 2 * half * static_cast<float>(i) / steps;
        const glm::vec2 a(from.x, from.z), d = glm::vec2(x, line) - a;
        bool blocked = false;
        for (const auto& n : nails) {
          const glm::vec2 p(n.position.x, n.position.z);
          // Finds the point of the shot nearest to the nail, clamped to its two ends. With a at
          // (0, 0), d (0, 10) and a nail at (1, 4), t is 40 / 100 = 0.4 and the nearest point (0,
          // 4) is 1 away.
          const float t = std::clamp(glm::dot(p - a, d) / glm::dot(d, d), 0.0f, 1.0f);
          // The coin meets the nail when that distance is below the two radii together; an exact
          // touch still counts as passing.
          if (glm::distance(p, a + t * d) < coin + shaft) blocked = true;
        }
        if (!blocked)
          formations.Fail(formations.At("formations", f) + ".nails",
                          "leaves a straight shot from the centre spot into the goal at z " +
                              Decimal(line) + " (a coin of the default size passes at x " +
                              Decimal(x) + ")");
      }
    }
  }
}

std::shared_ptr<Catalogue> LoadFiles(const std::string& folder) {
  auto c = std::make_shared<Catalogue>();
  std::string shown;
  std::string text = ReadFile(folder, "physics", shown);
  c->physics = ParsePhysics(text, shown);
  text = ReadFile(folder, "board", shown);
  c->layout = ParseBoardLayout(text, shown);
  text = ReadFile(folder, "boards", shown);
  c->boardItems = ParseBoards(text, shown);
  // The list shares its pointers with boardItems, so IndexOf finds an item taken from either. Pins
  // and formations are filled the same way.
  for (auto& b : c->boardItems) c->boards.templates.push_back(b);
  text = ReadFile(folder, "coins", shown);
  c->coins = ParseCoins(text, shown, &c->coinItems);
  text = ReadFile(folder, "nails", shown);
  c->nailItems = ParseNails(text, shown);
  for (auto& n : c->nailItems) c->pins.pins.push_back(n->preset);
  text = ReadFile(folder, "formations", shown);
  c->formationItems = ParseFormations(text, shown);
  for (auto& f : c->formationItems) c->formations.formations.push_back(f->formation);
  text = ReadFile(folder, "colors", shown);
  c->colors = ParseColors(text, shown);
  // The checks come last because they compare several files: names need physics, board and nails,
  // and the shots need board, coins, nails and formations.
  CheckNames(*c);
  CheckKickOffShots(*c);
  return c;
}
}  // namespace

std::shared_ptr<const Catalogue> Catalogue::Load(const std::string& folder) {
  // For a folder given by the caller, errors pass through unchanged.
  if (!folder.empty()) return LoadFiles(folder);
  // From the assets: the message names the folder in use, which may not be the one expected.
  try {
    return LoadFiles(folder);
  } catch (const CatalogueError& e) {
    throw CatalogueError(std::string(e.what()) + " (assets folder " + engine::Resources::Root() +
                         ")");
  }
}

void Catalogue::CheckTexts(const LocaleSet& texts) const {
  auto check = [&](const std::string& file, const std::string& list, size_t i,
                   const std::string& id) {
    auto entry = texts.data.find(id);
    // An id without an entry fails at the first language; an entry must have a text in each
    // language of the set.
    for (const std::string& lang : texts.Languages())
      if (entry == texts.data.end() || !entry->second.Locale(lang))
        throw CatalogueError(file + ": " + list + "[" + std::to_string(i) + "].id: \"" + id +
                             "\" has no \"" + lang + "\" text in localization.json");
  };
  for (size_t i = 0; i < boardItems.size(); ++i)
    check("catalogue/boards.json", "boards", i, boardItems[i]->id);
  for (size_t i = 0; i < coinItems.size(); ++i)
    check("catalogue/coins.json", "list", i, coinItems[i]->id);
  for (size_t i = 0; i < nailItems.size(); ++i)
    check("catalogue/nails.json", "nails", i, nailItems[i]->id);
  for (size_t i = 0; i < formationItems.size(); ++i)
    check("catalogue/formations.json", "formations", i, formationItems[i]->id);
}

std::shared_ptr<const Catalogue> Catalogue::LoadForStartUp() {
  // Stays outside the try block because Load already adds the assets folder to its message;
  // inside, the folder could appear twice.
  auto c = Load();
  try {
    c->CheckTexts(LocaleSet::LoadRequired());
    CameraTemplate::LoadAuthored();
  } catch (const std::runtime_error& e) {
    throw CatalogueError(std::string(e.what()) + " (assets folder " + engine::Resources::Root() +
                         ")");
  }
  // Reached only after every check has passed, so a failed start leaves the earlier current
  // catalogue in place.
  SetCurrent(c);
  c->Apply();
  return c;
}

// Returns a copy of the pointer, so a caller's catalogue stays alive after SetCurrent replaces it.
// It is null until the first SetCurrent.
std::shared_ptr<const Catalogue> Catalogue::Current() {
  std::lock_guard lock(CurrentMutex());
  return CurrentRef();
}
void Catalogue::SetCurrent(std::shared_ptr<const Catalogue> c) {
  std::lock_guard lock(CurrentMutex());
  CurrentRef() = std::move(c);
}

}  // namespace com::quennerbolt::morvantis
