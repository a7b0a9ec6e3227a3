#pragma once
// The two ends the connection tests play with: a real client listening on a port the system
// chose, and a hand-driven TCP end for playing a misbehaving peer.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>

#include "game/net/EthernetClient.h"
#include "game/net/EthernetSerializer.h"
#include "tests/game/net/NetTestSupport.h"

namespace nettest {

using net::EthernetClient;
using net::IPEndPoint;

inline int CountDir(const char* path) {
  DIR* d = opendir(path);
  int n = 0;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') ++n;
  closedir(d);
  return n;
}
inline int OpenFds() { return CountDir("/proc/self/fd"); }
inline int Threads() { return CountDir("/proc/self/task"); }

// A hand-driven TCP end for playing a misbehaving peer.
class RawPeer {
 public:
  ~RawPeer() {
    if (conn_ >= 0) close(conn_);
    if (listen_ >= 0) close(listen_);
  }
  // Listens on `address` (an address of the loopback range) at a free port.
  IPEndPoint Listen(const char* address = "127.0.0.1") {
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Addr(address, 0);
    EXPECT_EQ(bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(listen(listen_, 4), 0);
    return net::LocalEndPoint(listen_);
  }
  bool Accept(int timeoutMs = 3000) {
    pollfd p{listen_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    conn_ = accept(listen_, nullptr, nullptr);
    return conn_ >= 0;
  }
  bool Connect(IPEndPoint to, const char* from = "127.0.0.1") {
    conn_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in f = Addr(from, 0);
    bind(conn_, reinterpret_cast<sockaddr*>(&f), sizeof f);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(to.address);
    a.sin_port = htons(to.port);
    return connect(conn_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  void Send(const net::EthernetMessage& m) {
    auto bytes = net::EthernetSerializer().Serialize(m);
    ASSERT_EQ(send(conn_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // Reads until `n` bytes came or the other end closed (or the time-out passed).
  std::vector<std::uint8_t> Read(size_t n, int timeoutMs = 3000) {
    std::vector<std::uint8_t> out;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < n && std::chrono::steady_clock::now() < until) {
      pollfd p{conn_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      std::uint8_t buf[4096];
      ssize_t got = recv(conn_, buf, std::min(sizeof buf, n - out.size()), 0);
      if (got <= 0) break;
      out.insert(out.end(), buf, buf + got);
    }
    return out;
  }
  // True when the other end closed the connection (reads reach the end).
  bool ClosedByPeer(int timeoutMs = 3000) {
    pollfd p{conn_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    std::uint8_t b;
    return recv(conn_, &b, 1, 0) <= 0;
  }
  int fd() const { return conn_; }
  void CloseConn() {
    close(conn_);
    conn_ = -1;
  }

 private:
  static sockaddr_in Addr(const char* address, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, address, &a.sin_addr);
    a.sin_port = htons(port);
    return a;
  }
  int listen_ = -1;
  int conn_ = -1;
};

inline std::vector<std::uint8_t> FrameOf(const net::EthernetMessage& m) {
  return net::EthernetSerializer().Serialize(m);
}

// A client listening on a port the system chose, counting its callbacks.
struct Peer {
  Peer() : client(std::make_unique<EthernetClient>(0)) {
    client->OnConnected += [this] { ++connected; };
    client->OnDisconnect += [this] { ++disconnected; };
    client->StartServer();
  }
  IPEndPoint Endpoint() const {
    return IPEndPoint::Loopback(static_cast<std::uint16_t>(client->ListeningPort()));
  }
  std::unique_ptr<EthernetClient> client;
  std::atomic<int> connected{0};
  std::atomic<int> disconnected{0};
};

inline bool BothConnected(Peer& a, Peer& b) {
  return WaitUntil([&] { return a.connected == 1 && b.connected == 1; });
}

// A raw end that has called `client` and completed the handshake.
inline bool Handshaken(RawPeer& peer, Peer& client) {
  if (!peer.Connect(client.Endpoint())) return false;
  auto accept = FrameOf(*net::EthernetMessage::EthAccept);
  if (peer.Read(accept.size()) != accept) return false;
  peer.Send(*net::EthernetMessage::EthAccept);
  return WaitUntil([&] { return client.connected == 1; });
}

}  // namespace nettest
