// The game program under a virtual X server: an attract-mode frame saved as PNG is a real picture
// with the board, the coin and the score bar where the top-down view puts them; the interface
// cache shows what the interface draws; a benchmark times the screen it is asked for.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/prefs/Prefs.h"
#include "engine/window/Png.h"
#include "game/board/Catalogue.h"
#include "game/match/CameraTemplate.h"
#include "support/World.h"

namespace {

struct Rgb {
  int r, g, b;
  int Max() const { return std::max({r, g, b}); }
  int Min() const { return std::min({r, g, b}); }
};

Rgb At(const engine::png::Image& im, int x, int y) {
  const uint8_t* p = &im.pixels[(static_cast<size_t>(y) * im.width + x) * im.channels];
  return {p[0], p[1], p[2]};
}

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The game under a virtual X server, as every test here runs it: `env` settings before it,
// `args` (options and redirections) after it. Under the sanitizer presets the GL driver and X
// libraries leak at exit and run threads the thread sanitizer cannot see into; those reports are
// not ours.
std::string GameCommand(const std::string& env, const std::string& args) {
  return env + (env.empty() ? "" : " ") + "ASAN_OPTIONS=detect_leaks=0 TSAN_OPTIONS=suppressions=" +
         Quote(std::string(MORVANTIS_SOURCE_DIR) + "/tests/tsan-gl-driver.supp") +
         " xvfb-run -a -s '-screen 0 1280x720x24' " +
         Quote(std::string(MORVANTIS_BIN_DIR) + "/morvantis") + " " + args;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The catalogue index of an entry by its id.
template <class List>
int IndexOf(const List& items, const std::string& id) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i]->id == id) return static_cast<int>(i);
  ADD_FAILURE() << "no catalogue entry " << id;
  return 0;
}

// Board, nails, coin and view fixed through the preference store of a fresh data folder: the green
// painted board, brass nails, the grey quarter, the top-down view (the board fills the middle of
// the picture whatever the coin does).
void WritePrefs(const std::string& dir) {
  auto cat = com::quennerbolt::morvantis::Catalogue::Load();
  int board = IndexOf(cat->boardItems, "board-painted-green");
  int nail = IndexOf(cat->nailItems, "nail-brass");
  int coin = 0;
  for (size_t i = 0; i < cat->coins->list.size(); ++i)
    if (cat->coins->list[i]->text == "coin-us-quarter") coin = static_cast<int>(i);
  int top = 0;
  auto views = ::CameraTemplate::LoadAuthored();
  for (size_t i = 0; i < views.size(); ++i)
    if (views[i]->ortho) top = static_cast<int>(i);
  // Written through the game's own store, as the game will read it.
  engine::SqlitePrefsStore store(dir + "/prefs.sqlite");
  store.Set("BoardIndex", engine::PrefValue(board));
  store.Set("PinType", engine::PrefValue(nail));
  store.Set("SelectedCoin", engine::PrefValue(coin));
  store.Set("CameraIndex", engine::PrefValue(top));
}

TEST(GameWindow, AutoplayScreenshotShowsBoardCoinAndScoreBar) {
  if (!HaveXvfb())
    GTEST_SKIP() << "xvfb-run is not installed: the window test needs a virtual X server";
  testing_support::TempDir dir;
  WritePrefs(dir.path());
  const std::string png = dir.path() + "/shot.png";
  // The picture is taken once play is under way (the match on the play screen, its turn clock
  // running, no announcement over the board), however long a loaded machine takes to get there.
  const std::string script = dir.path() + "/shot.jsonl";
  std::ofstream(script) << "{\"at\":1,\"screenshot\":\"" << png
                        << "\",\"when\":\"play\",\"wait\":120}\n{\"at\":1.1,\"quit\":true}\n";
  const std::string cmd =
      GameCommand("", "--autoplay --windowed 1280x720 --script " + Quote(script) + " --data-dir " +
                          Quote(dir.path()) + " >" + Quote(dir.path() + "/out.txt") + " 2>&1");
  int rc = std::system(cmd.c_str());
  ASSERT_EQ(rc, 0) << "the game failed: " << cmd;
  engine::png::Image im = engine::png::Read(png);
  ASSERT_EQ(im.width, 1280);
  ASSERT_EQ(im.height, 720);

  // A real picture: thousands of colours, not a cleared screen.
  std::set<int> colours;
  for (int y = 0; y < im.height; y += 2)
    for (int x = 0; x < im.width; x += 2) {
      Rgb c = At(im, x, y);
      colours.insert(c.r << 16 | c.g << 8 | c.b);
    }
  EXPECT_GT(colours.size(), 2000u);

  // The board: green paint in the middle of the picture, the dark table cloth beside it.
  int green = 0, samples = 0;
  for (int y = 200; y <= 520; y += 16)
    for (int x = 500; x <= 780; x += 16) {
      Rgb c = At(im, x, y);
      ++samples;
      if (c.g > c.r + 25 && c.g > c.b + 10) ++green;
    }
  EXPECT_GT(green, samples * 3 / 4) << "the board is not in the middle of the picture";
  Rgb table = At(im, 120, 400);
  EXPECT_LT(table.Max(), 140) << "the table beside the board should be dark";
  EXPECT_FALSE(table.g > table.r + 25 && table.g > table.b + 10);

  // The score bar across the top: over most of the width the band differs from the table.
  int bar = 0, barSamples = 0;
  for (int x = 240; x <= 1040; x += 20) {
    Rgb c = At(im, x, 52);
    ++barSamples;
    if (std::abs(c.r - table.r) + std::abs(c.g - table.g) + std::abs(c.b - table.b) > 60) ++bar;
  }
  EXPECT_GT(bar, barSamples * 3 / 4) << "no score bar across the top of the picture";
  Rgb first = At(im, 400, 70);
  EXPECT_GT(first.b, first.r + 40) << "player one's half of the bar wears player one's blue";

  // The coin: a grey metal disc on the green board (a solid 5 × 5 patch of grey; the brass nails
  // are yellow and the painted lines too thin for such a patch), searched inside the rails.
  int coinPatches = 0;
  for (int y = 200; y < 640; ++y)
    for (int x = 475; x < 805; ++x) {
      bool grey = true;
      for (int dy = 0; dy < 5 && grey; ++dy)
        for (int dx = 0; dx < 5 && grey; ++dx) {
          Rgb c = At(im, x + dx, y + dy);
          if (c.Max() - c.Min() > 30 || c.Max() < 80 || c.Max() > 250) grey = false;
        }
      if (grey) ++coinPatches;
    }
  EXPECT_GT(coinPatches, 3) << "no coin on the board";
  EXPECT_LT(coinPatches, 1500) << "grey patches all over the board, not one coin";
  std::printf("colours %zu, green %d/%d, bar %d, coin patches %d\n", colours.size(), green, samples,
              bar, coinPatches);
  if (std::getenv("MORVANTIS_KEEP_SHOT"))
    std::system(("cp " + Quote(png) + " " + Quote(std::getenv("MORVANTIS_KEEP_SHOT"))).c_str());
}

}  // namespace

// The interface cache checks every frame it shows against the interface drawn straight (its
// "verify" mode) on screens that slide in, change a little each frame and show live pictures.
TEST(GameWindow, InterfaceCacheShowsWhatTheInterfaceDraws) {
  if (!HaveXvfb())
    GTEST_SKIP() << "xvfb-run is not installed: the window test needs a virtual X server";
  const char* runs[] = {"--customise --screenshot-after 3", "--benchmark-frames 120",
                        "--benchmark-frames 120 --screen menu"};
  for (const char* args : runs) {
    SCOPED_TRACE(args);
    testing_support::TempDir dir;
    const std::string out = dir.path() + "/out.txt";
    // A benchmark ends after its frames; a screenshot would end it after a second of real time,
    // which a slow build (the thread sanitizer's) spends on a few frames.
    const bool benchmark = std::string(args).find("--benchmark-frames") != std::string::npos;
    const std::string shot = benchmark ? "" : " --screenshot " + Quote(dir.path() + "/shot.png");
    const std::string cmd = GameCommand(
        "MORVANTIS_UI_CACHE=verify", std::string(args) + shot + " --data-dir " + Quote(dir.path()) +
                                         " >" + Quote(out) + " 2>&1");
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "the game failed: " << cmd;
    const std::string text = ReadText(out);
    EXPECT_EQ(text.find("Interface cache differs"), std::string::npos) << text;
    size_t at = text.find("Interface cache: ");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_GT(std::atoi(text.c_str() + at + 17), 0) << "no frame was shown from the cache";
  }
}

// A benchmark times the screen it is asked to open (the menu, the settings: the controls on screen
// at the end are that screen's) with the attract mode's fixed steps and its JSON line; without a
// screen it plays the attract mode. A fresh data folder reports no error on the way.
TEST(GameWindow, BenchmarkTimesTheScreenItIsAskedToOpen) {
  if (!HaveXvfb())
    GTEST_SKIP() << "xvfb-run is not installed: the window test needs a virtual X server";
  struct Case {
    const char* args;
    const char* shown;     // a control of the screen timed
    const char* notShown;  // one of the other screens
  };
  for (const Case& c : {Case{"--screen menu", "Play", "Pause"},
                        Case{"--screen settings", "Language", "Play"}, Case{"", "Pause", "Play"}}) {
    SCOPED_TRACE(c.args);
    testing_support::TempDir dir;
    const std::string out = dir.path() + "/out.txt", err = dir.path() + "/err.txt";
    const std::string cmd = GameCommand(
        "", std::string("--benchmark-frames 20 --list-controls ") + c.args + " --data-dir " +
                Quote(dir.path() + "/data") + " >" + Quote(out) + " 2>" + Quote(err));
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "the game failed: " << cmd;
    std::ifstream in(out);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    const auto figures = nlohmann::json::parse(line);
    EXPECT_EQ(figures["frames"], 20);
    EXPECT_GT(figures["first_game_frame_ms"].get<double>(), 0);
    std::set<std::string> controls;
    while (std::getline(in, line)) controls.insert(line);
    EXPECT_TRUE(controls.count(c.shown)) << "not on screen: " << c.shown;
    EXPECT_FALSE(controls.count(c.notShown)) << "on screen: " << c.notShown;
    std::ifstream errors(err);
    for (std::string said; std::getline(errors, said);)
      EXPECT_NE(said.rfind("error:", 0), 0u) << said;
  }
}

// Part of a match in which every scene drawn again only where objects changed is drawn a second
// time in full and compared, pixel for pixel; it runs on past the camera's first moves (drawn
// into the smaller buffer of a moving view) to the partial redraws after the view settled.
TEST(GameWindow, PartialSceneRedrawsMatchFullOnes) {
  if (!HaveXvfb())
    GTEST_SKIP() << "xvfb-run is not installed: the window test needs a virtual X server";
  testing_support::TempDir dir;
  const std::string out = dir.path() + "/out.txt";
  const std::string cmd = GameCommand("MORVANTIS_SCENE_REUSE=verify",
                                      "--benchmark-frames 600 --windowed 800x450 "
                                      "--data-dir " +
                                          Quote(dir.path()) + " >" + Quote(out) + " 2>&1");
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "the game failed: " << cmd;
  const std::string text = ReadText(out);
  EXPECT_EQ(text.find("Scene partial redraw differs"), std::string::npos) << text;
  size_t at = text.find("Scene reuse: ");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_GT(std::atoi(text.c_str() + at + 13), 0) << "no frame was drawn partly";
  EXPECT_NE(text.find(", 0 differed"), std::string::npos) << text;
  size_t moving = text.find("\"moving_frames\":");
  ASSERT_NE(moving, std::string::npos) << text;
  EXPECT_GT(std::atoi(text.c_str() + moving + 16), 0) << "no frame was drawn smaller";
}

// Frames that would show the window's picture again (the scene reused, the interface the same)
// are neither drawn nor presented, and counted; the others are.
TEST(GameWindow, BenchmarkCountsFramesThatKeepTheWindowsPicture) {
  if (!HaveXvfb())
    GTEST_SKIP() << "xvfb-run is not installed: the window test needs a virtual X server";
  testing_support::TempDir dir;
  const std::string out = dir.path() + "/out.txt";
  const std::string cmd = GameCommand("", "--benchmark-frames 240 --data-dir " + Quote(dir.path()) +
                                              " >" + Quote(out) + " 2>/dev/null");
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "the game failed: " << cmd;
  std::ifstream in(out);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  const auto figures = nlohmann::json::parse(line);
  const long unchanged = figures["unchanged_frames"], unpresented = figures["unpresented_frames"];
  EXPECT_EQ(figures["frames"], 240);
  EXPECT_GT(unpresented, 0) << line;
  // Only frames whose scene was reused can keep the picture, and the clock's tenths change the
  // interface every few of them.
  EXPECT_LT(unpresented, unchanged) << line;
}
