// The connection and discovery under attack from a misbehaving peer: floods of announcements and
// frames, texts the reader would refuse, a peer that closes without a farewell or dribbles a
// frame, callers that fail the handshake. Connections on loopback at ports the system chooses;
// the announcement flood between two network namespaces (root only).
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "engine/core/Log.h"
#include "game/net/EthernetDiscovery.h"
#include "game/net/Nrbf.h"
#include "tests/game/net/Namespaces.h"
#include "tests/game/net/NetTestSupport.h"
#include "tests/game/net/Peers.h"

namespace {

using namespace nettest;
using namespace std::chrono_literals;
using net::Messages;
using net::Object;

// A peer that closes its socket without a farewell, or starts a frame and never finishes it, is
// dropped within a bound: the connection ends and what came before still arrives.
TEST(Abuse, SilentEndsAndStalledFramesEndTheConnection) {
  for (bool stall : {false, true}) {
    SCOPED_TRACE(stall ? "stalled frame" : "closed without farewell");
    engine::LogCapture log;
    Peer a;
    a.client->SetFrameTimeout(300ms);
    RawPeer peer;
    ASSERT_TRUE(Handshaken(peer, a));
    peer.Send(net::EthData(Object(Messages::Ready)));
    std::atomic<bool> stop{false};
    std::thread dribbler;
    if (stall) {
      // A valid frame, one byte every 50 ms: far slower than the frame time-out allows.
      auto frame = FrameOf(net::EthData(Object(std::string(200, 'x'))));
      dribbler = std::thread([&, frame] {
        for (size_t i = 0; i < frame.size() && !stop; ++i) {
          if (send(peer.fd(), &frame[i], 1, MSG_NOSIGNAL) != 1) break;
          std::this_thread::sleep_for(50ms);
        }
      });
    } else {
      shutdown(peer.fd(), SHUT_WR);
    }
    EXPECT_TRUE(WaitUntil([&] { return a.disconnected == 1; }, 2.0));
    stop = true;
    if (dribbler.joinable()) dribbler.join();
    EXPECT_FALSE(a.client->IsConnected());
    EXPECT_EQ(log.Count(stall ? "Dropping 127.0.0.1: no whole frame within 300 ms"
                              : "Connection closed by 127.0.0.1"),
              1u);
    Object first = a.client->Receive();
    ASSERT_TRUE(first.As<Messages>());
    EXPECT_EQ(*first.As<Messages>(), Messages::Ready);
    EXPECT_FALSE(a.client->HasIncoming());
  }
}

// Callers that fail the handshake in every way do not end listening: a real copy still gets in.
TEST(Abuse, FailedCallersLeaveTheListenerListening) {
  engine::LogCapture log;
  Peer a;
  a.client->SetHandshakeTimeout(200ms);
  auto accept = FrameOf(*net::EthernetMessage::EthAccept);
  struct Caller {
    const char* what;
    std::function<void(RawPeer&)> act;
  } callers[] = {
      {"hangs up at once", [](RawPeer& p) { p.CloseConn(); }},
      {"sends garbage",
       [](RawPeer& p) {
         std::uint8_t junk[64] = {0x00, 0x07, 0x42};
         send(p.fd(), junk, sizeof junk, MSG_NOSIGNAL);
       }},
      {"refuses", [](RawPeer& p) { p.Send(*net::EthernetMessage::EthReject); }},
      {"stays silent", [](RawPeer&) {}},
  };
  for (auto& c : callers) {
    SCOPED_TRACE(c.what);
    RawPeer caller;
    ASSERT_TRUE(caller.Connect(a.Endpoint()));
    c.act(caller);
    if (caller.fd() >= 0) {
      EXPECT_EQ(caller.Read(accept.size()), accept);
      EXPECT_TRUE(caller.ClosedByPeer());
    }
    EXPECT_EQ(a.connected, 0);
  }
  EXPECT_EQ(log.CountPrefix("Call from 127.0.0.1 failed: "), 2u);  // the garbage, the hang-up
  EXPECT_EQ(log.Count("Handshake timed out with 127.0.0.1"), 1u);
  Peer b;
  b.client->Connect(a.Endpoint());
  ASSERT_TRUE(BothConnected(a, b));
  EXPECT_TRUE(a.client->IsServer());
}

// A peer that sends frames faster than anyone takes them is dropped once the incoming queue holds
// its limit; the queue never holds more.
TEST(Abuse, FloodOfFramesIsCutOffAtTheQueueLimit) {
  engine::LogCapture log;
  Peer a;
  RawPeer peer;
  ASSERT_TRUE(Handshaken(peer, a));
  auto frame = FrameOf(net::EthData(Object(std::string(4000, 'f'))));
  std::atomic<int> sent{0};
  std::thread flood([&] {
    for (int i = 0; i < 10000; ++i) {
      if (send(peer.fd(), frame.data(), frame.size(), MSG_NOSIGNAL) !=
          static_cast<ssize_t>(frame.size()))
        break;
      ++sent;
    }
  });
  EXPECT_TRUE(WaitUntil([&] { return a.disconnected == 1; }, 10.0));
  flood.join();
  EXPECT_LT(sent, 10000);
  EXPECT_EQ(log.CountPrefix("Dropping 127.0.0.1: it floods the incoming queue"), 1u);
  EXPECT_LE(a.client->IncomingCount() * frame.size(), EthernetClient::kMaxIncomingBytes);
  EXPECT_GT(a.client->IncomingCount(), 0u);
}

// What the other end's reader refuses is refused by Send at once and never goes out; a name made
// fit with FitText travels whole, and the connection stays usable.
TEST(Abuse, SendRefusesWhatTheReaderWouldRefuse) {
  engine::LogCapture log;
  Peer a, b;
  b.client->Connect(a.Endpoint());
  ASSERT_TRUE(BothConnected(a, b));
  const std::string longName(5000, 'n');
  const std::string notUtf8 = "Ana\xff\xfe";
  struct Refused {
    const char* what;
    Object item;
  } refused[] = {
      {"text over the limit", Object(std::string(4097, 't'))},
      {"text not UTF-8", Object(notUtf8)},
      {"player name over the limit", Object(MakePlayer(false, 0, longName, 0, 1))},
      {"player name not UTF-8", Object(MakePlayer(false, 0, notUtf8, 0, 1))},
      {"a kind data does not carry", Object(net::Bytes{1, 2, 3})},
      {"an undefined notice", Object(static_cast<Messages>(7))},
  };
  for (auto& r : refused) {
    SCOPED_TRACE(r.what);
    EXPECT_THROW(a.client->Send(r.item), std::invalid_argument);
  }
  std::string cut = net::nrbf::FitText(std::string(3000, 'x') + std::string(600, 'z') + "ééé" +
                                       std::string(2000, 'y'));
  EXPECT_EQ(cut.size(), 4096u);
  EXPECT_EQ(net::nrbf::FitText("a\xff"
                               "b"),
            "a\xEF\xBF\xBD"
            "b");
  // Cut before a character that would not fit whole: 4095 bytes, then a two-byte one.
  EXPECT_EQ(net::nrbf::FitText(std::string(4095, 'x') + "é").size(), 4095u);
  EXPECT_EQ(net::nrbf::FitText(notUtf8), "Ana\xEF\xBF\xBD\xEF\xBF\xBD");

  Player fitted =
      MakePlayer(false, 0, net::nrbf::FitText(std::string(2500, 'e') + "é" + longName), 2, 3);
  a.client->Send(Object(fitted), true);
  ASSERT_TRUE(WaitUntil([&] { return b.client->HasIncoming(); }));
  auto got = b.client->Receive();
  ASSERT_TRUE(got.As<Player>());
  EXPECT_EQ(got.As<Player>()->name, fitted.name);
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0u);
  EXPECT_TRUE(a.client->IsConnected() && b.client->IsConnected());
}

// A flood of 300 announcements from another namespace, half of them pointing at a port that takes
// the call and never answers, the rest at closed ports: few calls run at once, the threads stay
// few, and the copy still pairs with the real copy announcing among them.
class AnnouncementFlood : public NamespaceTest {};

TEST_F(AnnouncementFlood, KeepsTheThreadsFewAndTheCopyStillPairs) {
  std::string bin = std::string(MORVANTIS_BIN_DIR) + "/morvantis-lan";
  if (access(bin.c_str(), X_OK) != 0) GTEST_SKIP() << "morvantis-lan is not built";
  std::thread([] {}).join();
  const int before = Threads();

  // The silent port in the other namespace: it takes calls (the backlog) and never answers.
  int silent = -1;
  RunIn(ns_.b(), [&] {
    silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(45576);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(listen(silent, 512), 0);
  });

  std::atomic<int> connected{0};
  std::mutex remoteMutex;
  IPEndPoint remote;
  EthernetClient client(kPort);
  net::EthernetDiscovery discovery(kPort);
  client.OnConnected += [&] {
    discovery.Close();
    ++connected;
  };
  discovery.OnServerFound += [&](const IPEndPoint& e) { client.Connect(e); };
  RunIn(ns_.a(), [&] {
    ASSERT_TRUE(client.StartServer());
    discovery.Discover();
  });

  std::atomic<bool> sampling{true};
  std::atomic<int> most{0};
  std::thread sampler([&] {
    while (sampling) {
      most = std::max(most.load(), Threads());
      std::this_thread::sleep_for(1ms);
    }
  });
  RunIn(ns_.b(), [&] {
    for (int i = 0; i < 300; ++i) {
      auto frame =
          net::EthernetSerializer().Serialize(net::EthHostId("flood-" + std::to_string(i)));
      int port = i % 2 ? 45576 : 46000 + i;
      int fd = socket(AF_INET, SOCK_DGRAM, 0);
      int on = 1;
      setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
      sockaddr_in from{};
      from.sin_family = AF_INET;
      from.sin_port = htons(static_cast<std::uint16_t>(port));
      bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
      sockaddr_in to{};
      to.sin_family = AF_INET;
      to.sin_addr.s_addr = htonl(kAddrA);
      to.sin_port = htons(kPort);
      sendto(fd, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
      close(fd);
    }
  });
  // The real copy starts among the flood.
  FILE* real = popen(("ip netns exec " + ns_.b() + " " + bin +
                      " --port 45575 --name Bea --send-player --timeout 12 2>/dev/null")
                         .c_str(),
                     "r");
  EXPECT_TRUE(WaitUntil([&] { return connected == 1; }, 10.0));
  EXPECT_TRUE(WaitUntil([&] { return client.HasIncoming(); }, 3.0));
  sampling = false;
  sampler.join();
  auto got = client.Receive();
  ASSERT_TRUE(got.As<Player>());
  EXPECT_EQ(got.As<Player>()->name, "Bea");
  EXPECT_LT(most - before, 10) << "threads at most " << most << ", before " << before;
  client.Close();
  discovery.Close();
  pclose(real);
  close(silent);
}

}  // namespace
