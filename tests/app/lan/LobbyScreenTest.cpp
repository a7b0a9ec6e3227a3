// The lobby screen in the game's window against a headless copy, in two network namespaces: the
// menu's "Local network" opens it, the other copy's name arrives, the ready button sends Ready,
// and both copies start the session; leaving the screen ends its lobby.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "tests/game/net/Namespaces.h"

namespace {

using namespace nettest;

std::string ReadAll(FILE* f) {
  std::string out;
  char buf[1024];
  while (fgets(buf, sizeof buf, f)) out += buf;
  pclose(f);
  return out;
}

class LobbyScreen : public NamespaceTest {
 protected:
  // The game's window in the first namespace, on the menu, driven by `script` (its output read
  // through the pipe). Without the leak check: the GL and D-Bus libraries leave allocations at
  // exit.
  FILE* OpenWindow(const std::string& dataDir, const std::string& script) {
    return popen(("ASAN_OPTIONS=detect_leaks=0 ip netns exec " + ns_.a() +
                  " xvfb-run -a -s '-screen 0 640x360x24' " + std::string(MORVANTIS_BIN_DIR) +
                  "/morvantis --windowed 640x360 --screen menu --data-dir " + dataDir +
                  " --script " + script + " 2>&1")
                     .c_str(),
                 "r");
  }
};

TEST_F(LobbyScreen, WindowCopyPairsReadiesAndStartsWithAHeadlessCopy) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run is not installed: the window test needs a virtual X server";
  std::string bin = MORVANTIS_BIN_DIR;
  char dir[] = "/tmp/morvantis-lobby-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string script = std::string(dir) + "/script.jsonl";
  // The menu entry waits for the menu to be shown, Ready comes late enough for a busy machine to
  // have paired, Leave after the window's own five-second countdown.
  std::ofstream(script) << R"({"at":1.5,"press":"LocalNetwork","wait":20})"
                           "\n"
                        << R"({"at":8.0,"press":"Ready","wait":10})"
                           "\n"
                        << R"({"at":18.0,"press":"Back","wait":5})"
                           "\n"
                        << R"({"at":19.0,"quit":true})"
                           "\n";
  FILE* window = OpenWindow(dir, script);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  FILE* headless =
      popen(("ip netns exec " + ns_.b() + " " + bin +
             "/morvantis-lan --port 45575 --name Bea --lobby --ready --countdown 1 --timeout 24 "
             "2>/dev/null")
                .c_str(),
            "r");
  std::string other = ReadAll(headless);
  std::string game = ReadAll(window);
  std::system((std::string("rm -rf ") + dir).c_str());
  EXPECT_NE(other.find(R"("event":"connected")"), std::string::npos) << other << game;
  EXPECT_NE(other.find(R"("event":"ready","remote":true)"), std::string::npos) << other;
  EXPECT_NE(other.find(R"("event":"session-start")"), std::string::npos) << other;
  EXPECT_NE(other.find(R"("event":"synchronized")"), std::string::npos) << other;
  // Leaving the screen ended the window's lobby and its connection; the menu building its screens
  // at start-up opened no lobby of its own (that one would end with a second line).
  size_t ends = 0;
  for (size_t at = game.find("Cancel listen"); at != std::string::npos;
       at = game.find("Cancel listen", at + 1))
    ++ends;
  EXPECT_EQ(ends, 1u) << game;
  // The window's countdown is the lobby's own five seconds; nothing failed on its side.
  for (const char* line : {"Discovery failed", "Error in", "Exception"})
    EXPECT_EQ(game.find(line), std::string::npos) << game;
}

}  // namespace

// A whole match from the window's lobby: the headless copy only waits to be called, so it is the
// authority and the window follows. The window's script waits for each screen (the lobby's ready
// button, the end-of-match panel's main menu button) instead of guessing times; the match is the
// headless copy's one minute, four times faster than real time, whose turns the window lets pass.
TEST_F(LobbyScreen, WindowFollowsAHeadlessAuthorityFromLobbyToResults) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run is not installed: the window test needs a virtual X server";
  std::string bin = MORVANTIS_BIN_DIR;
  char dir[] = "/tmp/morvantis-lanmatch-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string script = std::string(dir) + "/script.jsonl";
  std::ofstream(script) << R"({"at":1.5,"press":"LocalNetwork","wait":30})"
                           "\n"
                        << R"({"at":2.0,"press":"Ready","wait":60})"
                           "\n"
                        << R"({"at":2.5,"press":"MainMenu","wait":200})"
                           "\n"
                        << R"({"at":3.5,"press":"LocalNetwork","wait":20})"
                           "\n"
                        << R"({"at":4.5,"press":"Back","wait":10})"
                           "\n"
                        << R"({"at":6.0,"quit":true})"
                           "\n";
  FILE* window = OpenWindow(dir, script);
  FILE* headless = popen(("ip netns exec " + ns_.b() + " " + bin +
                          "/morvantis-lan --port 45575 --name Bea --lobby --ready --countdown 1 "
                          "--wait-for-call --play --autoplay --match-time 1 --speed 4 "
                          "--timeout 800 2>/dev/null")
                             .c_str(),
                         "r");
  std::string other = ReadAll(headless);
  std::string game = ReadAll(window);
  std::system((std::string("rm -rf ") + dir).c_str());
  EXPECT_NE(other.find(R"("event":"match-started","authority":true)"), std::string::npos)
      << other << game;
  EXPECT_NE(other.find(R"("event":"match-ended","score":[)"), std::string::npos) << other;
  // The window shot nothing (its turns timed out at the authority) and sent nothing refused.
  EXPECT_NE(other.find(R"("applied":0,"dropped":0)"), std::string::npos) << other;
  EXPECT_EQ(other.find("match-aborted"), std::string::npos) << other;
  // The end-of-match panel came up in the window and led back to the menu, and a new lobby could
  // be opened there: every press found its control.
  EXPECT_EQ(game.find("Script: no control"), std::string::npos) << game;
  // The match's connection and the second visit's lobby each ended once.
  size_t ends = 0;
  for (size_t at = game.find("Cancel listen"); at != std::string::npos;
       at = game.find("Cancel listen", at + 1))
    ++ends;
  EXPECT_EQ(ends, 2u) << game;
  for (const char* line : {"Error in", "Exception", "Network match ended early"})
    EXPECT_EQ(game.find(line), std::string::npos) << game;
}
