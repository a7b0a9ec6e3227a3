// The headless simulator plays whole matches and reports each as one JSON line, then a summary.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Program.h"

namespace {

using SimRun = testing_support::ProgramRun;

SimRun RunSim(const std::string& arguments) {
  return testing_support::RunProgram(std::string(MORVANTIS_BIN_DIR) + "/morvantis-sim " +
                                     arguments + " 2>/dev/null");
}

void ExpectPair(const nlohmann::json& j, const char* key) {
  ASSERT_TRUE(j.contains(key)) << key;
  ASSERT_TRUE(j[key].is_array()) << key;
  ASSERT_EQ(j[key].size(), 2u) << key;
  EXPECT_TRUE(j[key][0].is_number_integer() && j[key][1].is_number_integer()) << key;
}

}  // namespace

TEST(Simulator, TwoShortMatchesGiveTwoMatchLinesAndASummary) {
  SimRun run = RunSim("--matches 2 --seed 7 --levels 5,1 --match-time 1 --turn-time 10");
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.lines.size(), 3u);

  int goals[2] = {0, 0};
  double gameSeconds = 0;
  for (int i = 0; i < 2; ++i) {
    auto j = nlohmann::json::parse(run.lines[static_cast<size_t>(i)]);
    EXPECT_EQ(j["match"], i + 1);
    for (const char* key : {"score", "shots", "goals", "blunders", "levels", "shootoutScore"})
      ExpectPair(j, key);
    for (const char* key : {"ownGoals", "outOfBounds", "throwIns", "turnTimeOuts", "winner"})
      EXPECT_TRUE(j[key].is_number_integer()) << key;
    EXPECT_TRUE(j["finished"].get<bool>());
    EXPECT_TRUE(j["winner"] == -1 || j["winner"] == 0 || j["winner"] == 1);
    // The score is the goals, own goals included.
    EXPECT_EQ(j["score"][0], j["goals"][0]);
    EXPECT_EQ(j["score"][1], j["goals"][1]);
    // A one-minute match lasts at least its minute of game time.
    EXPECT_GE(j["gameSeconds"].get<double>(), 60.0);
    EXPECT_GT(j["wallSeconds"].get<double>(), 0.0);
    EXPECT_GT(j["shots"][0].get<int>() + j["shots"][1].get<int>(), 0);
    EXPECT_LE(j["longestTurn"].get<double>(), 10.0 + 3.0);
    goals[0] += j["goals"][0].get<int>();
    goals[1] += j["goals"][1].get<int>();
    gameSeconds += j["gameSeconds"].get<double>();
  }

  auto summary = nlohmann::json::parse(run.lines[2]);
  EXPECT_TRUE(summary["summary"].get<bool>());
  EXPECT_EQ(summary["matches"], 2);
  EXPECT_EQ(summary["goals"][0], goals[0]);
  EXPECT_EQ(summary["goals"][1], goals[1]);
  EXPECT_EQ(
      summary["wins"][0].get<int>() + summary["wins"][1].get<int>() + summary["draws"].get<int>(),
      2);
  EXPECT_NEAR(summary["gameSeconds"].get<double>(), gameSeconds, 0.05);
  EXPECT_GT(summary["speed"].get<double>(), 0.0);
}

// A drawn match's shootout goals are reported apart from the match score, which stays the draw.
TEST(Simulator, ShootoutGoalsAreReportedApartFromTheMatchScore) {
  SimRun run = RunSim("--matches 6 --seed 4 --levels 1,1 --match-time 1 --shootout");
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.lines.size(), 7u);
  int shootouts = 0;
  for (size_t i = 0; i < 6; ++i) {
    auto j = nlohmann::json::parse(run.lines[i]);
    SCOPED_TRACE(run.lines[i]);
    auto score = j["score"], kicks = j["shootoutScore"];
    EXPECT_EQ(score, j["goals"]);
    if (!j["shootout"].get<bool>()) {
      EXPECT_EQ(kicks, nlohmann::json::array({0, 0}));
      EXPECT_NE(score[0], score[1]);
      EXPECT_EQ(j["winner"], score[0] > score[1] ? 0 : 1);
      continue;
    }
    ++shootouts;
    EXPECT_EQ(score[0], score[1]);
    EXPECT_NE(kicks[0], kicks[1]);
    EXPECT_EQ(j["winner"], kicks[0] > kicks[1] ? 0 : 1);
  }
  EXPECT_GT(shootouts, 0) << "no drawn match in six: pick other seeds";
}

// Coins struck hard into the side rails jump them, and every ball out gives the other side a
// throw-in; a throw-in does not go out again and again (the computer's lobs once sailed over the
// far end every time, and a match was thirty-eight throw-ins and no goal). Goals stay a few a
// match: a free kick-off shot once scored after every goal.
TEST(Simulator, BallsGoOutAndComeBackAsThrowInsInMatchesOfAFewGoals) {
  SimRun run = RunSim("--matches 10 --seed 8 --levels 3,3");
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.lines.size(), 11u);
  for (size_t i = 0; i < 10; ++i) {
    auto j = nlohmann::json::parse(run.lines[i]);
    SCOPED_TRACE(run.lines[i]);
    // The throw-in is struck unless the final whistle came first.
    EXPECT_LE(j["throwIns"].get<int>(), j["outOfBounds"].get<int>());
    EXPECT_GE(j["throwIns"].get<int>(), j["outOfBounds"].get<int>() - 1);
    EXPECT_LE(j["outOfBounds"].get<int>(), 10);
    EXPECT_LE(j["goals"][0].get<int>() + j["goals"][1].get<int>(), 15);
  }
  auto summary = nlohmann::json::parse(run.lines[10]);
  EXPECT_GT(summary["throwInsPerMatch"].get<double>(), 0.5);
}

TEST(Simulator, TheSameSeedGivesTheSameMatches) {
  SimRun a = RunSim("--matches 1 --seed 11 --match-time 1");
  SimRun b = RunSim("--matches 1 --seed 11 --match-time 1");
  ASSERT_EQ(a.exitCode, 0);
  ASSERT_EQ(b.exitCode, 0);
  ASSERT_FALSE(a.lines.empty());
  auto ja = nlohmann::json::parse(a.lines[0]);
  auto jb = nlohmann::json::parse(b.lines[0]);
  ja.erase("wallSeconds");
  jb.erase("wallSeconds");
  EXPECT_EQ(ja, jb);
}

TEST(Simulator, BadOptionsAreRefusedWithAnError) {
  for (const char* args :
       {"--matches 0", "--levels 9,1", "--levels 3", "--match-time x", "--bogus"}) {
    SimRun run = RunSim(args);
    EXPECT_EQ(run.exitCode, 2) << args;
    EXPECT_TRUE(run.lines.empty()) << args;
  }
}
