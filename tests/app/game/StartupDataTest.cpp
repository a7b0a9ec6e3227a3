// The game program against damaged data, as a player would meet it: a damaged text document or
// catalogue file stops the start with one line naming the file and the problem and exit status 1
// (never an abort); damaged stored settings are logged and the game starts on the defaults.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "support/World.h"

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& s) { return "'" + s + "'"; }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct GameRun {
  int status = -1;  // exit status, or -1 when the program did not exit by itself
  std::string err;
};

// Runs the game with `assets` as its assets folder and `data` as its data folder.
GameRun RunGame(const std::string& assets, const std::string& data, const std::string& args,
                const std::string& prefix = "") {
  const std::string err = data + "/stderr.txt";
  // Under the sanitizer presets the GL driver and X libraries leak at exit and run threads the
  // thread sanitizer cannot see into; those reports are not ours.
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 TSAN_OPTIONS=suppressions=" +
                          Quote(std::string(MORVANTIS_SOURCE_DIR) + "/tests/tsan-gl-driver.supp") +
                          " MORVANTIS_ASSETS=" + Quote(assets) + " " + prefix +
                          Quote(std::string(MORVANTIS_BIN_DIR) + "/morvantis") + " " + args +
                          " --data-dir " + Quote(data) + " >/dev/null 2>" + Quote(err);
  GameRun r;
  const int rc = std::system(cmd.c_str());
  if (WIFEXITED(rc)) r.status = WEXITSTATUS(rc);
  r.err = ReadAll(err);
  return r;
}

// A copy of the shipped assets that a test may damage.
std::string CopyAssets(const std::string& dir) {
  const std::string assets = dir + "/assets";
  fs::copy(std::string(MORVANTIS_SOURCE_DIR) + "/assets", assets, fs::copy_options::recursive);
  return assets;
}

void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(g());
  return s;
}

TEST(GameStart, DamagedTextsOrCatalogueStopWithOneLineAndStatusOne) {
  struct Case {
    const char* what;
    std::function<void(const std::string& assets)> damage;
    std::string line;  // the start of the one line on standard error, after "morvantis: "
  };
  auto loc = [](const std::string& a) { return a + "/localization.json"; };
  const Case cases[] = {
      {"empty texts", [&](auto& a) { Write(loc(a), ""); },
       "localization.json: (document): not valid JSON"},
      {"random bytes", [&](auto& a) { Write(loc(a), RandomBytes(4096, 1)); },
       "localization.json: (document): not valid JSON"},
      {"truncated",
       [&](auto& a) {
         std::string t = ReadAll(loc(a));
         Write(loc(a), t.substr(0, t.size() / 2));
       },
       "localization.json: (document): not valid JSON"},
      {"wrong type", [&](auto& a) { Write(loc(a), "[1, 2, 3]"); },
       "localization.json: (document): must be an object"},
      {"missing key", [&](auto& a) { Write(loc(a), R"({"languages": ["en"], "cpuNames": []})"); },
       "localization.json: strings: is missing"},
      {"no computer names",
       [&](auto& a) { Write(loc(a), R"({"languages": ["en"], "strings": []})"); },
       "localization.json: cpuNames: has no computer names for \"en\""},
      {"50 MB of garbage", [&](auto& a) { Write(loc(a), RandomBytes(50u << 20, 2)); },
       "localization.json: (document): "},
      {"missing file", [&](auto& a) { fs::remove(loc(a)); },
       "localization.json: (file): is missing"},
      {"a folder", [&](auto& a) { fs::remove(loc(a)), fs::create_directory(loc(a)); },
       "localization.json: (file): is a folder, not a file"},
      {"a coin a mile wide",
       [&](auto& a) {
         std::string t = ReadAll(a + "/catalogue/coins.json");
         t.replace(t.find("\"diameter\": 24.26"), 17, "\"diameter\": 1e300");
         Write(a + "/catalogue/coins.json", t);
       },
       "catalogue/coins.json: list[0].diameter: must lie between 10 and 50"},
      {"a camera beyond the board",
       [&](auto& a) {
         std::string t = ReadAll(a + "/catalogue/cameras.json");
         t.replace(t.find("\"distance\": 4"), 13, "\"distance\": 1e300");
         Write(a + "/catalogue/cameras.json", t);
       },
       "catalogue/cameras.json: views[0].distance: must lie between 0.01 and 100"},
  };
  for (const Case& c : cases) {
    testing_support::TempDir dir;
    const std::string assets = CopyAssets(dir.path());
    c.damage(assets);
    GameRun r = RunGame(assets, dir.path(), "--autoplay");
    EXPECT_EQ(r.status, 1) << c.what << ": " << r.err;
    EXPECT_EQ(r.err.rfind("morvantis: " + c.line, 0), 0u) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find("(assets folder " + assets + ")"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
  }
}

// The texts cannot be read by the program: run as "nobody" when the tests run as root (root reads
// any file).
TEST(GameStart, UnreadableTextsStopWithOneLine) {
  testing_support::TempDir dir;
  fs::permissions(dir.path(), fs::perms::all);
  const std::string assets = CopyAssets(dir.path());
  fs::permissions(assets + "/localization.json", fs::perms::none);
  std::string prefix;
  if (geteuid() == 0) {
    if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  const std::string data = dir.path() + "/data";
  fs::create_directory(data);
  fs::permissions(data, fs::perms::all);
  GameRun r = RunGame(assets, data, "--autoplay", prefix);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err.rfind("morvantis: localization.json: (file): cannot be read", 0), 0u) << r.err;
}

// A store damaged from outside (a row without a key, values out of range or beyond 32 bits, a
// colour the catalogue no longer has, a language the texts lack) no longer stops every start: the
// game starts on the defaults, says what it ignored, and leaves the file where it is.
TEST(GameStart, DamagedStoredSettingsAreLoggedAndTheGameStarts) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run is not installed: the game needs a virtual X server";
  testing_support::TempDir dir;
  const std::string store = dir.path() + "/prefs.sqlite";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
    const char* sql =
        "CREATE TABLE prefs (key TEXT, type INTEGER, value);"
        "INSERT INTO prefs VALUES (NULL, 0, 1);"
        "INSERT INTO prefs VALUES ('MatchTime', 0, 2147483647);"
        "INSERT INTO prefs VALUES ('TurnTimer', 0, 1099511627776);"
        "INSERT INTO prefs VALUES ('AILevel', 2, 'five');"
        "INSERT INTO prefs VALUES ('PlayerOneColor', 0, 99);"
        "INSERT INTO prefs VALUES ('PlayerOneAlternateColor', 0, -1);"
        "INSERT INTO prefs VALUES ('CurrentLanguage', 2, 'de');";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  const std::string shot = dir.path() + "/shot.png";
  GameRun r =
      RunGame(std::string(MORVANTIS_SOURCE_DIR) + "/assets", dir.path(),
              "--autoplay --windowed 640x360 --screenshot " + Quote(shot) + " --screenshot-after 1",
              "xvfb-run -a -s '-screen 0 640x360x24' ");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(shot)) << r.err;
  for (const char* said : {"a row without a key is skipped",
                           "\"TurnTimer\" holds 1099511627776, beyond a 32-bit integer; skipped",
                           "Setting \"MatchTime\": stored value 2147483647 is not a whole number",
                           "Setting \"AILevel\": stored value \"five\" (a text)",
                           "Setting \"PlayerOneColor\": 99 is not among the 8 entries of its list",
                           "Setting \"PlayerOneAlternateColor\": stored value -1",
                           "Setting \"CurrentLanguage\": the texts have no language \"de\""})
    EXPECT_NE(r.err.find(said), std::string::npos) << said << "\n" << r.err;
  EXPECT_EQ(r.err.find("Failed to read preferences file"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(store + ".damaged-1"));
}

}  // namespace
