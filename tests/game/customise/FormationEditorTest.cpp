// The Custom formation's editor and its file: refused places change nothing and say why, a taken
// place moves the mirror nail too, a saved formation reads back (a damaged one is refused with the
// file and the field), and the catalogue made current builds the saved nails on the board.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <fstream>
#include <string>

#include "engine/core/Scene.h"
#include "game/board/Catalogue.h"
#include "game/board/Nail.h"
#include "game/customise/CustomFormation.h"
#include "game/customise/FormationEditor.h"
#include "support/World.h"

namespace {

using namespace com::quennerbolt::morvantis;
using customise::FormationEditor;
using customise::Refusal;

struct Fixture {
  std::shared_ptr<const Catalogue> catalogue = Catalogue::Load();
  FormationPtr stock = customise::StockCustomFormation(*catalogue);
  FormationEditor editor{catalogue->layout, *stock};

  // The first outfield nail (not a keeper) and the keeper of goal `side`.
  int Outfield() const {
    for (size_t i = 0; i < editor.Nails().size(); ++i)
      if (editor.Nails()[i].keeperSide < 0) return static_cast<int>(i);
    return -1;
  }
  int Keeper(int side) const {
    for (size_t i = 0; i < editor.Nails().size(); ++i)
      if (editor.Nails()[i].keeperSide == side) return static_cast<int>(i);
    return -1;
  }
};

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string Repeat(const std::string& part, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += part;
  return all;
}

}  // namespace

TEST(FormationEditor, RefusedPlacesSayWhyAndChangeNothing) {
  Fixture f;
  const int outfield = f.Outfield(), keeper = f.Keeper(0);
  const auto& other = f.editor.Nails()[static_cast<size_t>(f.Outfield() + 1)].position;
  const auto spot = f.stock->penaltyPositions.front();
  struct Case {
    const char* name;
    int nail;
    float x, z;
    Refusal reason;
  };
  const Case cases[] = {
      {"past the side wall", outfield, 4.3f, 1.0f, Refusal::OutsideArea},
      {"past the goal line", outfield, 0.0f, 7.5f, Refusal::OutsideArea},
      {"on another nail", outfield, other.x + (other.x < 0 ? -0.2f : 0.2f), other.z,
       Refusal::TooClose},
      {"in front of a goal", outfield, 0.5f, 6.0f, Refusal::InGoalMouth},
      {"in front of the other goal", outfield, -0.5f, -6.0f, Refusal::InGoalMouth},
      {"keeper upfield", keeper, 0.0f, 3.0f, Refusal::KeeperLeavesMouth},
      {"on the centre spot", outfield, 0.2f, 0.1f, Refusal::OnSpot},
      {"on a kick spot", outfield, spot.x + 0.1f, spot.z, Refusal::OnSpot},
      {"in the kick-off lane", outfield, 0.3f, 2.0f, Refusal::InKickOffLane},
      {"no such nail", 99, 1.0f, 1.0f, Refusal::NoSuchNail},
  };
  const auto before = f.editor.Nails();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto refused = f.editor.Move(c.nail, c.x, c.z);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(*refused, c.reason) << customise::Describe(*refused);
    EXPECT_STRNE(customise::MessageKey(*refused), "");
  }
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(f.editor.Nails()[i].position, before[i].position) << "nail " << i;
  EXPECT_FALSE(f.editor.Changed());
}

TEST(FormationEditor, AMoveTakesItsMirrorAlongAndKeepsBothKeepers) {
  Fixture f;
  const int n = f.Outfield(), partner = f.editor.Partner(n);
  ASSERT_GE(partner, 0);
  ASSERT_FALSE(f.editor.Move(n, 3.5f, -1.0f).has_value());
  EXPECT_EQ(f.editor.Nails()[static_cast<size_t>(n)].position.x, 3.5f);
  EXPECT_EQ(f.editor.Nails()[static_cast<size_t>(partner)].position.x, -3.5f);
  EXPECT_EQ(f.editor.Nails()[static_cast<size_t>(partner)].position.z, 1.0f);
  // A keeper moves along its goal line and stays a keeper; so does its mirror.
  const int keeper = f.Keeper(0);
  ASSERT_FALSE(f.editor.Move(keeper, 0.8f, 6.0f).has_value());
  EXPECT_TRUE(f.editor.Changed());
  FormationTemplate result = f.editor.Result();
  EXPECT_EQ(result.id, f.stock->id);
  EXPECT_EQ(result.nails.size(), f.stock->nails.size());
  EXPECT_FALSE(FormationEditor::Validate(f.catalogue->layout, result).has_value());
  // Back to a stock formation.
  f.editor.Reset(*f.catalogue->formations[0]);
  EXPECT_FALSE(f.editor.Changed());
  EXPECT_EQ(f.editor.Nails()[0].position, f.catalogue->formations[0]->nails[0].position);
}

TEST(FormationEditor, EveryStockFormationKeepsTheRules) {
  Fixture f;
  for (const auto& formation : f.catalogue->formations.formations)
    EXPECT_FALSE(FormationEditor::Validate(f.catalogue->layout, *formation).has_value())
        << formation->id << ": " << *FormationEditor::Validate(f.catalogue->layout, *formation);
}

TEST(CustomFormationFile, ASavedFormationReadsBackAndADamagedOneIsRefused) {
  Fixture f;
  testing_support::TempDir dir;
  const std::string file = dir.path() + "/custom-formation.json";
  std::string problem;
  EXPECT_FALSE(customise::LoadCustomFormation(file, f.catalogue->layout, *f.stock, problem));
  EXPECT_EQ(problem, "") << "no file is no problem";

  ASSERT_FALSE(f.editor.Move(f.Outfield(), 3.5f, -1.0f).has_value());
  std::string error;
  ASSERT_TRUE(customise::SaveCustomFormation(f.editor.Result(), file, error)) << error;
  auto back = customise::LoadCustomFormation(file, f.catalogue->layout, *f.stock, problem);
  ASSERT_TRUE(back) << problem;
  ASSERT_EQ(back->nails.size(), f.editor.Nails().size());
  for (size_t i = 0; i < back->nails.size(); ++i) {
    EXPECT_NEAR(back->nails[i].position.x, f.editor.Nails()[i].position.x, 1e-5f);
    EXPECT_NEAR(back->nails[i].position.z, f.editor.Nails()[i].position.z, 1e-5f);
    EXPECT_EQ(back->nails[i].keeperSide, f.editor.Nails()[i].keeperSide);
    EXPECT_EQ(back->nails[i].team, f.editor.Nails()[i].team);
  }

  struct Damaged {
    const char* name;
    std::string text;
    const char* says;
  };
  const Damaged cases[] = {
      {"not JSON", "{ nails", "(document): not valid JSON"},
      {"not an object", "[1, 2]", "(document): must be an object"},
      {"nested too deep", std::string(40, '[') + std::string(40, ']'), "nested deeper"},
      {"no nails", "{}", "nails: is missing"},
      {"nails that are not a list", R"({"nails":{}})", "nails: must be a list"},
      {"too many nails", R"({"nails":[)" + Repeat("{},", 64) + "{}]}",
       "nails: must hold at most 64 entries"},
      {"a nail without place", R"({"nails":[{}]})", "nails[0].position"},
      {"a number that is not", R"({"nails":[{"position":[0,0,"x"]}]})", "nails[0].position"},
      {"a keeper of no goal", R"({"nails":[{"position":[0,0,6],"keeper":5}]})",
       "nails[0].keeper: must lie between 0 and 1"},
      {"a keeper beyond 32 bits", R"({"nails":[{"position":[0,0,6],"keeper":4294967296}]})",
       "nails[0].keeper: must lie between 0 and 1"},
      {"a coordinate out of range", R"({"nails":[{"position":[0,0,1e300],"team":0}]})",
       "nails[0].position[2]: must lie between"},
      {"no team", R"({"nails":[{"position":[1,0,1]}]})", "nails[0].team: is missing"},
      {"one nail", R"({"nails":[{"position":[1,0,1],"team":0}]})", "even number"},
      {"no keepers", R"({"nails":[{"position":[1,0,1],"team":0},{"position":[-1,0,-1],"team":1}]})",
       "one keeper"},
      {"off the board",
       R"({"nails":[{"position":[0,0,6],"keeper":0},{"position":[0,0,-6],"keeper":1},)"
       R"({"position":[9,0,1],"team":0},{"position":[-9,0,-1],"team":1}]})",
       "outside the playing area"},
      {"lopsided",
       R"({"nails":[{"position":[0,0,6],"keeper":0},{"position":[0,0,-6],"keeper":1},)"
       R"({"position":[2,0,1],"team":0},{"position":[-1,0,-1],"team":1}]})",
       "no mirror image"},
      {"a mirror of the same team",
       R"({"nails":[{"position":[0,0,6],"keeper":0},{"position":[0,0,-6],"keeper":1},)"
       R"({"position":[2,0,1],"team":0},{"position":[-2,0,-1],"team":0}]})",
       "same team"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(file, c.text);
    problem.clear();
    EXPECT_FALSE(customise::LoadCustomFormation(file, f.catalogue->layout, *f.stock, problem));
    EXPECT_EQ(problem.rfind(file + ": ", 0), 0u) << problem;
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
  }
  // A huge file is refused by size, before it is read.
  WriteText(file, std::string(200000, ' '));
  EXPECT_FALSE(customise::LoadCustomFormation(file, f.catalogue->layout, *f.stock, problem));
  EXPECT_NE(problem.find("too large"), std::string::npos) << problem;
}

TEST(CustomFormationFile, TheCurrentCatalogueBuildsTheSavedNails) {
  Fixture f;
  testing_support::World world;
  testing_support::TempDir dir;
  const std::string file = dir.path() + "/custom-formation.json";
  ASSERT_FALSE(f.editor.Move(f.Outfield(), 3.5f, -1.0f).has_value());
  std::string error;
  ASSERT_TRUE(customise::SaveCustomFormation(f.editor.Result(), file, error)) << error;

  auto current = customise::WithSavedCustomFormation(f.catalogue, file);
  ASSERT_NE(current, f.catalogue);
  Catalogue::SetCurrent(current);
  current->Apply();
  // The stock entries are shared, the Custom one is the saved formation, in both lists.
  const int custom = customise::CustomFormationIndex(*current);
  EXPECT_EQ(current->formations[0], f.catalogue->formations[0]);
  EXPECT_EQ(current->formations[custom]->nails[0].position, f.editor.Nails()[0].position);
  bool inItems = false;
  for (const auto& item : current->formationItems)
    inItems = inItems || item->formation == current->formations[custom];
  EXPECT_TRUE(inItems);

  engine::GameObject* built = world.scene().Instantiate(current->formations[custom]->Prefab());
  ASSERT_NE(built, nullptr);
  std::vector<engine::Vector3> places;
  for (auto* nail : built->GetComponentsInChildren<Nail>())
    places.push_back(nail->transform().localPosition());
  ASSERT_EQ(places.size(), f.editor.Nails().size());
  bool moved = false;
  for (const auto& p : places) moved = moved || (p.x == 3.5f && p.z == -1.0f);
  EXPECT_TRUE(moved) << "the moved nail is on the board";
  Catalogue::LoadAndApply();
}

namespace {

struct SimRun {
  int status = -1;
  std::string out, err;
};

SimRun RunSim(const std::string& args) {
  testing_support::TempDir dir;
  std::string out = dir.path() + "/out", err = dir.path() + "/err";
  std::string command = "timeout 60 " + std::string(MORVANTIS_BIN_DIR) + "/morvantis-sim " + args +
                        " >" + out + " 2>" + err;
  int status = std::system(command.c_str());
  auto slurp = [](const std::string& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

}  // namespace

// Another process (a later start) reads the saved formation from the data folder and plays it.
TEST(CustomFormationFile, ASavedFormationPlaysInTheSimulator) {
  Fixture f;
  testing_support::TempDir data;
  ASSERT_FALSE(f.editor.Move(f.Outfield(), 3.5f, -1.0f).has_value());
  std::string error;
  ASSERT_TRUE(customise::SaveCustomFormation(f.editor.Result(),
                                             data.path() + "/custom-formation.json", error));
  const std::string args =
      "--matches 1 --match-time 1 --formation custom --data-dir '" + data.path() + "'";
  SimRun run = RunSim(args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("\"formation\":\"custom\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"unfinished\":0"), std::string::npos) << run.out;

  // A damaged file: one line says so and the stock Custom formation is played.
  WriteText(data.path() + "/custom-formation.json", "{ nails");
  run = RunSim(args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("custom-formation.json: (document): not valid JSON"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("(the stock Custom formation is played)"), std::string::npos) << run.err;
}
