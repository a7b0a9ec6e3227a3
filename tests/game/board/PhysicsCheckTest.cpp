/*
 * Runs the built simulator as a child process in its physics-check mode and reads one JSON object
 * from each output line, requiring a fixed list of check names in that order, each one holding,
 * and an exit status of zero.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>

// The simulator's physics check, on the real board: every check must hold.
TEST(PhysicsCheck, EveryCheckHolds) {
  std::string cmd = std::string(MORVANTIS_BIN_DIR) + "/morvantis-sim --physics-check 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  int status = pclose(p);
  std::istringstream lines(out);
  std::string line;
  std::vector<std::string> checks;
  while (std::getline(lines, line)) {
    // With exceptions off, a bad line comes back as a discarded value. Since stderr shares the
    // pipe, a stray diagnostic also fails here, with its text shown.
    auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << line;
    checks.push_back(j["check"].get<std::string>());
    EXPECT_TRUE(j["holds"].get<bool>()) << line;
  }
  EXPECT_EQ(checks, (std::vector<std::string>{"no-tunnelling", "full-power-travel",
                                              "sleep-after-stop", "throw-in", "weight-matters"}));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
}
