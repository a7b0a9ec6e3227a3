// The simulator's challenge runs: one JSON line per run and a summary; the best scores live in the
// data folder, equal the best run, and a later invocation never lowers them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Program.h"
#include "support/World.h"

namespace challenge {

struct SimRun {
  int exitCode = -1;
  std::vector<nlohmann::json> lines;
};

SimRun RunSim(const std::string& arguments) {
  auto program = testing_support::RunProgram(std::string(MORVANTIS_BIN_DIR) + "/morvantis-sim " +
                                             arguments + " 2>/dev/null");
  SimRun run{program.exitCode, {}};
  for (const auto& line : program.lines) run.lines.push_back(nlohmann::json::parse(line));
  return run;
}

TEST(ChallengeSimulator, RunsEndByTheClockAndTheStoredBestIsTheBestRunNeverLowered) {
  testing_support::TempDir dir;
  const std::string args = "--challenge 2 --runs 3 --seed 4 --level 5 --data-dir " + dir.path();
  SimRun first = RunSim(args);
  ASSERT_EQ(first.exitCode, 0);
  ASSERT_EQ(first.lines.size(), 4u);
  int best = 0;
  for (int i = 0; i < 3; ++i) {
    const auto& j = first.lines[static_cast<size_t>(i)];
    EXPECT_EQ(j["challenge"], 2);
    EXPECT_EQ(j["ended"], "time");
    for (const char* key : {"points", "goals", "best"})
      EXPECT_TRUE(j[key].is_number_integer()) << key;
    EXPECT_TRUE(j["new_best"].is_boolean());
    best = std::max(best, j["points"].get<int>());
    EXPECT_EQ(j["best"], best);  // the stored best so far
  }
  EXPECT_GT(best, 0);
  const auto& summary = first.lines.back();
  EXPECT_EQ(summary["best"]["2"], best);

  // A second invocation with other seeds starts from the stored best and never goes below it.
  SimRun second = RunSim("--challenge 2 --runs 2 --seed 9 --level 1 --data-dir " + dir.path());
  ASSERT_EQ(second.exitCode, 0);
  for (size_t i = 0; i + 1 < second.lines.size(); ++i) {
    const auto& j = second.lines[i];
    EXPECT_GE(j["best"].get<int>(), best);
    EXPECT_EQ(j["new_best"], j["points"].get<int>() > best);
  }
}

TEST(ChallengeSimulator, BadOptionsExitWithStatus2) {
  for (const char* args : {"--challenge", "--challenge 0", "--challenge 999", "--challenge x",
                           "--challenge 1 --level 9", "--challenge 1 --bogus"})
    EXPECT_EQ(RunSim(args).exitCode, 2) << args;
}

}  // namespace challenge
