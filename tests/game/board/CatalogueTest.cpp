/*
 * Checks the game's catalogue from three sides: that the shipped files hold complete, usable
 * content, that damaged files are refused with an exact message, and that lists pick the stored or
 * a random entry. The damage tests take the shipped JSON, change one thing and load the result, so
 * they depend on the order and the values of entries in those files. The colour helpers at the top
 * turn a colour into Lab, optionally through a colour blindness matrix, so that distances can be
 * measured as seen. Tests that need layers, tags, prefabs or player colours call LoadAndApply; the
 * others use Load or a single parser.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/physics/Layers.h"
#include "engine/resources/Resources.h"
#include "game/board/Catalogue.h"
#include "game/board/CoinController.h"
#include "game/board/Environment.h"
#include "game/locale/LocaleManager.h"
#include "support/World.h"

using namespace com::quennerbolt::morvantis;
using nlohmann::json;

namespace {

// The name goes without its extension and must exist, as the result is dereferenced at once.
std::string Asset(const std::string& name) { return *engine::Resources::Load("catalogue/" + name); }

// Colour vision deficiency simulation (Machado et al. 2009, full severity) on linear RGB, and
// the CIE76 difference of two colours in Lab.
struct Lab {
  float L, a, b;
};
// Undoes the sRGB curve, since the matrices and the Lab conversion need linear light: 0.5 becomes
// about 0.214. Near black the curve is a straight line.
float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
Lab ToLab(float r, float g, float b) {
  // A simulated colour can leave the range 0 to 1: pure green through the first protan row gives
  // 1.052583, which is cut to 1.
  auto clamp = [](float v) { return std::min(1.0f, std::max(0.0f, v)); };
  r = clamp(r), g = clamp(g), b = clamp(b);
  float X = 0.4124f * r + 0.3576f * g + 0.1805f * b, Y = 0.2126f * r + 0.7152f * g + 0.0722f * b,
        Z = 0.0193f * r + 0.1192f * g + 0.9505f * b;
  // The cube root is replaced by a straight line near zero, where its slope would grow without
  // bound.
  auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
  // X and Z are divided by those of the white point, and Y needs no division because its white is
  // 1. White thus gives about 1 for all three, hence L 100 with a and b near 0.
  float fx = f(X / 0.95047f), fy = f(Y), fz = f(Z / 1.08883f);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}
// A null matrix means normal vision. The matrix is applied after Linear and before ToLab, because
// it is made for linear RGB and would give wrong colours on the stored values.
Lab Seen(const engine::Color& c, const float (*m)[3]) {
  float l[3] = {Linear(c.r), Linear(c.g), Linear(c.b)};
  if (!m) return ToLab(l[0], l[1], l[2]);
  float o[3];
  for (int i = 0; i < 3; ++i) o[i] = m[i][0] * l[0] + m[i][1] * l[1] + m[i][2] * l[2];
  return ToLab(o[0], o[1], o[2]);
}
// Plain distance in Lab: 0 for equal colours, about 100 between black and white.
float Difference(Lab x, Lab y) {
  return std::sqrt((x.L - y.L) * (x.L - y.L) + (x.a - y.a) * (x.a - y.a) +
                   (x.b - y.b) * (x.b - y.b));
}
// The rows of both matrices add up to 1 within rounding, so greys come through unchanged and just
// the hues shift.
const float kProtan[3][3] = {{0.152286f, 1.052583f, -0.204868f},
                             {0.114503f, 0.786281f, 0.099216f},
                             {-0.003882f, -0.048116f, 1.051998f}};
const float kDeutan[3][3] = {{0.367322f, 0.860646f, -0.227968f},
                             {0.280085f, 0.672501f, 0.047413f},
                             {-0.011820f, 0.042940f, 0.968881f}};

}  // namespace

TEST(Catalogue, AuthoredContentIsCompleteAndReal) {
  testing_support::World world;
  auto c = Catalogue::LoadAndApply();
  std::set<std::string> types;
  for (auto& b : c->boards.templates) {
    types.insert(b->boardType);
    EXPECT_TRUE(b->fieldMaterial && b->sticksMaterial && b->sticksA && b->sticksB) << b->id;
  }
  // Comparing whole sets demands that all four types occur and that no other does.
  EXPECT_EQ(types, (std::set<std::string>{"wood", "plastic", "painted", "laminate"}));
  std::set<NailFormationType> kinds;
  for (auto& f : c->formations.formations) {
    kinds.insert(f->formationType);
    EXPECT_EQ(f->nails.size(), 22u) << f->id;
    // A multiset keeps duplicates, so a formation with keepers 0, 0 and 1 fails here where a plain
    // set would hide the extra one.
    std::multiset<int> keepers;
    for (auto& n : f->nails)
      if (n.keeperSide >= 0) keepers.insert(n.keeperSide);
    EXPECT_EQ(keepers, (std::multiset<int>{0, 1})) << f->id;
    EXPECT_FALSE(f->penaltyPositions.empty()) << f->id;
  }
  EXPECT_EQ(kinds.size(), 4u);
  EXPECT_EQ(DisplayKey(NailFormationType::Tight), "qrx-formation-tight");
  ASSERT_GE(c->pins.Length(), 3);
  int plastic = 0;
  for (auto& item : c->nailItems) {
    // The comparison binds tighter than +=, so this adds 1 for a plastic pin and 0 otherwise.
    plastic += item->preset->tag == "Plastic";
    ASSERT_NE(item->demostration, nullptr);
    EXPECT_EQ(item->preset->demostration, item->demostration);
    // The demonstration model is for show: it has no collider and must be built from fewer
    // segments than the preset.
    EXPECT_FALSE(item->demostration->collider);
    EXPECT_LT(item->demostration->segments, item->preset->segments);
  }
  EXPECT_GE(plastic, 1);
  ASSERT_GE(c->coins->list.size(), 8u);
  // The quarter is the list's construction size: 24.26 mm by 1.75 mm.
  bool quarter = false;
  for (auto& d : c->coins->list) {
    EXPECT_FALSE(d->country.empty() || d->currencyName.empty()) << d->text;
    EXPECT_GT(d->amount, 0) << d->text;
    // The floats are compared exactly on purpose: a coin in the list must carry the very same size
    // as the defaults, not one close to it.
    quarter |= d->diameter == c->coins->defaultDiameter && d->height == c->coins->defaultHeight;
  }
  EXPECT_TRUE(quarter);
  EXPECT_LT(c->coins->minWeight, c->coins->maxWeight);
  ASSERT_GE(c->colors->Length(), 8);
  // Compares pointers: applying the catalogue must install this very list as the player colours,
  // not a copy of it.
  EXPECT_EQ(ui::ColorTemplateList::PlayerColors(), c->colors);
  EXPECT_EQ(engine::LayerMask::NameToLayer("Nail"), 9);
  EXPECT_TRUE(engine::Tags::IsDefined("LateralWall"));
  EXPECT_TRUE(engine::Prefab::Has(c->formations[0]->Prefab()));
  EXPECT_TRUE(engine::Prefab::Has(c->pins[0]->demostration->Prefab()));
  // The board and the coin come as prefabs too.
  engine::GameObject* board = world.scene().Instantiate("Environment");
  EXPECT_NE(board->GetComponent<Environment>(), nullptr);
  EXPECT_EQ(board->GetComponentsInChildren<Outside>().size(), 1u);
  engine::GameObject* coin = world.scene().Instantiate("Coin");
  EXPECT_EQ(coin->layer, engine::LayerMask::NameToLayer("Player"));
  EXPECT_NE(coin->GetComponent<CoinController>(), nullptr);
}

TEST(Catalogue, EveryPairOfPlayerColoursStaysApartForRedGreenColourBlindness) {
  // The second argument is the file name the parser puts into its error messages.
  auto colors = ParseColors(Asset("colors"), "catalogue/colors.json");
  for (int i = 0; i < colors->Length(); ++i)
    for (int j = i + 1; j < colors->Length(); ++j)
      for (auto* m : {static_cast<const float(*)[3]>(nullptr), kProtan, kDeutan}) {
        // j starts after i, so a pair is measured once per kind of vision: eight schemes make 28
        // pairs and 84 distances.
        float d = Difference(Seen((*colors)[i].imageColor, m), Seen((*colors)[j].imageColor, m));
        EXPECT_GE(d, 20.0f) << "schemes " << i << " and " << j
                            << (m == kProtan   ? " (protan)"
                                : m == kDeutan ? " (deutan)"
                                               : "");
      }
}

// A case damages one file and leaves the other six as shipped, so the message can have just one
// cause. The messages are compared in full, which makes their wording and the zero-based indices
// in them part of the contract.
TEST(Catalogue, BadFilesStopWithOneMessageNamingFileAndField) {
  struct Case {
    // Must be one of the seven names written in the loop below; with any other name nothing would
    // be damaged and the case would fail as accepted.
    std::string file;
    // Changes the parsed document in place.
    std::function<void(json&)> damage;
    std::string message;
  };
  // The oversized integers are picked so that cutting them to 32 bits would give an allowed value:
  // 4294967300 would become 4 substeps, 4294969296 the year 2000 and 4294967299 would become 3
  // segments. They are refused only if the range is checked before the number is narrowed.
  const std::vector<Case> cases{
      {"coins", [](json& j) { j["list"][2]["diameter"] = "wide"; },
       "catalogue/coins.json: list[2].diameter: must be a number"},
      {"coins", [](json& j) { j["list"][0].erase("country"); },
       "catalogue/coins.json: list[0].country: is missing"},
      {"coins",
       [](json& j) {
         // With equal weights throughout, the lightest and the heaviest coin would coincide, and
         // the list needs two different ones.
         for (auto& c : j["list"]) c["weight"] = 5;
       },
       "catalogue/coins.json: list: must hold at least two different weights"},
      {"formations", [](json& j) { j["formations"][1]["nails"][11]["keeper"] = 1; },
       "catalogue/formations.json: formations[1].nails: must mark exactly two keepers, sides 0 and "
       "1"},
      {"formations",
       [](json& j) {
         // x 0.3 is below 0.8 and z -2.0 lies within 3.5 of the centre, so both conditions of the
         // lane hold.
         j["formations"][2]["nails"][4]["position"] = json::array({0.3, 0, -2.0});
       },
       "catalogue/formations.json: formations[2].nails[4].position: stands in the kick-off lane "
       "(|x| below 0.8 within 3.5 of the centre)"},
      // A centre back stepping aside opens a straight shot at goal from the kick-off.
      {"formations",
       [](json& j) {
         // x 1.0 and z 4.5 keep the nail clear of the kick-off lane, so that rule stays silent and
         // the check for a straight shot has to answer.
         j["formations"][0]["nails"][13]["position"] = json::array({1.0, 0, 4.5});
       },
       "catalogue/formations.json: formations[0].nails: leaves a straight shot from the centre "
       "spot into the goal at z 7.00 (a coin of the default size passes at x 0.32)"},
      {"formations", [](json& j) { j["formations"][0]["nails"][3].erase("team"); },
       "catalogue/formations.json: formations[0].nails[3].team: is missing"},
      {"formations", [](json& j) { j["formations"][0]["formationType"] = "Loose"; },
       "catalogue/formations.json: formations[0].formationType: must be one of Sparse, Tight, "
       "Packed, Custom"},
      {"formations", [](json& j) { j["formations"][0]["penaltyPositions"] = json::array(); },
       "catalogue/formations.json: formations[0].penaltyPositions: must hold at least 1 entries"},
      {"boards", [](json& j) { j["boards"][3]["fieldMaterial"]["color"] = "green"; },
       "catalogue/boards.json: boards[3].fieldMaterial.color: must be a colour \"#RRGGBB\" or "
       "\"#RRGGBBAA\""},
      {"boards", [](json& j) { j["boards"][0]["boardType"] = "stone"; },
       "catalogue/boards.json: boards[0].boardType: must be one of wood, plastic, painted, "
       "laminate"},
      {"nails", [](json& j) { j["nails"][1]["preset"]["shaftRadius"] = -1; },
       "catalogue/nails.json: nails[1].preset.shaftRadius: must lie between 0.005 and 0.5"},
      {"colors", [](json& j) { j["templates"] = json::array({j["templates"][0]}); },
       "catalogue/colors.json: templates: must hold at least 2 entries"},
      {"board",
       [](json& j) {
         // Moving the goals to side 0 breaks the rule twice over: side 1 is left without a goal
         // and side 0 has too many.
         for (auto& p : j["parts"])
           if (p["role"] == "goal") p["side"] = 0;
       },
       "catalogue/board.json: parts: must hold exactly one goal of side 0 and one of side 1"},
      {"board", [](json& j) { j["parts"][0]["layer"] = "Lava"; },
       "catalogue/board.json: parts[0].layer: unknown layer \"Lava\""},
      {"physics", [](json& j) { j["layers"].erase("Nail"); },
       "catalogue/physics.json: layers.Nail: is missing"},
      {"physics", [](json& j) { j["shots"]["cpu"]["minForce"] = 900; },
       "catalogue/physics.json: shots.cpu.minForce: must not exceed maxForce"},
      // Numbers that once made the game unplayable without a word: absurd, beyond a float, or
      // integers beyond 32 bits that wrapped.
      {"physics", [](json& j) { j["world"]["gravity"][1] = -1e300; },
       "catalogue/physics.json: world.gravity[1]: must lie between -100 and 100"},
      {"physics", [](json& j) { j["world"]["gravity"][0] = "down"; },
       "catalogue/physics.json: world.gravity[0]: must be a number"},
      {"physics", [](json& j) { j["world"]["substeps"] = 4294967300ull; },
       "catalogue/physics.json: world.substeps: must lie between 1 and 16"},
      {"physics", [](json& j) { j["coin"]["revolveForce"] = 1e30; },
       "catalogue/physics.json: coin.revolveForce: must lie between 0 and 10000"},
      {"physics", [](json& j) { j["shots"]["pointer"]["force"]["max"] = 1e300; },
       "catalogue/physics.json: shots.pointer.force.max: must lie between 0 and 1000"},
      {"coins", [](json& j) { j["list"][1]["diameter"] = 1e300; },
       "catalogue/coins.json: list[1].diameter: must lie between 10 and 50"},
      {"coins", [](json& j) { j["defaultDiameter"] = 1e300; },
       "catalogue/coins.json: defaultDiameter: must lie between 10 and 50"},
      {"coins", [](json& j) { j["list"][0]["year"] = 4294969296ll; },
       "catalogue/coins.json: list[0].year: must lie between 1000 and 2100"},
      {"coins", [](json& j) { j["list"][0]["year"] = 1999.5; },
       "catalogue/coins.json: list[0].year: must be a whole number"},
      {"board", [](json& j) { j["millimetresPerUnit"] = 4.3e9; },
       "catalogue/board.json: millimetresPerUnit: must lie between 1 and 1000"},
      {"board", [](json& j) { j["parts"][0]["size"][2] = 4.3e9; },
       "catalogue/board.json: parts[0].size[2]: must lie between 0 and 200"},
      {"board", [](json& j) { j["playingArea"]["length"] = 1e39; },
       "catalogue/board.json: playingArea.length: must lie between 1 and 100"},
      {"nails", [](json& j) { j["nails"][0]["preset"]["segments"] = 4294967299ll; },
       "catalogue/nails.json: nails[0].preset.segments: must lie between 3 and 64"},
      {"formations", [](json& j) { j["formations"][2]["nails"][3]["position"][0] = 1e300; },
       "catalogue/formations.json: formations[2].nails[3].position[0]: must lie between -100 and "
       "100"},
      {"formations",
       [](json& j) {
         // Nail 5 is put 0.3 beside nail 4, under the minimum of 0.5. The message names the later
         // nail as the offender and the earlier one as its neighbour.
         auto& nails = j["formations"][0]["nails"];
         nails[5]["position"] = nails[4]["position"];
         nails[5]["position"][0] = nails[4]["position"][0].get<double>() + 0.3;
       },
       "catalogue/formations.json: formations[0].nails[5].position: closer than 0.5 to nail 4"},
  };
  for (const Case& c : cases) {
    // A fresh directory per case keeps the damage of one case out of the next.
    testing_support::TempDir dir;
    for (const char* name :
         {"boards", "coins", "nails", "formations", "colors", "board", "physics"}) {
      std::string text = Asset(name);
      // Just the damaged file is parsed and written anew; the rest are copied as text.
      if (c.file == name) {
        json j = json::parse(text);
        c.damage(j);
        text = j.dump();
      }
      // The stream is a temporary and closes at the end of this statement, so the file is complete
      // on disk before Load reads it.
      std::ofstream(dir.path() + "/" + name + ".json") << text;
    }
    try {
      Catalogue::Load(dir.path());
      // Reached when Load did not throw; without this line an accepted bad file would pass
      // unnoticed.
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const CatalogueError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // Not JSON at all, and a missing file.
  EXPECT_THROW(ParseCoins("{\"list\": [", "catalogue/coins.json"), CatalogueError);
  // With no file at all, the loader stops at the first problem and names physics.json; the error
  // has no field, so "(file)" stands in its place.
  testing_support::TempDir empty;
  try {
    Catalogue::Load(empty.path());
    ADD_FAILURE();
  } catch (const CatalogueError& e) {
    EXPECT_EQ(std::string(e.what()), "catalogue/physics.json: (file): cannot be read");
  }
}

// A formation file of any size is answered at once: a limit on nails per formation, and a spacing
// check that compares each nail with its neighbours only.
TEST(Catalogue, HugeFormationsFailAtOnceAndSpacingIsCheckedBetweenNeighbours) {
  json doc = json::parse(Asset("formations"));
  // 100 columns and 1000 rows stay within the allowed coordinates, but the rows are just 0.08
  // apart and the nails have no team. The message expected below is about their number, so the
  // limit must be checked before the nails are looked at one by one.
  json nails = json::array();
  for (int n = 0; n < 100000; ++n)
    nails.push_back({{"position", {-40.0 + (n % 100) * 0.8, 0, -40.0 + (n / 100) * 0.08}}});
  doc["formations"][0]["nails"] = nails;
  try {
    ParseFormations(doc.dump(), "catalogue/formations.json");
    ADD_FAILURE();
  } catch (const CatalogueError& e) {
    EXPECT_STREQ(e.what(),
                 "catalogue/formations.json: formations[0].nails: must hold at most 64 "
                 "entries");
  }
  // The largest formation allowed, on a grid 0.5 apart (just far enough), with the two keepers.
  json grid = json::array();
  // Eight nails to a row: with the limit of 64, x runs from 1.0 to 4.5 and z from -2.0 to 1.5.
  // Starting at x 1.0 keeps the grid out of the kick-off lane, which ends at 0.8.
  for (size_t n = 0; n < kMaxNailsPerFormation; ++n)
    grid.push_back({{"position", {1.0 + (n % 8) * 0.5, 0, -2.0 + (n / 8) * 0.5}}, {"team", 0}});
  // Without exactly one keeper for each side, the formation would be refused for that instead.
  grid[0]["keeper"] = 0;
  grid[1]["keeper"] = 1;
  doc["formations"][0]["nails"] = grid;
  EXPECT_EQ(ParseFormations(doc.dump(), "catalogue/formations.json")[0]->formation->nails.size(),
            kMaxNailsPerFormation);
  // Two nails in neighbouring cells (across a cell border) are still compared.
  grid[63]["position"] = {1.24, 0.0, 1.76};
  // This leaves the two nails 0.02 apart on both axes, about 0.028 in all, far below the minimum
  // of 0.5.
  grid[62]["position"] = {1.26, 0.0, 1.74};
  doc["formations"][0]["nails"] = grid;
  EXPECT_THROW(ParseFormations(doc.dump(), "catalogue/formations.json"), CatalogueError);
}

// A goal's posts and back net come from the parts' roles, sides and places, whatever the parts are
// called and in whatever order they are listed.
TEST(Catalogue, GoalFramesAreFoundByRoleSideAndPlace) {
  // Builds a part with just the fields a goal frame is found by. The goal flag is off by default,
  // so a wall counts as a post when the caller says so.
  auto part = [](const char* name, PartRole role, int side, float x, float z, bool goal = false) {
    BoardPart p;
    p.name = name;
    p.role = role;
    p.side = side;
    p.center = {x, 0, z};
    p.goal = goal;
    return p;
  };
  // Two parts are there to be passed over: the rail stands level with the posts but is not marked
  // as goal, and the side net at z 7.8 lies nearer than the back net at 8.3.
  BoardLayout layout;
  layout.parts = {part("EastUpright", PartRole::Wall, 0, 1.2f, 7.2f, true),
                  part("Rail", PartRole::Wall, 0, 3, 7.2f),
                  part("BackOfTheNet", PartRole::Net, 0, 0, 8.3f),
                  part("NetSide", PartRole::Net, 0, -1.2f, 7.8f),
                  part("WestUpright", PartRole::Wall, 0, -1.2f, 7.2f, true),
                  part("FarUpright", PartRole::Wall, 1, -1.2f, -7.2f, true)};
  GoalFrame near = GoalFrameOf(layout, 0);
  ASSERT_TRUE(near.leftPost && near.rightPost && near.backNet);
  // Left is the post with the smaller x, here -1.2 against 1.2, although the right one is listed
  // first.
  EXPECT_EQ(near.leftPost->name, "WestUpright");
  EXPECT_EQ(near.rightPost->name, "EastUpright");
  EXPECT_EQ(near.backNet->name, "BackOfTheNet");
  // One post alone makes no frame.
  GoalFrame far = GoalFrameOf(layout, 1);
  // Side 1 has a single upright, and even that is not handed out: the three pointers all stay
  // null.
  EXPECT_FALSE(far.leftPost || far.rightPost || far.backNet);

  // The shipped board: each goal's posts stand apart across the goal mouth, its net behind them.
  auto shipped = Catalogue::Load();
  for (int side = 0; side < 2; ++side) {
    GoalFrame f = GoalFrameOf(shipped->layout, side);
    ASSERT_TRUE(f.leftPost && f.rightPost && f.backNet) << side;
    EXPECT_LT(f.leftPost->center.x, f.rightPost->center.x);
    // Absolute values, because the goal of side 1 lies at negative z, where "behind" means a
    // smaller number.
    EXPECT_GT(std::abs(f.backNet->center.z), std::abs(f.leftPost->center.z));
  }
}

// Every catalogue entry's id is its localisation key: start-up refuses an id without a text in
// every language of the document.
TEST(Catalogue, EveryEntryHasATextInEveryLanguage) {
  auto catalogue = Catalogue::Load();
  LocaleSet texts = LocaleSet::LoadRequired();
  // The undamaged texts must pass first, so that the failures below can be put down to what was
  // removed.
  EXPECT_NO_THROW(catalogue->CheckTexts(texts));
  struct Case {
    std::string id;
    std::string lang;  // the translation removed ("" removes the whole entry)
    std::string message;
  };
  // When a whole entry is removed, as for "board-oak", the message names "en" as the missing
  // language.
  const Case cases[] = {
      {"coin-uk-50p", "es",
       "catalogue/coins.json: list[8].id: \"coin-uk-50p\" has no \"es\" text in localization.json"},
      {"board-oak", "",
       "catalogue/boards.json: boards[1].id: \"board-oak\" has no \"en\" text in "
       "localization.json"},
      {"nail-painted", "pt",
       "catalogue/nails.json: nails[3].id: \"nail-painted\" has no \"pt\" text in "
       "localization.json"},
      {"formation-custom", "en",
       "catalogue/formations.json: formations[3].id: \"formation-custom\" has no \"en\" text in "
       "localization.json"},
  };
  for (const Case& c : cases) {
    // Works on a copy, so the text removed in one case is there again for the next.
    LocaleSet damaged = texts;
    if (c.lang.empty())
      damaged.Remove(c.id);
    else
      damaged.data.at(c.id).RemoveLanguage(c.lang);
    try {
      catalogue->CheckTexts(damaged);
      ADD_FAILURE() << c.id;
    } catch (const CatalogueError& e) {
      // The expected message is a std::string, so this compares the text and not the pointers.
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

// A stored choice beyond its list (a catalogue update with fewer entries) is drawn at random, with
// a warning naming the key.
TEST(Catalogue, StoredChoicesBeyondTheirListsAreDrawnWithAWarning) {
  testing_support::World world;
  auto c = Catalogue::Load();
  struct Case {
    const char* key;
    // Draws once from the list and tells whether an entry came back; it is called after the bad
    // index has been stored.
    std::function<bool()> drawn;
    std::string warning;
  };
  const Case cases[] = {
      {"PinType", [&] { return c->pins.Current() != nullptr; },
       "Setting \"PinType\": 200 is not among the 4 entries of its list; using -1"},
      {"Formation", [&] { return c->formations.Current() != nullptr; },
       "Setting \"Formation\": 200 is not among the 4 entries of its list; using -1"},
  };
  for (const Case& k : cases) {
    // 200 lies far beyond the 4 entries of either list.
    engine::Prefs::SetInt(k.key, 200);
    EXPECT_TRUE(k.drawn()) << k.key;
    // The second draw must succeed as well but add no further warning, which the count of 1 below
    // checks.
    EXPECT_TRUE(k.drawn()) << k.key;
    EXPECT_EQ(world.log().Count(k.warning), 1u) << k.key;
  }
}

// Entries are found by address, and a choice comes from the stored index or, at -1, from chance.
TEST(Catalogue, ListsFindEntriesByIdentityAndDrawStoredOrRandomChoices) {
  testing_support::World world;
  auto c = Catalogue::Load();
  EXPECT_EQ(c->pins.IndexOf(c->pins[2].get()), 2);
  // The copy has the same content but another address, so IndexOf must answer -1.
  NailModel copy = *c->pins[2];
  EXPECT_EQ(c->pins.IndexOf(&copy), -1);
  EXPECT_EQ(c->coins->IndexOf(c->coins->list[4].get()), 4);
  engine::Prefs::SetInt("PinType", 1);
  EXPECT_EQ(c->pins.Current(), c->pins[1]);
  engine::Prefs::SetInt("PinType", -1);
  std::set<const NailModel*> drawn;
  // If the 4 pins are equally likely, the chance of 20 equal draws is one in 4 to the power of 19,
  // so the check below does not fail by bad luck in practice.
  for (int i = 0; i < 20; ++i) drawn.insert(c->pins.Current().get());
  EXPECT_GT(drawn.size(), 1u);
  // Drawing must not store the pin it drew, or the random choice would become a fixed one after
  // the first draw.
  EXPECT_EQ(ui::PinList::PinIndex(), -1);
}
