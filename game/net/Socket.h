#pragma once
// Thin POSIX socket helpers for the local-network code: IPv4 endpoints, owned descriptors, a wake
// event that ends every wait of an object at once, and the byte stream of a connected TCP socket.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "game/net/ByteStream.h"

namespace com::quennerbolt::morvantis::net {

struct IPEndPoint {
  std::uint32_t address = 0;  // host byte order
  std::uint16_t port = 0;

  static IPEndPoint Loopback(std::uint16_t port) { return {0x7F000001u, port}; }
  // Dotted text, e.g. "10.0.0.2". ParseAddress fails (std::invalid_argument) on bad text.
  std::string AddressText() const;
  static std::uint32_t ParseAddress(const std::string& text);
  std::string ToString() const { return AddressText() + ":" + std::to_string(port); }
  bool operator==(const IPEndPoint&) const = default;
};

// A failure of the socket itself (reset, broken pipe, refused, time-out ...).
class SocketError : public std::runtime_error {
 public:
  SocketError(int code, const std::string& what) : std::runtime_error(what), code(code) {}
  int code;
};

// The socket was closed by this end while waiting on it.
class SocketClosed : public std::runtime_error {
 public:
  SocketClosed() : std::runtime_error("Socket closed") {}
};

// The message of the exception being handled; call only inside a catch block.
std::string CurrentExceptionMessage();

// Throws SocketError for the current errno, prefixed with `what`.
[[noreturn]] void ThrowErrno(const std::string& what);

// An owned file descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(o.Release()) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) Reset(o.Release());
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(); }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

// A level-triggered event: once signalled, every wait that watches it ends, now and later.
class WakeEvent {
 public:
  WakeEvent();
  void Signal();
  bool Signalled() const;
  // Releases the descriptor once nothing waits on it any more; the event then stays signalled.
  void Close();
  // Waits at most `milliseconds` for the signal; true when it came.
  bool WaitSignalled(int milliseconds) const;
  int fd() const { return fd_.get(); }

 private:
  Fd fd_;
  std::atomic<bool> closed_{false};
  std::mutex mutex_;  // Signal and Close
};

enum class WaitResult { Ready, Woken, TimedOut };
// Waits until `fd` is ready for `events` (POLLIN/POLLOUT), one of `wake` is signalled, or the
// time-out (milliseconds, -1 = none) passes.
WaitResult WaitFor(int fd, short events, std::initializer_list<const WakeEvent*> wake,
                   int timeoutMs);

IPEndPoint LocalEndPoint(int fd);
IPEndPoint RemoteEndPoint(int fd);
void SetSendTimeout(int fd, int milliseconds);

// The byte stream of a connected TCP socket. Reads are buffered (the buffer belongs to the
// stream, so bytes after one frame stay for the next read); writes go out at once. Every wait
// ends with SocketClosed when the owner's wake event is signalled.
class SocketStream : public ByteStream {
 public:
  SocketStream(Fd fd, const WakeEvent* wake);
  std::size_t Read(std::uint8_t* dst, std::size_t max) override;
  void Write(const std::uint8_t* src, std::size_t n) override;

  // Waits, as long as it takes, until at least one byte can be read; false at the end of the
  // stream (the other end closed it). Fails like Read.
  bool AwaitData();
  // Bounds every later read wait to `timeout` from now (none: wait as long as it takes).
  void SetReadDeadline(std::optional<std::chrono::steady_clock::time_point> deadline) {
    deadline_ = deadline;
  }
  void Shutdown();
  // Closes the descriptor; later reads and writes fail.
  void CloseFd() { fd_.Reset(); }
  int fd() const { return fd_.get(); }
  IPEndPoint Remote() const { return remote_; }
  // Bytes handed out by Read so far.
  std::uint64_t BytesRead() const { return bytesRead_; }

 private:
  Fd fd_;
  const WakeEvent* wake_;
  IPEndPoint remote_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  // Fills the empty buffer; false at the end of the stream.
  bool Fill();
  std::uint8_t buffer_[8192];
  std::size_t begin_ = 0, end_ = 0;
  std::uint64_t bytesRead_ = 0;
};

}  // namespace com::quennerbolt::morvantis::net
