// The local player through whole simulated matches in separate processes, read back with
// morvantis-service: leaderboards and achievements that add up, kept per user, cumulative across
// runs; and a store that loses no acknowledged write when its process is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/services/ServiceStore.h"
#include "support/World.h"

namespace {

using nlohmann::json;

std::string Bin(const std::string& name) { return std::string(MORVANTIS_BIN_DIR) + "/" + name; }

// Runs a command and returns its standard output as JSON lines.
std::vector<json> Lines(const std::string& cmd) {
  std::vector<json> out;
  FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) out.push_back(json::parse(buf));
  EXPECT_EQ(pclose(p), 0) << cmd;
  return out;
}

struct SimRun {
  long long wins0 = 0, points0 = 0;
};

SimRun Simulate(const std::string& dir, const std::string& user, int matches, int seed) {
  auto lines = Lines(Bin("morvantis-sim") + " --data-dir " + dir + " --local-player --user " +
                     user + " --levels 5,1 --matches " + std::to_string(matches) + " --seed " +
                     std::to_string(seed));
  EXPECT_FALSE(lines.empty());
  const json& summary = lines.back();
  return {summary["wins"][0].get<long long>(), summary["points"][0].get<long long>()};
}

std::map<std::string, json> ByName(const std::vector<json>& lines) {
  std::map<std::string, json> out;
  for (const auto& l : lines) out[l["name"].get<std::string>()] = l;
  return out;
}

std::map<std::string, json> Service(const std::string& dir, const std::string& user,
                                    const std::string& what) {
  return ByName(
      Lines(Bin("morvantis-service") + " --data-dir " + dir + " --user " + user + " " + what));
}

TEST(LocalPlayer, LeaderboardsAndAchievementsAddUpAcrossRunsAndStayWithTheirUser) {
  testing_support::TempDir dir;
  SimRun first = Simulate(dir.path(), "ana", 30, 7);
  ASSERT_GT(first.wins0, 0) << "level 5 against level 1 should win some of 30 matches";
  auto boards = Service(dir.path(), "ana", "leaderboards");
  EXPECT_EQ(boards["Points against the computer"]["score"], first.points0);
  // A victory weighs the computer's level (1 here).
  EXPECT_EQ(boards["Victories against the computer"]["score"], first.wins0 * 1);
  EXPECT_EQ(boards["Head-to-head points"]["score"], 0);
  auto achievements = Service(dir.path(), "ana", "achievements");
  EXPECT_EQ(achievements.size(), 35u);
  EXPECT_EQ(achievements["Victory"]["state"], "unlocked");
  EXPECT_EQ(achievements["Nailed that coin"]["state"], "unlocked");
  EXPECT_EQ(achievements["Fifth"]["steps"], std::min<long long>(first.wins0, 5));
  EXPECT_EQ(achievements["Tenth"]["steps"], std::min<long long>(first.wins0, 10));

  // Another user of the same data folder: their own boards, ana's untouched.
  SimRun bea = Simulate(dir.path(), "bea", 2, 99);
  EXPECT_EQ(Service(dir.path(), "bea", "leaderboards")["Points against the computer"]["score"],
            bea.points0);
  EXPECT_EQ(Service(dir.path(), "ana", "leaderboards")["Points against the computer"]["score"],
            first.points0);

  // Ten more of ana's matches, in a new process: everything adds to what was there.
  SimRun more = Simulate(dir.path(), "ana", 10, 8);
  boards = Service(dir.path(), "ana", "leaderboards");
  EXPECT_EQ(boards["Points against the computer"]["score"], first.points0 + more.points0);
  EXPECT_EQ(boards["Victories against the computer"]["score"], first.wins0 + more.wins0);
  achievements = Service(dir.path(), "ana", "achievements");
  EXPECT_EQ(achievements["Tenth"]["steps"], std::min<long long>(first.wins0 + more.wins0, 10));
  EXPECT_EQ(achievements["Twentieth"]["steps"], std::min<long long>(first.wins0 + more.wins0, 20));

  // reset empties the store.
  Lines(Bin("morvantis-service") + " --data-dir " + dir.path() + " reset");
  EXPECT_EQ(Service(dir.path(), "ana", "leaderboards")["Points against the computer"]["score"], 0);
}

TEST(ServiceStore, AKilledWriterLosesNoAcknowledgedWrite) {
  testing_support::TempDir dir;
  const std::string path = dir.path() + "/services.sqlite";
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The writer: an endless stream of unlocks and score reports, each acknowledged on the pipe
    // once the store has committed it.
    close(pipeFds[0]);
    engine::services::ServiceStore store(path);
    for (long long i = 1;; ++i) {
      engine::services::StoredAchievement a{engine::services::AchievementState::Unlocked,
                                            static_cast<int>(i), i};
      bool ok = store.SaveAchievement("u", "a" + std::to_string(i % 50), a) &&
                store.SubmitScore("u", "board", i);
      if (!ok) _exit(3);
      if (write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(4);
    }
  }
  close(pipeFds[1]);
  long long acked = 0, got = 0;
  while (acked < 400 && read(pipeFds[0], &got, sizeof got) == sizeof got) acked = got;
  kill(child, SIGKILL);
  while (read(pipeFds[0], &got, sizeof got) == sizeof got) acked = got;  // acks sent before death
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));

  engine::LogCapture log;
  engine::services::ServiceStore store(path);
  ASSERT_TRUE(store.ok());
  EXPECT_TRUE(store.movedAside().empty()) << "the store did not open after the kill";
  auto scores = store.Scores("board");
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_GE(scores[0].value, acked);
  auto achievements = store.Achievements("u");
  for (long long i = std::max(1LL, acked - 49); i <= acked; ++i)
    EXPECT_GE(achievements["a" + std::to_string(i % 50)].steps, i) << "write " << i << " lost";
}

}  // namespace
