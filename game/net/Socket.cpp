/*
 * Wraps poll, eventfd and the socket calls so that a blocked reader can be ended from another
 * thread. SocketStream::Read hands out buffered bytes and calls Fill when none are left; Fill
 * waits in WaitFor on both the socket and the owner's WakeEvent. System failures leave as
 * SocketError carrying the errno value, a signalled wake event as SocketClosed, and the peer's
 * orderly close as a zero or false result.
 */
#include "game/net/Socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace com::quennerbolt::morvantis::net {

std::string CurrentExceptionMessage() {
  try {
    // Rethrows the exception in flight to find out its type; with none being handled, this would
    // end the program through std::terminate.
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

std::string IPEndPoint::AddressText() const {
  in_addr a{htonl(address)};
  char text[INET_ADDRSTRLEN];
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

std::uint32_t IPEndPoint::ParseAddress(const std::string& text) {
  in_addr a{};
  if (inet_pton(AF_INET, text.c_str(), &a) != 1)
    throw std::invalid_argument("not an IPv4 address: " + text);
  return ntohl(a.s_addr);
}

void ThrowErrno(const std::string& what) {
  // Saved first, because building the message text may itself change errno.
  int code = errno;
  throw SocketError(code, what + std::strerror(code));
}

// Closes the descriptor held so far, so `fd` must not be that same one. Without an argument it
// leaves the object empty.
void Fd::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

WakeEvent::WakeEvent() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (!fd_.valid()) ThrowErrno("eventfd: ");
}

void WakeEvent::Close() {
  // Shares the lock with Signal, so that no write can hit a descriptor number already closed and
  // perhaps reused.
  std::lock_guard<std::mutex> guard(mutex_);
  closed_ = true;
  fd_.Reset();
}

void WakeEvent::Signal() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (closed_) return;
  std::uint64_t one = 1;
  // The counter is never read back here, so the descriptor stays readable and one signal serves
  // every later wait. A failed write is ignored: it could only block on a counter that is nearly
  // full, hence already signalled.
  [[maybe_unused]] auto n = ::write(fd_.get(), &one, sizeof one);
}

bool WakeEvent::Signalled() const {
  if (closed_) return true;
  pollfd p{fd_.get(), POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

bool WakeEvent::WaitSignalled(int milliseconds) const {
  if (closed_) return true;
  pollfd p{fd_.get(), POLLIN, 0};
  for (;;) {
    int r = ::poll(&p, 1, milliseconds);
    if (r < 0 && errno == EINTR) continue;
    return r > 0;
  }
}

WaitResult WaitFor(int fd, short events, std::initializer_list<const WakeEvent*> wake,
                   int timeoutMs) {
  // Room for the socket in slot 0 and three wake events; null entries in `wake` are skipped.
  pollfd fds[4];
  nfds_t n = 0;
  fds[n++] = {fd, events, 0};
  for (const WakeEvent* w : wake) {
    if (w && w->Signalled()) return WaitResult::Woken;
    if (w && n < 4) fds[n++] = {w->fd(), POLLIN, 0};
  }
  for (;;) {
    int r = ::poll(fds, n, timeoutMs);
    if (r < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("poll: ");
    }
    if (r == 0) return WaitResult::TimedOut;
    // Wake events are looked at before the socket, so Woken wins when both are ready. Ready also
    // covers an error or hang-up on `fd`, which the caller's next socket call then reports.
    for (nfds_t i = 1; i < n; ++i)
      if (fds[i].revents) return WaitResult::Woken;
    return WaitResult::Ready;
  }
}

static IPEndPoint FromSockaddr(const sockaddr_in& a) {
  return {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
}

IPEndPoint LocalEndPoint(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) ThrowErrno("getsockname: ");
  return FromSockaddr(a);
}

IPEndPoint RemoteEndPoint(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) ThrowErrno("getpeername: ");
  return FromSockaddr(a);
}

void SetSendTimeout(int fd, int milliseconds) {
  // Splits into seconds and microseconds: 1500 ms becomes 1 s and 500000 µs. Zero means no
  // time-out.
  timeval tv{milliseconds / 1000, (milliseconds % 1000) * 1000};
  if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) ThrowErrno("setsockopt: ");
}

SocketStream::SocketStream(Fd fd, const WakeEvent* wake) : fd_(std::move(fd)), wake_(wake) {
  // Kept now, so Remote still answers after CloseFd. Throws if the socket is not connected; fd_
  // owns the descriptor by then and closes it.
  remote_ = RemoteEndPoint(fd_.get());
}

bool SocketStream::Fill() {
  for (;;) {
    int timeout = -1;
    if (deadline_) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          *deadline_ - std::chrono::steady_clock::now());
      // Worked out anew on each pass, so retries don't extend the deadline. Once it has passed, a
      // zero time-out still lets bytes that have already arrived be read.
      timeout = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    WaitResult w = WaitFor(fd_.get(), POLLIN, {wake_}, timeout);
    if (w == WaitResult::Woken) throw SocketClosed();
    if (w == WaitResult::TimedOut) throw SocketError(ETIMEDOUT, "Read timed out");
    // Must not block even after a Ready result: readiness can prove false, and a blocked recv
    // would miss the wake event. EAGAIN just goes back to waiting.
    ssize_t got = ::recv(fd_.get(), buffer_, sizeof buffer_, MSG_DONTWAIT);
    if (got > 0) {
      begin_ = 0;
      end_ = static_cast<std::size_t>(got);
      return true;
    }
    if (got == 0) return false;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
    ThrowErrno("Receive failed: ");
  }
}

bool SocketStream::AwaitData() {
  if (begin_ != end_) return true;
  auto deadline = deadline_;
  deadline_.reset();
  // Puts the deadline back on every way out, including when Fill throws.
  struct Restore {
    SocketStream& s;
    std::optional<std::chrono::steady_clock::time_point> d;
    ~Restore() { s.deadline_ = d; }
  } restore{*this, deadline};
  return Fill();
}

std::size_t SocketStream::Read(std::uint8_t* dst, std::size_t max) {
  // Refills only when empty, since Fill overwrites the buffer from its start. A call may return
  // fewer than `max` bytes, so callers needing an exact count must loop.
  if (begin_ == end_ && !Fill()) return 0;
  std::size_t n = std::min(max, end_ - begin_);
  std::memcpy(dst, buffer_ + begin_, n);
  begin_ += n;
  bytesRead_ += n;
  return n;
}

void SocketStream::Write(const std::uint8_t* src, std::size_t n) {
  while (n > 0) {
    if (wake_ && wake_->Signalled()) throw SocketClosed();
    // MSG_NOSIGNAL turns a broken connection into an EPIPE error instead of a SIGPIPE that would
    // kill the process. One send may take only part of the bytes, hence the loop.
    ssize_t sent = ::send(fd_.get(), src, n, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      // On a blocking socket this means the limit from SetSendTimeout ran out; earlier parts may
      // already have been sent.
      if (errno == EAGAIN || errno == EWOULDBLOCK) throw SocketError(ETIMEDOUT, "Send timed out");
      ThrowErrno("Send failed: ");
    }
    src += sent;
    n -= static_cast<std::size_t>(sent);
  }
}

// Ends both directions but keeps the descriptor open, so its number cannot be reused while another
// thread still waits on it.
void SocketStream::Shutdown() { ::shutdown(fd_.get(), SHUT_RDWR); }

}  // namespace com::quennerbolt::morvantis::net
