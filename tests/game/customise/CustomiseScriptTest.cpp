// The whole way through the game program under a virtual X server, driven by a script: from the
// main menu into the customisation screen, board 2, coin 3, nail model 1, formation 2, colours 4
// and 5, names "Ana" and "Bea", back, then a two-player match. The real store then holds those
// choices, and the match's picture is taken; the coins list shows its coins turning in their
// buttons (drawn by their own camera into a texture).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/prefs/Prefs.h"
#include "engine/window/Png.h"
#include "game/match/Setting.h"
#include "support/World.h"

namespace {

using namespace com::quennerbolt::morvantis;

// The coins' live pictures in a picture of the screen: the cells' background colour (the preview
// camera's clear colour, which nothing else on that list wears) and, in rows through the cells,
// short runs of other colours enclosed by it on both sides — a coin.
struct CoinCells {
  long background = 0;  // pixels of the cells' background
  int enclosed = 0;     // short runs of another colour between two stretches of background
};

CoinCells FindCoinCells(const engine::png::Image& im) {
  auto isBackground = [&](int x, int y) {
    const uint8_t* p =
        &im.pixels[(static_cast<size_t>(y) * im.width + x) * static_cast<size_t>(im.channels)];
    return std::abs(p[0] - 26) <= 3 && std::abs(p[1] - 31) <= 3 && std::abs(p[2] - 28) <= 3;
  };
  constexpr int kStretch = 10, kShortRun = 40;
  CoinCells found;
  for (int y = 0; y < im.height; ++y) {
    int stretch = 0, run = 0;
    bool open = false;  // a stretch of background came before the current run
    for (int x = 0; x < im.width; ++x) {
      if (isBackground(x, y)) {
        ++found.background;
        if (open && run > 0 && run <= kShortRun) {
          // The run is enclosed once background follows it for a stretch.
          int after = 0;
          while (x + after < im.width && after < kStretch && isBackground(x + after, y)) ++after;
          if (after == kStretch) ++found.enclosed;
        }
        run = 0;
        if (++stretch >= kStretch) open = true;
      } else {
        stretch = 0;
        if (++run > kShortRun) open = false;
      }
    }
  }
  return found;
}

}  // namespace

TEST(CustomiseScript, ChoicesMadeOnTheScreenAreStoredAndPlayed) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
  testing_support::TempDir data;
  const std::string shot = data.path() + "/match.png";
  const std::string coinsShot = data.path() + "/coins.png";
  // Icons may have to be drawn first (a fresh cache): the steps start well after.
  const double t0 = 12;
  struct Step {
    double after;
    std::string json;
  };
  const Step steps[] = {
      {0, R"("press":"Customise")"},
      {0.4, R"("press":"Board/2")"},
      {0.8, R"("press":"Coins")"},
      {1.2, R"("press":"Coin/3")"},
      {1.4, "\"screenshot\":\"" + coinsShot + "\""},
      {1.6, R"("press":"Nails")"},
      {2, R"("press":"Pin/1")"},
      {2.4, R"("press":"Formations")"},
      {2.8, R"("press":"Formation/2")"},
      {3.2, R"("press":"Colors")"},
      {3.4, R"("press":"Color/1")"},
      {3.6, R"("press":"Color/1/4")"},
      // Player two's swatch without opening the popup: the script opens it first.
      {4, R"("press":"Color/2/5")"},
      {4.4, R"("press":"Names")"},
      {4.8, R"("press":"Name/1")"},
      {4.95, R"("key":"Backspace")"},  // the account's name ("P") the game filled in
      {5.07, R"("text":"Ana")"},
      {5.33, R"("key":"Enter")"},
      {5.6, R"("press":"Name/2")"},
      {5.87, R"("text":"Bea")"},
      {6.13, R"("key":"Enter")"},
      {6.53, R"("press":"CustomiseBack")"},
      {7.2, R"("press":"TwoPlayers")"},
      {7.6, R"("press":"Play")"},
      {10.6, "\"screenshot\":\"" + shot + "\""},
      {11, R"("quit":true)"},
  };
  const std::string script = data.path() + "/script.jsonl";
  {
    std::ofstream out(script);
    // A press or a text waits for its control or field, the picture for play under way: a loaded
    // machine (or a sanitizer build) may take seconds to show a screen.
    for (const auto& s : steps) {
      const bool waits = s.json.rfind("\"press\"", 0) == 0 || s.json.rfind("\"text\"", 0) == 0;
      const bool matchShot = s.json.find(shot) != std::string::npos;
      out << "{\"at\":" << t0 + s.after << "," << s.json
          << (waits       ? ",\"wait\":60"
              : matchShot ? ",\"when\":\"play\",\"wait\":60"
                          : "")
          << "}\n";
    }
  }
  const std::string command =
      "ASAN_OPTIONS=detect_leaks=0 TSAN_OPTIONS=suppressions='" +
      std::string(MORVANTIS_SOURCE_DIR) +
      "/tests/tsan-gl-driver.supp' timeout 120 xvfb-run -a -n " +
      std::to_string(200 + ::getpid() % 700) + " -s '-screen 0 1280x720x24' " +
      std::string(MORVANTIS_BIN_DIR) + "/morvantis --user P --data-dir '" + data.path() +
      "' --screen menu --script '" + script + "' >'" + data.path() + "/out.txt' 2>&1";
  const int status = std::system(command.c_str());
  if (status != 0) {
    std::ifstream log(data.path() + "/out.txt");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    FAIL() << command << "\nexit " << status << "\n"
           << text.substr(text.size() > 4000 ? text.size() - 4000 : 0);
  }

  engine::Prefs::Use(std::make_unique<engine::SqlitePrefsStore>(data.path() + "/prefs.sqlite"));
  EXPECT_EQ(Setting::Get(Setting::BoardIndex), 2);
  EXPECT_EQ(Setting::Get(Setting::SelectedCoin), 3);
  EXPECT_EQ(Setting::Get(Setting::PinType), 1);
  EXPECT_EQ(Setting::Get(Setting::Formation), 2);
  EXPECT_EQ(Setting::Get(Setting::PlayerOneColor), 4);
  EXPECT_EQ(Setting::Get(Setting::PlayerTwoColor), 5);
  EXPECT_EQ(Setting::Get(Setting::PlayerOneName), "Ana");
  EXPECT_EQ(Setting::Get(Setting::PlayerTwoName), "Bea");
  engine::Prefs::Use(std::make_unique<engine::MemoryPrefsStore>());

  ASSERT_TRUE(std::filesystem::exists(shot));
  auto image = engine::png::Read(shot);
  EXPECT_EQ(image.width, 1280);
  if (const char* keep = std::getenv("MORVANTIS_KEEP_SHOT"))
    std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);

  // The coins list: eleven cells of the preview camera's picture, each with its coin.
  ASSERT_TRUE(std::filesystem::exists(coinsShot));
  const CoinCells cells = FindCoinCells(engine::png::Read(coinsShot));
  EXPECT_GT(cells.background, 11 * 1500) << "the cells of the coins' picture are not on screen";
  EXPECT_GE(cells.enclosed, 11 * 6) << "the cells show no coins";
}
