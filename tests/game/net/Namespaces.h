#pragma once
// Two network namespaces joined by a veth pair, for the tests that need a real local network
// (broadcast discovery, two copies of a program on one port). Root only: the fixture skips with a
// clear message otherwise. Every packet stays inside the two namespaces: 10.213.7.1 in one,
// 10.213.7.2 in the other, names made unique per process and per use.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace nettest {

constexpr int kPort = 45575;
const std::uint32_t kAddrA = 0x0AD50701;  // 10.213.7.1
const std::uint32_t kAddrB = 0x0AD50702;  // 10.213.7.2

// The two namespaces; Create makes them, the destructor removes them.
class Namespaces {
 public:
  bool Create() {
    static std::atomic<int> counter{0};
    std::string tag = std::to_string(getpid()) + "x" + std::to_string(counter++);
    a_ = "mvnet" + tag + "a";
    b_ = "mvnet" + tag + "b";
    std::string va = "mv" + std::to_string(getpid() % 100000) + "a" + std::to_string(counter);
    std::string vb = "mv" + std::to_string(getpid() % 100000) + "b" + std::to_string(counter);
    std::string script =
        "set -e; ip netns add " + a_ + "; ip netns add " + b_ + "; ip link add " + va +
        " type veth peer name " + vb + "; ip link set " + va + " netns " + a_ + "; ip link set " +
        vb + " netns " + b_ + "; ip -n " + a_ + " addr add 10.213.7.1/24 dev " + va + "; ip -n " +
        b_ + " addr add 10.213.7.2/24 dev " + vb + "; ip -n " + a_ + " link set lo up; ip -n " +
        b_ + " link set lo up; ip -n " + a_ + " link set " + va + " up; ip -n " + b_ +
        " link set " + vb + " up; ip -n " + a_ + " route add default dev " + va + "; ip -n " + b_ +
        " route add default dev " + vb;
    created_ = std::system(("(" + script + ") >/dev/null 2>&1").c_str()) == 0;
    if (!created_) Remove();
    return created_;
  }
  void Remove() {
    std::system(("ip netns del " + a_ + " >/dev/null 2>&1; ip netns del " + b_ + " >/dev/null 2>&1")
                    .c_str());
  }
  ~Namespaces() {
    if (created_) Remove();
  }
  const std::string& a() const { return a_; }
  const std::string& b() const { return b_; }

 private:
  std::string a_, b_;
  bool created_ = false;
};

// Runs `work` on a thread that has entered the named namespace (sockets made there live there, and
// so do the threads it starts).
inline void RunIn(const std::string& ns, const std::function<void()>& work) {
  std::thread t([&] {
    int fd = open(("/var/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(setns(fd, CLONE_NEWNET), 0);
    close(fd);
    work();
  });
  t.join();
}

// Sends one datagram from namespace `ns` to `to` at the discovery port.
// Sends one datagram from namespace `ns` to `to` at the discovery port (from `fromPort`, or a port
// the system chooses).
inline void SendDatagram(const std::string& ns, std::uint32_t to,
                         const std::vector<std::uint8_t>& bytes, int fromPort = 0) {
  RunIn(ns, [&] {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fromPort) {
      sockaddr_in f{};
      f.sin_family = AF_INET;
      f.sin_port = htons(static_cast<std::uint16_t>(fromPort));
      EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&f), sizeof f), 0);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(to);
    a.sin_port = htons(kPort);
    EXPECT_EQ(sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a),
              static_cast<ssize_t>(bytes.size()));
    close(fd);
  });
}

// Skips the test unless two namespaces can be made (root, `ip netns`).
class NamespaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "these tests need root to create network namespaces";
    if (!ns_.Create())
      GTEST_SKIP() << "`ip netns` failed: cannot make the namespaces for these tests";
  }
  Namespaces ns_;
  engine::LogCapture log_;
};

}  // namespace nettest
