// Discovery between two network namespaces joined by a veth pair (root only). Every datagram stays
// inside the two namespaces this suite makes: 10.213.7.1 in one, 10.213.7.2 in the other.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <regex>

#include "engine/core/Log.h"
#include "game/net/EthernetDiscovery.h"
#include "game/net/EthernetSerializer.h"
#include "tests/game/net/NetTestSupport.h"
#include "tests/game/net/Namespaces.h"

namespace {

using namespace nettest;
using net::EthernetDiscovery;
using net::IPEndPoint;

using DiscoveryTest = NamespaceTest;

// One copy's discovery with its callbacks recorded.
struct Copy {
  explicit Copy(std::optional<std::string> host = std::nullopt)
      : discovery(kPort, std::move(host)) {
    // One announcement per Discover or Broadcast, so the tests can count them.
    discovery.SetAnnounceInterval(std::chrono::hours(1));
    discovery.OnServerFound += [this](const IPEndPoint& e) {
      std::lock_guard<std::mutex> g(mutex);
      found.push_back(e);
    };
    discovery.OnFail += [this](int code, const std::string& message) {
      std::lock_guard<std::mutex> g(mutex);
      fails.emplace_back(code, message);
    };
  }
  size_t Found() {
    std::lock_guard<std::mutex> g(mutex);
    return found.size();
  }
  size_t Fails() {
    std::lock_guard<std::mutex> g(mutex);
    return fails.size();
  }
  EthernetDiscovery discovery;
  std::mutex mutex;
  std::vector<IPEndPoint> found;
  std::vector<std::pair<int, std::string>> fails;
};

TEST_F(DiscoveryTest, CopiesFindEachOtherOncePerAnnouncementAndSkipThemselves) {
  Copy first, second;
  std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  EXPECT_TRUE(std::regex_match(first.discovery.host, uuid)) << first.discovery.host;
  EXPECT_NE(first.discovery.host, second.discovery.host);

  RunIn(ns_.a(), [&] { first.discovery.Discover(); });
  ASSERT_TRUE(WaitUntil([&] { return log_.Count("Found self") == 1; }));
  // The second copy's one announcement reaches the first copy, which was already listening.
  RunIn(ns_.b(), [&] { second.discovery.Discover(); });
  ASSERT_TRUE(WaitUntil([&] { return first.Found() == 1 && log_.Count("Found self") == 2; }));
  EXPECT_EQ(first.found[0], (IPEndPoint{kAddrB, kPort}));
  EXPECT_EQ(log_.Count("Found server: 10.213.7.2"), 1u);
  EXPECT_EQ(second.Found(), 0u);
  // A fresh announcement of the first copy: now the second copy finds it.
  first.discovery.Broadcast();
  ASSERT_TRUE(WaitUntil([&] { return second.Found() == 1 && log_.Count("Found self") == 3; }));
  EXPECT_EQ(second.found[0], (IPEndPoint{kAddrA, kPort}));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // room for any stray repeat
  EXPECT_EQ(first.Found(), 1u);
  EXPECT_EQ(second.Found(), 1u);
  EXPECT_EQ(log_.Count("Looking for host"), 3u);
  EXPECT_EQ(log_.Count("Sent host guid"), 3u);
  EXPECT_EQ(first.Fails() + second.Fails(), 0u);
}

TEST_F(DiscoveryTest, BadDatagramsAreSkippedAndListeningGoesOn) {
  Copy copy("host-a");
  RunIn(ns_.a(), [&] { copy.discovery.Discover(); });
  ASSERT_TRUE(WaitUntil([&] { return log_.Count("Found self") == 1; }));
  std::mt19937 rng(7);
  std::vector<std::uint8_t> junk(97);
  for (auto& b : junk) b = static_cast<std::uint8_t>(rng());
  junk[0] = 0x00;  // starts like a stream, then goes wrong
  auto whole = net::EthernetSerializer().Serialize(net::EthHostId("host-b"));
  std::vector<std::vector<std::uint8_t>> bad = {
      junk,
      {whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)},  // cut short
      {},                                                                    // empty
      std::vector<std::uint8_t>(60000, 0x00),                                // large and void
  };
  for (const auto& datagram : bad) SendDatagram(ns_.b(), kAddrA, datagram);
  ASSERT_TRUE(WaitUntil([&] {
    return log_.CountPrefix("Skipped a datagram from 10.213.7.2:") == 4;
  })) << log_.CountPrefix("Skipped a datagram from ");
  // Still listening: the real announcement after them is heard.
  SendDatagram(ns_.b(), kAddrA, whole);
  ASSERT_TRUE(WaitUntil([&] { return copy.Found() == 1; }));
  EXPECT_EQ(copy.Fails(), 0u);
  EXPECT_EQ(log_.CountLevel(engine::LogLevel::Error), 0u);
}

// The announcement repeats: a copy that starts listening after the first announcement still
// hears the next one.
TEST_F(DiscoveryTest, AnnouncementRepeatsUntilClosed) {
  Copy early("host-a"), late("host-b");
  early.discovery.SetAnnounceInterval(std::chrono::milliseconds(100));
  RunIn(ns_.a(), [&] { early.discovery.Discover(); });
  ASSERT_TRUE(WaitUntil([&] { return log_.Count("Found self") == 1; }));
  RunIn(ns_.b(), [&] { late.discovery.Discover(); });
  ASSERT_TRUE(WaitUntil([&] { return late.Found() >= 1; }));
  EXPECT_EQ(late.found[0], (IPEndPoint{kAddrA, kPort}));
  ASSERT_TRUE(WaitUntil([&] { return log_.Count("Found self") >= 4; }));
  early.discovery.Close();
  size_t sent = log_.Count("Sent host guid");
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_EQ(log_.Count("Sent host guid"), sent);  // nothing after Close
}

TEST_F(DiscoveryTest, OtherMessagesAreIgnoredAndListeningGoesOn) {
  Copy copy("host-a");
  RunIn(ns_.a(), [&] { copy.discovery.Discover(); });
  net::EthernetSerializer serializer;
  SendDatagram(ns_.b(), kAddrA, serializer.Serialize(*net::EthernetMessage::EthAccept));
  SendDatagram(ns_.b(), kAddrA,
               serializer.Serialize(net::EthData(net::Object(net::Messages::Ready))));
  SendDatagram(ns_.b(), kAddrA, serializer.Serialize(net::EthHostId("host-b")));
  ASSERT_TRUE(WaitUntil([&] { return copy.Found() == 1; }));
  EXPECT_EQ(copy.found[0].address, kAddrB);
  EXPECT_EQ(copy.Fails(), 0u);
  EXPECT_EQ(log_.CountLevel(engine::LogLevel::Error), 0u);
}

int Entries(const char* dir) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    n += e.path().filename().string()[0] != '.';
  return n;
}

TEST_F(DiscoveryTest, CloseWhileWaitingEndsQuietly) {
  std::thread([] {}).join();  // sanitizer runtimes start a helper thread with the first thread
  const int fds = Entries("/proc/self/fd"), threads = Entries("/proc/self/task");
  Copy copy;
  RunIn(ns_.a(), [&] { copy.discovery.Discover(); });
  ASSERT_TRUE(WaitUntil([&] { return log_.Count("Found self") == 1; }));
  copy.discovery.Close();
  EXPECT_EQ(log_.Count("Socket disposed"), 1u);
  EXPECT_EQ(copy.Fails(), 0u);
  // Neither the listener nor a descriptor outlives Close.
  EXPECT_EQ(Entries("/proc/self/fd"), fds);
  EXPECT_EQ(Entries("/proc/self/task"), threads);
  size_t lines = log_.Entries().size();
  copy.discovery.Broadcast();  // after Close: nothing sent, nothing logged
  EXPECT_EQ(log_.Entries().size(), lines);
}

TEST_F(DiscoveryTest, SecondCopyOnOneAddressCannotBindThePort) {
  Copy first, second;
  RunIn(ns_.a(), [&] {
    first.discovery.Discover();
    second.discovery.Discover();
  });
  EXPECT_EQ(first.Fails(), 0u);
  ASSERT_EQ(second.Fails(), 1u);
  EXPECT_EQ(second.fails[0], (std::pair<int, std::string>{0, "Failed to start"}));
  EXPECT_EQ(log_.CountPrefix("Exception: Address already in use"), 1u);
}

// The people's tool, two copies in the two namespaces: they find each other, connect, exchange
// their players and say farewell.
TEST_F(DiscoveryTest, LanToolPairsTwoCopiesAndExchangesPlayers) {
  std::string bin = std::string(MORVANTIS_BIN_DIR) + "/morvantis-lan";
  if (access(bin.c_str(), X_OK) != 0) GTEST_SKIP() << "morvantis-lan is not built";
  auto start = [&](const std::string& ns, const std::string& args) {
    return popen(
        ("ip netns exec " + ns + " " + bin + " --port 45575 --timeout 8 " + args + " 2>/dev/null")
            .c_str(),
        "r");
  };
  FILE* first = start(ns_.a(), "--name Ana --send-player --color 2 --secondary 5");
  // The second copy announces only once the first one is bound and listening.
  std::string a;
  char line[512];
  while (a.find(R"("event":"listening")") == std::string::npos && fgets(line, sizeof line, first))
    a += line;
  FILE* second = start(ns_.b(), "--name Bea --send-player --close-after 0.5");
  auto readAll = [](FILE* f) {
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, f)) out += buf;
    pclose(f);
    return out;
  };
  a += readAll(first);
  std::string b = readAll(second);
  EXPECT_NE(a.find(R"({"event":"found","address":"10.213.7.2","port":45575})"), std::string::npos)
      << a;
  EXPECT_NE(a.find(R"({"event":"connected","as":"client","remote":"10.213.7.2:45575"})"),
            std::string::npos)
      << a;
  EXPECT_NE(
      a.find(
          R"("player":{"isCPU":false,"id":0,"name":"Bea","colorIndex":0,"secondaryColorIndex":1})"),
      std::string::npos)
      << a;
  EXPECT_NE(b.find(R"({"event":"connected","as":"server","remote":"10.213.7.1:)"),
            std::string::npos)
      << b;
  EXPECT_NE(
      b.find(
          R"("player":{"isCPU":false,"id":0,"name":"Ana","colorIndex":2,"secondaryColorIndex":5})"),
      std::string::npos)
      << b;
  // The second copy may be connected (and stop discovering) before its own announcement comes
  // back to it, so only the first copy is sure to see itself.
  EXPECT_NE(a.find(R"({"event":"found self"})"), std::string::npos) << a;
  for (const std::string* out : {&a, &b})
    EXPECT_NE(out->find(R"({"event":"disconnected"})"), std::string::npos) << *out;
}

}  // namespace
