/*
 * Checks the quality option at two levels. The first test parses argument lists in process and
 * looks at the resulting AppOptions; the second runs the demo for two frames under a virtual X
 * server and searches its printed output for the tier and the multisampling that were really used.
 * The second needs external programs and a software renderer, and skips itself where they are
 * absent.
 */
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

TEST(QualityOption, ParsedOrRejected) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    RenderQuality quality;
  };
  const Case cases[] = {
      {{"--quality", "low"}, true, RenderQuality::Low},
      {{"--quality=high"}, true, RenderQuality::High},
      {{"--quality", "auto"}, true, RenderQuality::Auto},
      {{}, true, RenderQuality::Auto},
      {{"--quality", "medium"}, false, RenderQuality::Auto},
      {{"--quality"}, false, RenderQuality::Auto},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"prog"};
    // The parser gets a full argument vector, so the program name stays in front and the case's
    // own arguments follow it.
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    AppOptions o;
    CommandLine cli("prog", "");
    AddAppOptions(cli, o);
    auto outcome = cli.Parse(static_cast<int>(argv.size()), argv.data());
    // Labels a failure with the option's value when there is one: "low" for two arguments, the
    // whole "--quality=high" for one, and "prog" for none.
    SCOPED_TRACE(argv.size() > 2 ? argv[2] : argv.back());
    EXPECT_EQ(outcome.kind == CommandLine::Outcome::Kind::Run, c.ok) << outcome.message;
    if (!c.ok) {
      // A refusal must name the option, and the options are not compared after it.
      EXPECT_NE(outcome.message.find("--quality"), std::string::npos) << outcome.message;
      continue;
    }
    EXPECT_EQ(o.quality, c.quality);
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
    // The empty MORVANTIS_QUALITY replaces a value inherited from the caller's environment.
    // xvfb-run -a picks a free display number, and stderr joins stdout in the file so that the
    // searches below see both.
    std::string cmd =
        std::string("ASAN_OPTIONS=detect_leaks=0 TSAN_OPTIONS=suppressions=") +
        MORVANTIS_SOURCE_DIR +
        "/tests/tsan-gl-driver.supp MORVANTIS_QUALITY= xvfb-run -a -s \"-screen 0 1280x720x24\" " +
        MORVANTIS_BIN_DIR + "/morvantis-demo --benchmark-frames 2 " + c.args + " >" + out + " 2>&1";
    // Stops the test here, because without a successful run the file has no result worth
    // searching.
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
