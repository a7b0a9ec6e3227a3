#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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
