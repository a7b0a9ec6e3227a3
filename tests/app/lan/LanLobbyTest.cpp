// The lobby and the match between two real copies of morvantis-lan in two network namespaces:
// ready, taking it back, the countdown at both ends, both starting within a bound of each other,
// one copy leaving, and a whole match that ends with the same result line at both ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/net/Namespaces.h"

namespace {

using namespace nettest;
using Clock = std::chrono::steady_clock;

struct Line {
  double at;  // seconds since the run began, as the test read it
  std::string text;
};

struct Copy {
  std::vector<Line> lines;
  size_t Count(const std::string& part) const {
    size_t n = 0;
    for (const auto& l : lines) n += l.text.find(part) != std::string::npos;
    return n;
  }
  const Line* First(const std::string& part) const {
    for (const auto& l : lines)
      if (l.text.find(part) != std::string::npos) return &l;
    return nullptr;
  }
  std::string All() const {
    std::string out;
    for (const auto& l : lines) out += l.text;
    return out;
  }
};

class LanLobby : public NamespaceTest {
 protected:
  // Runs one copy in each namespace (the second 0.3 s after the first) until both end.
  std::pair<Copy, Copy> RunBoth(const std::string& argsA, const std::string& argsB) {
    std::string bin = std::string(MORVANTIS_BIN_DIR) + "/morvantis-lan";
    auto start = Clock::now();
    Copy a, b;
    auto run = [&](const std::string& ns, const std::string& args, Copy& out) {
      FILE* f = popen(
          ("ip netns exec " + ns + " " + bin + " --port 45575 --lobby " + args + " 2>/dev/null")
              .c_str(),
          "r");
      char buf[1024];
      while (fgets(buf, sizeof buf, f))
        out.lines.push_back({std::chrono::duration<double>(Clock::now() - start).count(), buf});
      pclose(f);
    };
    std::thread ta([&] { run(ns_.a(), argsA, a); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::thread tb([&] { run(ns_.b(), argsB, b); });
    ta.join();
    tb.join();
    return {a, b};
  }
  void SetUp() override {
    NamespaceTest::SetUp();
    if (access((std::string(MORVANTIS_BIN_DIR) + "/morvantis-lan").c_str(), X_OK) != 0)
      GTEST_SKIP() << "morvantis-lan is not built";
  }
};

TEST_F(LanLobby, BothReadyCountDownAndStartTogether) {
  auto [a, b] = RunBoth("--name Ana --ready --countdown 1 --timeout 10",
                        "--name Bea --ready --countdown 1 --timeout 10");
  for (const Copy* c : {&a, &b}) {
    SCOPED_TRACE(c->All());
    EXPECT_EQ(c->Count(R"("event":"prestart","seconds":1.0)"), 1u);
    EXPECT_EQ(c->Count(R"("event":"session-start")"), 1u);
    EXPECT_EQ(c->Count(R"("event":"synchronized")"), 1u);
    EXPECT_EQ(c->Count(R"("event":"cancel-prestart")"), 0u);
  }
  // Each names the other; the copy that accepted the call plays index 0 at both ends.
  EXPECT_EQ(a.Count(R"("name":"Bea")") + b.Count(R"("name":"Ana")"), 2u);
  EXPECT_EQ(a.Count(R"("index":0,"as":"client")") + b.Count(R"("index":0,"as":"client")"), 1u);
  // Each counts down from its own second flag: the starts differ by the last notice's trip.
  const Line* sa = a.First("session-start");
  const Line* sb = b.First("session-start");
  ASSERT_TRUE(sa && sb);
  EXPECT_LT(std::abs(sa->at - sb->at), 0.3) << sa->at << " " << sb->at;
}

TEST_F(LanLobby, ReadyTakenBackStopsTheCountdownAndReadyAgainStartsItAfresh) {
  auto [a, b] = RunBoth("--name Ana --ready --cancel-after 0.4 --countdown 1.5 --timeout 12",
                        "--name Bea --ready --countdown 1.5 --timeout 12");
  for (const Copy* c : {&a, &b}) {
    SCOPED_TRACE(c->All());
    EXPECT_EQ(c->Count(R"("event":"prestart","seconds":1.5)"), 2u);  // the full length again
    EXPECT_EQ(c->Count(R"("event":"cancel-prestart")"), 1u);
    EXPECT_EQ(c->Count(R"("event":"session-start")"), 1u);
  }
  EXPECT_EQ(a.Count(R"("event":"cancel-ready","remote":false)"), 1u);
  EXPECT_EQ(b.Count(R"("event":"cancel-ready","remote":true)"), 1u);
  // The start came only after the second countdown ran whole (less the time lines take to be
  // read on a busy machine).
  const Line* cancel = b.First("cancel-prestart");
  const Line* start = b.First("session-start");
  ASSERT_TRUE(cancel && start);
  EXPECT_GT(start->at - cancel->at, 1.2);
}

TEST_F(LanLobby, OneLeavingPutsTheOtherBackToSearching) {
  auto [a, b] =
      RunBoth("--name Ana --leave-after 0.8 --timeout 6", "--name Bea --ready --timeout 3");
  SCOPED_TRACE(b.All());
  EXPECT_EQ(a.Count(R"("event":"leaving")"), 1u) << a.All();
  EXPECT_EQ(b.Count(R"("event":"ready","remote":false)"), 1u);
  EXPECT_EQ(b.Count(R"("event":"disconnected")"), 1u);
  EXPECT_EQ(b.Count(R"("event":"searching")"), 1u);
  EXPECT_EQ(b.Count(R"("event":"session-start")"), 0u);
}

// A whole one-minute match, the loop four times faster than real time at both ends: the computer
// takes each side's shots on its own copy, and both print the same result line.
TEST_F(LanLobby, WholeMatchEndsWithTheSameResultAtBothEnds) {
  const std::string common =
      " --ready --countdown 0.5 --play --autoplay --match-time 1 --speed 4 --timeout 600";
  auto [a, b] = RunBoth("--name Ana" + common, "--name Bea" + common);
  const Line* ea = a.First(R"("event":"match-ended")");
  const Line* eb = b.First(R"("event":"match-ended")");
  ASSERT_TRUE(ea && eb) << a.All() << b.All();
  EXPECT_EQ(ea->text, eb->text);
  EXPECT_NE(ea->text.find(R"({"event":"match-ended","score":[)"), std::string::npos) << ea->text;
  // The caller's shots all reached the authority and were played.
  const Copy& follower = a.Count(R"("authority":false)") ? a : b;
  const Copy& authority = a.Count(R"("authority":false)") ? b : a;
  const Line* sent = follower.First(R"("event":"shots")");
  const Line* applied = authority.First(R"("event":"shots")");
  ASSERT_TRUE(sent && applied);
  std::string n = sent->text.substr(sent->text.find(":", sent->text.find("sent")) + 1);
  n = n.substr(0, n.find('}'));
  EXPECT_GT(std::stoi(n), 0) << sent->text;
  EXPECT_NE(applied->text.find(R"("applied":)" + n + R"(,"dropped":0)"), std::string::npos)
      << sent->text << applied->text;
  EXPECT_EQ(a.Count("match-aborted") + b.Count("match-aborted"), 0u);
}

// The authority vanishing mid-match ends it at the other copy with a clear line, no hang.
TEST_F(LanLobby, VanishedPeerEndsTheMatchWithAClearMessage) {
  const std::string common = " --ready --countdown 0.5 --play --autoplay --match-time 1";
  // The first copy's loop is cut off by its own time-out, a few seconds into the match.
  auto [a, b] = RunBoth("--name Ana --timeout 6" + common, "--name Bea --timeout 30" + common);
  const Copy& gone = a;
  const Copy& left = b;
  EXPECT_EQ(gone.Count(R"("event":"timeout")"), 1u) << gone.All();
  ASSERT_EQ(left.Count(R"("event":"match-aborted")"), 1u) << left.All();
  EXPECT_NE(left.First("match-aborted")->text.find("the other copy left the match"),
            std::string::npos);
  EXPECT_LT(left.First("match-aborted")->at, 12.0);  // well before its own time-out
}

}  // namespace
