// The TCP connection on loopback: both directions, refusals, ordered delivery, farewells, a peer
// that vanishes or stays silent, crossed calls, and that nothing outlives Close.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>

#include "engine/core/Log.h"
#include "game/net/EthernetClient.h"
#include "game/net/EthernetSerializer.h"
#include "game/net/Nrbf.h"
#include "tests/game/net/NetTestSupport.h"
#include "tests/game/net/Peers.h"

namespace {

using namespace nettest;
using namespace std::chrono_literals;
using net::EthernetClient;
using net::IPEndPoint;
using net::Messages;
using net::Object;

TEST(EthernetClient, ConnectsEitherWayWithOneServerAndOneClient) {
  for (bool firstCalls : {true, false}) {
    SCOPED_TRACE(firstCalls ? "first calls second" : "second calls first");
    engine::LogCapture log;
    Peer a, b;
    ASSERT_NE(a.client->ListeningPort(), 0);
    Peer& caller = firstCalls ? a : b;
    Peer& callee = firstCalls ? b : a;
    caller.client->Connect(callee.Endpoint());
    ASSERT_TRUE(BothConnected(a, b));
    EXPECT_TRUE(caller.client->IsConnected() && callee.client->IsConnected());
    EXPECT_FALSE(caller.client->IsServer());
    EXPECT_TRUE(callee.client->IsServer());
    // The calling end names the listening end's address and port; the accepting end the caller's.
    EXPECT_EQ(log.Count("Connecting to client on 127.0.0.1:" +
                        std::to_string(callee.client->ListeningPort())),
              1u);
    EXPECT_EQ(log.CountPrefix("Connecting to server on 127.0.0.1:"), 1u);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0u);
  }
}

TEST(EthernetClient, OnceConnectedFurtherCallersAreRefused) {
  engine::LogCapture log;
  Peer a, b;
  b.client->Connect(a.Endpoint());
  ASSERT_TRUE(BothConnected(a, b));
  // Both listeners stopped: a third copy's call fails at its connection attempt.
  for (Peer* target : {&a, &b}) {
    EthernetClient third(0);
    third.Connect(target->Endpoint());
    EXPECT_TRUE(WaitUntil(
        [&] { return log.CountPrefix("Error in connect to endpoint: Connection refused") > 0; }));
    log.Clear();
  }
  EXPECT_TRUE(a.client->IsConnected() && b.client->IsConnected());
}

TEST(EthernetClient, CallAcceptedWhileConnectingIsAnsweredWithReject) {
  engine::LogCapture log;
  Peer a;
  a.client->SetHandshakeTimeout(3000ms);
  // A slow peer on another loopback address takes a's call and answers only once a third caller
  // has reached a's listener; that caller then finds a connected and is refused.
  RawPeer slow;
  IPEndPoint slowEndpoint = slow.Listen("127.0.0.2");
  a.client->Connect(slowEndpoint);
  ASSERT_TRUE(slow.Accept());
  RawPeer third;
  ASSERT_TRUE(third.Connect(a.Endpoint(), "127.0.0.3"));
  ASSERT_TRUE(WaitUntil([&] { return a.client->ListeningPort() && a.connected == 0; }));
  std::this_thread::sleep_for(50ms);  // let a's accept thread take the call and wait for the lock
  slow.Send(*net::EthernetMessage::EthAccept);
  ASSERT_TRUE(WaitUntil([&] { return a.connected == 1; }));
  auto reject = FrameOf(*net::EthernetMessage::EthReject);
  EXPECT_EQ(third.Read(reject.size()), reject);
  EXPECT_TRUE(third.ClosedByPeer());
  EXPECT_TRUE(WaitUntil([&] { return log.Count("Rejecting connection from 127.0.0.3") == 1; }));
  EXPECT_EQ(log.Count("Connecting to client on 127.0.0.2:" + std::to_string(slowEndpoint.port)),
            1u);
}

TEST(EthernetClient, ItemsArriveInOrderBothWays) {
  Peer a, b;
  EXPECT_TRUE(a.client->Receive().IsNull());
  EXPECT_FALSE(a.client->HasIncoming());
  a.client->Connect(b.Endpoint());
  ASSERT_TRUE(BothConnected(a, b));
  const int n = 300;
  auto item = [](int i) -> Object {
    switch (i % 3) {
      case 0:
        return Object(MakePlayer(i % 2 == 0, i, std::to_string(i).insert(0, "p"), i % 7, -1));
      case 1:
        return Object(static_cast<Messages>(i % 3 == 1 ? (i / 3) % 3 : 0));
      default:
        return Object("item " + std::to_string(i));
    }
  };
  for (int i = 0; i < n; ++i) {
    a.client->Send(item(i), i % 2 == 0);
    b.client->Send(item(n - i), false);
  }
  for (auto [to, first] : {std::pair{b.client.get(), 0}, std::pair{a.client.get(), 1}}) {
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(WaitUntil([&] { return to->HasIncoming(); })) << i;
      Object got = to->Receive();
      EXPECT_TRUE(SameObject(got, item(first == 0 ? i : n - i))) << i;
    }
    EXPECT_FALSE(to->HasIncoming());
  }
}

TEST(EthernetClient, FarewellClosesBothEndsOnceEach) {
  for (bool firstCloses : {true, false}) {
    SCOPED_TRACE(firstCloses ? "first closes" : "second closes");
    engine::LogCapture log;
    Peer a, b;
    b.client->Connect(a.Endpoint());
    ASSERT_TRUE(BothConnected(a, b));
    Peer& closer = firstCloses ? a : b;
    Peer& other = firstCloses ? b : a;
    // Queued just before Close: the farewell goes out after it, so it still arrives.
    closer.client->Send(Object(Messages::StartSession), false);
    closer.client->Close();
    EXPECT_EQ(closer.disconnected, 1);
    EXPECT_FALSE(closer.client->IsConnected());
    ASSERT_TRUE(WaitUntil([&] { return other.disconnected == 1 && !other.client->IsConnected(); }));
    Object last = other.client->Receive();
    ASSERT_TRUE(last.As<Messages>());
    EXPECT_EQ(*last.As<Messages>(), Messages::StartSession);
    other.client->Close();  // already closed by the farewell: only the log line
    EXPECT_EQ(closer.disconnected, 1);
    EXPECT_EQ(other.disconnected, 1);
    EXPECT_GE(log.Count("Send disconnect"), 1u);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0u);
  }
}

TEST(EthernetClient, ReadLoopHandlesWhatAPeerMaySend) {
  auto frame = [](const net::EthernetMessage& m) { return FrameOf(m); };
  auto sig = [] {
    std::vector<std::uint8_t> out;
    net::nrbf::Write(out, Object(net::EthernetSerializer::signature));
    return out;
  }();
  auto stream = [](const Object& o) {
    std::vector<std::uint8_t> out;
    net::nrbf::Write(out, o);
    return out;
  };
  net::EthData noParameter;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* line;  // expected log line (prefix)
    bool closes;       // the stream is out of step: the connection ends
  } cases[] = {
      {"garbage",
       {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E,
        0x0F, 0x10, 0x11},
       "Error in read loop: Malformed stream",
       true},
      {"another message kind", frame(*net::EthernetMessage::EthReject),
       "Received message: EthReject", false},
      {"a data frame without its element", frame(noParameter),
       "Skipped a data message from 127.0.0.1: EthData carries no parameter", false},
      {"a player in place of a message, then data",
       [&] {
         auto b = sig;
         auto p = stream(Object(MakePlayer(false, 1, "x", 0, 0)));
         b.insert(b.end(), p.begin(), p.end());
         b.insert(b.end(), sig.begin(), sig.end());
         auto d = frame(net::EthData(Object(Messages::Ready)));
         b.insert(b.end(), d.begin(), d.end());
         return b;
       }(),
       "Deserialized Player", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine::LogCapture log;
    Peer a;
    RawPeer peer;
    a.client->Connect(peer.Listen());
    ASSERT_TRUE(peer.Accept());
    auto accept = FrameOf(*net::EthernetMessage::EthAccept);
    ASSERT_EQ(peer.Read(accept.size()), accept);
    peer.Send(*net::EthernetMessage::EthAccept);
    ASSERT_TRUE(WaitUntil([&] { return a.connected == 1; }));
    ASSERT_EQ(send(peer.fd(), c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(c.bytes.size()));
    EXPECT_TRUE(WaitUntil([&] { return log.CountPrefix(c.line) == 1; }));
    if (c.closes) {
      // Never connected but deaf: the connection ends and the peer sees the farewell.
      EXPECT_TRUE(WaitUntil([&] { return a.disconnected == 1; }));
      EXPECT_FALSE(a.client->IsConnected());
      EXPECT_FALSE(a.client->HasIncoming());
    } else {
      // The loop goes on: a data frame after it still arrives.
      peer.Send(net::EthData(Object("after")));
      EXPECT_TRUE(WaitUntil([&] { return log.Count("Received: after") == 1; }));
      EXPECT_TRUE(a.client->IsConnected());
      EXPECT_EQ(a.disconnected, 0);
    }
  }
}

TEST(EthernetClient, SilentPeerDuringTheHandshakeHoldsNothing) {
  engine::LogCapture log;
  Peer a;
  a.client->SetHandshakeTimeout(200ms);
  // Calling a peer that never answers: the call gives up and the next call goes through.
  RawPeer silent;
  a.client->Connect(silent.Listen());
  ASSERT_TRUE(silent.Accept());
  auto accept = FrameOf(*net::EthernetMessage::EthAccept);
  EXPECT_EQ(silent.Read(accept.size()), accept);
  EXPECT_TRUE(silent.ClosedByPeer());
  EXPECT_EQ(a.connected, 0);
  Peer b;
  a.client->Connect(b.Endpoint());
  ASSERT_TRUE(BothConnected(a, b));

  // A caller that never answers a's listener: the accept gives up and closes it.
  Peer c;
  c.client->SetHandshakeTimeout(200ms);
  RawPeer mute;
  ASSERT_TRUE(mute.Connect(c.Endpoint()));
  EXPECT_EQ(mute.Read(accept.size()), accept);
  EXPECT_TRUE(mute.ClosedByPeer());
  EXPECT_EQ(c.connected, 0);
  EXPECT_EQ(log.Count("Handshake timed out with 127.0.0.1"), 2u);
}

TEST(EthernetClient, CallsCrossingEachOtherEndWithOneConnection) {
  for (int round = 0; round < 15; ++round) {
    SCOPED_TRACE(round);
    engine::LogCapture log;
    Peer a, b;
    a.client->Connect(b.Endpoint());
    b.client->Connect(a.Endpoint());
    ASSERT_TRUE(BothConnected(a, b));
    EXPECT_NE(a.client->IsServer(), b.client->IsServer());
    // The one connection works both ways.
    a.client->Send(Object("ping"), true);
    b.client->Send(Object("pong"), true);
    ASSERT_TRUE(WaitUntil([&] { return a.client->HasIncoming() && b.client->HasIncoming(); }));
    EXPECT_EQ(*b.client->Receive().As<std::string>(), "ping");
    EXPECT_EQ(*a.client->Receive().As<std::string>(), "pong");
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0u);
  }
}

TEST(EthernetClient, CrossedCallIsSettledByTheLowerAddressAndPort) {
  // The other copy (played by hand on 127.0.0.2) calls while a's own call to it waits for an
  // answer. Reached at 127.0.0.1, a is the lower end and keeps its own call; reached at 127.0.0.3,
  // a is the higher end, gives up its call and takes the incoming one.
  for (bool aIsLower : {true, false}) {
    SCOPED_TRACE(aIsLower ? "a lower" : "a higher");
    engine::LogCapture log;
    Peer a;
    RawPeer out, in;
    IPEndPoint other = out.Listen("127.0.0.2");
    a.client->Connect(other);
    ASSERT_TRUE(out.Accept());
    auto accept = FrameOf(*net::EthernetMessage::EthAccept);
    ASSERT_EQ(out.Read(accept.size()), accept);  // a's call now waits for the answer
    IPEndPoint aAt{IPEndPoint::ParseAddress(aIsLower ? "127.0.0.1" : "127.0.0.3"),
                   a.Endpoint().port};
    ASSERT_TRUE(in.Connect(aAt, "127.0.0.2"));
    in.Send(*net::EthernetMessage::EthAccept);
    if (aIsLower) {
      auto reject = FrameOf(*net::EthernetMessage::EthReject);
      EXPECT_EQ(in.Read(reject.size()), reject);
      EXPECT_TRUE(in.ClosedByPeer());
      out.Send(*net::EthernetMessage::EthAccept);
      ASSERT_TRUE(WaitUntil([&] { return a.connected == 1; }));
      EXPECT_FALSE(a.client->IsServer());
      EXPECT_EQ(log.Count("Crossed call from 127.0.0.2: keeping our own call"), 1u);
    } else {
      EXPECT_TRUE(out.ClosedByPeer());
      EXPECT_EQ(in.Read(accept.size()), accept);
      ASSERT_TRUE(WaitUntil([&] { return a.connected == 1; }));
      EXPECT_TRUE(a.client->IsServer());
      EXPECT_EQ(log.Count("Crossed call from 127.0.0.2: taking it"), 1u);
    }
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0u);
  }
}

TEST(EthernetClient, CloseTwiceOnlyLogsTheSecondTime) {
  engine::LogCapture log;
  Peer a, b;
  b.client->Connect(a.Endpoint());
  ASSERT_TRUE(BothConnected(a, b));
  a.client->Close();
  EXPECT_EQ(log.Count("Close connections"), 1u);
  size_t before = log.Entries().size();
  a.client->Close();
  auto entries = log.Entries();
  ASSERT_GT(entries.size(), before);
  EXPECT_EQ(log.Count("Close connections"), 2u);
  EXPECT_EQ(a.disconnected, 1);
}

TEST(EthernetClient, PortInUseStopsOnlyListening) {
  engine::LogCapture log;
  Peer a;
  EthernetClient second(a.client->ListeningPort());
  std::atomic<int> connected{0};
  second.OnConnected += [&] { ++connected; };
  second.StartServer();
  EXPECT_EQ(
      log.Count(engine::LogLevel::Error, "Exception creating listener: Address already in use"),
      1u);
  second.Connect(a.Endpoint());
  EXPECT_TRUE(WaitUntil([&] { return connected == 1 && a.connected == 1; }));
}

TEST(EthernetClient, SendRefusesTheThousandAndFirstPendingItem) {
  EthernetClient idle(0);
  for (int i = 0; i < 1000; ++i) idle.Send(Object(Messages::Ready), false);
  EXPECT_THROW(idle.Send(Object(Messages::Ready), false), engine::SemaphoreFull);
}

TEST(EthernetClient, NothingOutlivesCloseOrDestructionInAnyState) {
  std::thread([] {}).join();  // sanitizer runtimes start a helper thread with the first thread
  const int fds = OpenFds(), threads = Threads();
  enum State { Idle, Listening, Calling, Connected, ClosedByPeer };
  for (State state : {Idle, Listening, Calling, Connected, ClosedByPeer}) {
    for (bool closeFirst : {true, false}) {
      SCOPED_TRACE(std::to_string(state) + (closeFirst ? " close" : " destroy"));
      {
        RawPeer silent;
        std::unique_ptr<Peer> a, b;
        std::unique_ptr<EthernetClient> idle;
        if (state == Idle)
          idle = std::make_unique<EthernetClient>(0);
        else
          a = std::make_unique<Peer>();
        if (state == Calling) {
          a->client->Connect(silent.Listen());
          ASSERT_TRUE(silent.Accept());
        }
        if (state == Connected || state == ClosedByPeer) {
          b = std::make_unique<Peer>();
          b->client->Connect(a->Endpoint());
          ASSERT_TRUE(BothConnected(*a, *b));
          if (state == ClosedByPeer) {
            b->client->Close();
            ASSERT_TRUE(WaitUntil([&] { return a->disconnected == 1; }));
          }
        }
        if (closeFirst) {
          if (a) a->client->Close();
          if (idle) idle->Close();
          if (b) b->client->Close();
          EXPECT_EQ(OpenFds(), fds + (state == Calling ? 2 : 0));  // the raw peer's own sockets
          EXPECT_EQ(Threads(), threads);
        }
      }
      EXPECT_EQ(OpenFds(), fds);
      EXPECT_EQ(Threads(), threads);
    }
  }
  // Destroyed from its own disconnect callback, on its own worker thread.
  {
    std::atomic<bool> gone{false};
    Peer b;
    auto* a = new EthernetClient(0);
    a->StartServer();
    a->OnDisconnect += [&] {
      delete a;
      gone = true;
    };
    b.client->Connect(IPEndPoint::Loopback(static_cast<std::uint16_t>(a->ListeningPort())));
    ASSERT_TRUE(WaitUntil([&] { return b.connected == 1; }));
    b.client->Close();
    EXPECT_TRUE(WaitUntil([&] { return gone.load(); }));
  }
  EXPECT_TRUE(WaitUntil([&] { return OpenFds() == fds && Threads() == threads; }));
}

}  // namespace
