#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "engine/window/Png.h"
#include "support/World.h"

// Runs the demo program in a virtual X server and checks that its screenshot is a real picture.
TEST(DemoProgram, ScreenshotUnderXvfbIsARealPicture) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb); the window test needs it";
  testing_support::TempDir dir;
  std::string shot = dir.path() + "/demo.png";
  // Under the sanitizer presets the GL driver and X libraries report their own leaks at exit and
  // run threads the thread sanitizer cannot see into; those reports are not ours.
  std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 TSAN_OPTIONS=suppressions=") +
                    MORVANTIS_SOURCE_DIR +
                    "/tests/tsan-gl-driver.supp xvfb-run -a -s \"-screen 0 1280x720x24\" " +
                    MORVANTIS_BIN_DIR + "/morvantis-demo --screenshot " + shot +
                    " --screenshot-after 0.5 >" + dir.path() + "/out.txt 2>&1";
  int rc = std::system(cmd.c_str());
  ASSERT_EQ(rc, 0) << "demo failed; see its output: " << cmd;
  ASSERT_TRUE(std::filesystem::exists(shot));
  engine::png::Image img = engine::png::Read(shot);
  EXPECT_EQ(img.width, 1280);
  EXPECT_EQ(img.height, 720);
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 2 < img.pixels.size(); i += img.channels)
    colours.insert(img.pixels[i] << 16 | img.pixels[i + 1] << 8 | img.pixels[i + 2]);
  EXPECT_GT(colours.size(), 5000u) << "a lit, textured scene has many distinct colours";
}

// The demo's coin tossed over the board with the camera still: most frames draw again only the
// coin and where its shadow falls, each checked against the whole scene drawn again, on both
// tiers (the high one multisampled, its shadow taps softer and wider).
TEST(DemoProgram, PartialRedrawsOfATossedCoinMatchFullOnes) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb); the window test needs it";
  for (const char* tier : {"low", "high"}) {
    SCOPED_TRACE(tier);
    testing_support::TempDir dir;
    const std::string out = dir.path() + "/out.txt";
    std::string cmd = std::string("MORVANTIS_SCENE_REUSE=verify ASAN_OPTIONS=detect_leaks=0 ") +
                      "TSAN_OPTIONS=suppressions=" + MORVANTIS_SOURCE_DIR +
                      "/tests/tsan-gl-driver.supp xvfb-run -a -s \"-screen 0 1280x720x24\" " +
                      MORVANTIS_BIN_DIR + "/morvantis-demo --toss --no-ui --size 640x360 " +
                      "--benchmark-frames 40 --quality " + tier + " >" + out + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "demo failed; see its output: " << cmd;
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("Scene partial redraw differs"), std::string::npos) << text;
    size_t at = text.find("Scene reuse: ");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_GT(std::atoi(text.c_str() + at + 13), 20) << text;
  }
}
