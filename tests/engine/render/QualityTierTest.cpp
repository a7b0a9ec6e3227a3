#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/window/App.h"
#include "support/World.h"

using namespace engine;

TEST(QualityOption, ParsedAndRemovedOrRejected) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    RenderQuality quality;
  };
  const Case cases[] = {
      {{"--quality", "low", "--extra"}, true, RenderQuality::Low},
      {{"--quality", "high"}, true, RenderQuality::High},
      {{"--quality", "auto"}, true, RenderQuality::Auto},
      {{"--extra"}, true, RenderQuality::Auto},
      {{"--quality", "medium"}, false, RenderQuality::Auto},
      {{"--quality"}, false, RenderQuality::Auto},
  };
  for (const auto& c : cases) {
    std::vector<std::string> storage = {"prog"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(storage.size());
    AppOptions o;
    std::string error;
    bool ok = ParseAppArguments(argc, argv.data(), o, error);
    SCOPED_TRACE(storage.size() > 2 ? storage[2] : storage.back());
    EXPECT_EQ(ok, c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find("--quality"), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(o.quality, c.quality);
    // Only the program's own arguments remain.
    bool extra = std::find(c.args.begin(), c.args.end(), "--extra") != c.args.end();
    ASSERT_EQ(argc, extra ? 2 : 1);
    if (extra) {
      EXPECT_STREQ(argv[1], "--extra");
    }
    EXPECT_EQ(argv[argc], nullptr);
  }
}

// The demo under the virtual X server runs on the software renderer: the automatic choice is the
// low tier (no multisampling); asking for the high tier gets 4× MSAA.
TEST(QualityOption, SoftwareRendererPicksLowTierUnlessAskedOtherwise) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb); the window test needs it";
  struct Case {
    const char* args;
    const char* expect;
  };
  const Case cases[] = {
      {"", "\"msaa\":0,\"quality\":\"low\""},
      {"--quality high", "\"msaa\":4,\"quality\":\"high\""},
  };
  for (const auto& c : cases) {
    testing_support::TempDir dir;
    std::string out = dir.path() + "/out.txt";
    std::string cmd =
        std::string("ASAN_OPTIONS=detect_leaks=0 TSAN_OPTIONS=suppressions=") +
        MORVANTIS_SOURCE_DIR +
        "/tests/tsan-gl-driver.supp MORVANTIS_QUALITY= xvfb-run -a -s \"-screen 0 1280x720x24\" " +
        MORVANTIS_BIN_DIR + "/morvantis-demo --benchmark-frames 2 " + c.args + " >" + out + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().find("llvmpipe") == std::string::npos &&
        text.str().find("softpipe") == std::string::npos)
      GTEST_SKIP() << "not a software renderer here";
    EXPECT_NE(text.str().find(c.expect), std::string::npos) << c.args << "\n" << text.str();
  }
}
