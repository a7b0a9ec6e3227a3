// The game program driven by a script under a virtual X server: a bad script stops before anything
// starts with the line and the reason; a good one presses controls by name, types into a field,
// takes a screenshot and quits, and --list-controls prints what can be pressed at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/World.h"

namespace {

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }
std::string Quote(const std::string& s) { return "'" + s + "'"; }
std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs the game with the script; returns its exit status, its output in `out`.
int RunGame(const testing_support::TempDir& dir, const std::string& script, const std::string& args,
            std::string& out) {
  const std::string file = dir.path() + "/script.jsonl";
  std::ofstream(file) << script;
  const std::string log = dir.path() + "/out.txt";
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 TSAN_OPTIONS=suppressions=" +
                          Quote(std::string(MORVANTIS_SOURCE_DIR) + "/tests/tsan-gl-driver.supp") +
                          " xvfb-run -a -s '-screen 0 1280x720x24' " +
                          Quote(std::string(MORVANTIS_BIN_DIR) + "/morvantis") +
                          " --windowed 1280x720 --data-dir " + Quote(dir.path()) + " --script " +
                          Quote(file) + " " + args + " >" + Quote(log) + " 2>&1";
  const int rc = std::system(cmd.c_str());
  out = Slurp(log);
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace

TEST(GameScript, BadLinesStopWithTheirPlace) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  struct Case {
    const char* script;
    const char* says;
  };
  for (const Case& c :
       {Case{"{\"at\":1,\"press\":\"Play\"}\nnot json\n", "script.jsonl:2: not JSON"},
        Case{"{\"press\":\"Play\"}\n", "script.jsonl:1: at:"},
        Case{"{\"at\":1,\"key\":\"Hyper\"}\n", "key: unknown key Hyper"},
        Case{"{\"at\":1,\"fly\":true}\n", "expected one of press"},
        Case{"{\"at\":1,\"key\":\"Enter\",\"wait\":2}\n", "wait: only a press, a text"},
        Case{"{\"at\":1,\"screenshot\":\"a.png\",\"when\":\"later\",\"wait\":5}\n",
             "when: expected \"play\""},
        Case{"{\"at\":1,\"screenshot\":\"a.png\",\"when\":\"play\"}\n", "when: needs a wait"},
        Case{"{\"at\":1,\"press\":\"Play\",\"wait\":0}\n", "wait: expected a number"}}) {
    SCOPED_TRACE(c.script);
    testing_support::TempDir dir;
    std::string out;
    EXPECT_EQ(RunGame(dir, c.script, "", out), 2);
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
  }
}

TEST(GameScript, PressesTypesShootsAndListsTheControls) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  testing_support::TempDir dir;
  const std::string png = dir.path() + "/settings.png";
  const std::string script =
      "{\"at\":1.0,\"press\":\"Settings\",\"wait\":60}\n"
      "{\"at\":2.0,\"press\":\"PlayerTwoName\",\"wait\":60}\n"
      "{\"at\":2.5,\"text\":\"Zoe\",\"wait\":60}\n"
      "{\"at\":3.0,\"key\":\"Enter\"}\n"
      "{\"at\":3.2,\"press\":\"NoSuchControl\"}\n"
      "{\"at\":3.5,\"screenshot\":\"" +
      png +
      "\"}\n"
      "{\"at\":4.0,\"quit\":true}\n";
  // The presses and the typing wait for their control or field, which a loaded machine may take
  // seconds to show (a screen's controls only once it has faded in); a step without a wait is
  // skipped at its time.
  std::string out;
  ASSERT_EQ(RunGame(dir, script, "--screen menu --list-controls", out), 0) << out;
  EXPECT_TRUE(std::filesystem::exists(png));
  EXPECT_NE(out.find("Script: no control NoSuchControl on screen; skipped"), std::string::npos);
  // The settings are on screen at the end: their controls are listed, the menu's are not.
  EXPECT_NE(out.find("\nBack\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nPlayerTwoName\n"), std::string::npos);
  EXPECT_EQ(out.find("\nPlay\n"), std::string::npos);
  // The typed name was kept (read back with the sqlite3 tool when it is there).
  const std::string query = "sqlite3 " + Quote(dir.path() + "/prefs.sqlite") +
                            " \"select value from prefs where key='PlayerTwoName'\" > " +
                            Quote(dir.path() + "/name.txt");
  if (std::system(query.c_str()) == 0) {
    EXPECT_EQ(Slurp(dir.path() + "/name.txt"), "Zoe\n");
  }
}
