// morvantis-lan's start-up failures, inside a network namespace of its own so that the port it
// wants is free of every other test: a port another program holds and a bad --port end the tool
// with a clear line and a non-zero exit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/game/net/Namespaces.h"

namespace {

using namespace nettest;

struct ToolRun {
  int exit = -1;
  std::string output;
};

ToolRun RunTool(const std::string& ns, const std::string& args) {
  std::string bin = std::string(MORVANTIS_BIN_DIR) + "/morvantis-lan";
  ToolRun r;
  FILE* f = popen(("ip netns exec " + ns + " " + bin + " " + args + " 2>&1").c_str(), "r");
  char buf[512];
  while (fgets(buf, sizeof buf, f)) r.output += buf;
  int status = pclose(f);
  r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class LanTool : public NamespaceTest {};

TEST_F(LanTool, BusyPortEndsWithAClearErrorAndExitOne) {
  for (int type : {SOCK_STREAM, SOCK_DGRAM}) {
    SCOPED_TRACE(type == SOCK_STREAM ? "tcp" : "udp");
    int holder = -1;
    RunIn(ns_.a(), [&] {
      holder = socket(AF_INET, type, 0);
      sockaddr_in at{};
      at.sin_family = AF_INET;
      at.sin_port = htons(kPort);
      ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
      if (type == SOCK_STREAM) {
        ASSERT_EQ(listen(holder, 1), 0);
      }
    });
    ToolRun r = RunTool(ns_.a(), "--port 45575 --name Ana --timeout 3");
    close(holder);
    EXPECT_EQ(r.exit, 1) << r.output;
    std::string line = std::string("morvantis-lan: cannot use port 45575 (") +
                       (type == SOCK_STREAM ? "tcp" : "udp") + "): Address already in use\n";
    EXPECT_NE(r.output.find(line), std::string::npos) << r.output;
  }
}

TEST_F(LanTool, BadPortSaysWhyAndExitsTwo) {
  for (const char* port : {"70000", "0", "12x", "-5"}) {
    SCOPED_TRACE(port);
    ToolRun r = RunTool(ns_.a(), std::string("--name Ana --port ") + port);
    EXPECT_EQ(r.exit, 2) << r.output;
    EXPECT_NE(r.output.find(std::string("morvantis-lan: --port \"") + port + "\": "),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("a whole number from 1 to 65535"), std::string::npos) << r.output;
  }
}

}  // namespace
