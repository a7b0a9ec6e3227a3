/*
 * Keeps one UDP socket that both sends this copy's announcement and receives those of others.
 * Discover binds the socket, starts the listener worker and sends the first announcement; the
 * listener then alternates between waiting for datagrams and repeating the announcement when the
 * interval is up. Each datagram goes through Take, which raises OnServerFound for a foreign host
 * identifier. The object and the listener share one State, so the listener can outlive the object.
 * Close sets the ended flag, wakes the listener and waits for it before the socket goes, and
 * discovery cannot be started again afterwards.
 */
#include "game/net/EthernetDiscovery.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "engine/core/Log.h"
#include "engine/tasks/Workers.h"
#include "game/net/EthernetSerializer.h"
#include "game/net/Uuid.h"

namespace com::quennerbolt::morvantis::net {

using engine::Log;

struct EthernetDiscovery::State {
  // The parameter has been moved from by the time the message is built, so the message reads the
  // member through this->host; that needs host to be declared before hostMessage.
  State(int port, std::string host)
      : port(port), host(std::move(host)), hostMessage(std::make_shared<EthHostId>(this->host)) {}

  const int port;
  const std::string host;
  const std::shared_ptr<const EthHostId> hostMessage;
  Failed OnFail;
  ServerFound OnServerFound;
  EthernetSerializer serializer;
  std::atomic<bool> ended{false};
  // Read each time a deadline is computed, so a change during a wait counts only from the
  // following one.
  std::atomic<long> intervalMs{kAnnounceInterval.count()};
  std::mutex socketMutex;  // guards `socket` (opening, sending, closing)
  Fd socket;
  WakeEvent wake;  // signalled by Close: ends the listener's wait
  engine::Workers workers;

  static void LogException(const std::exception& e, const char* where) {
    Log::Error(std::string("Exception: ") + e.what() + "\n   at EthernetDiscovery." + where);
  }

  void Listen(const std::shared_ptr<State>& self);
  void Broadcast();
  void Take(const std::uint8_t* data, std::size_t size, const sockaddr_in& from);
};

// The public callback lists are references into the state, so state_ must stay the first member to
// be initialised.
EthernetDiscovery::EthernetDiscovery(int port, std::optional<std::string> host)
    : state_(std::make_shared<State>(port, host ? *host : NewUuid())),
      OnFail(state_->OnFail),
      OnServerFound(state_->OnServerFound),
      host(state_->host),
      port(port),
      hostMessage(state_->hostMessage) {}

// On the listener thread itself the state lives on until the listener ends.
EthernetDiscovery::~EthernetDiscovery() { Close(); }

void EthernetDiscovery::Discover() {
  State& s = *state_;
  try {
    {
      std::lock_guard<std::mutex> guard(s.socketMutex);
      // A second call, or one after Close, returns without raising OnFail.
      if (s.ended || s.socket.valid()) return;
      Fd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
      if (!fd.valid()) ThrowErrno("");
      sockaddr_in any{};
      any.sin_family = AF_INET;
      any.sin_addr.s_addr = htonl(INADDR_ANY);
      any.sin_port = htons(static_cast<std::uint16_t>(s.port));
      if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) ThrowErrno("");
      int on = 1;
      if (::setsockopt(fd.get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) ThrowErrno("");
      // Stored only once bound and allowed to broadcast, so a failure above leaves no socket
      // behind and Discover can be tried again.
      s.socket = std::move(fd);
    }
    auto self = state_;
    s.workers.Spawn([self] { self->Listen(self); });
    // Broadcast takes socketMutex itself, so the block above has to release it first.
    s.Broadcast();
  } catch (const std::exception& e) {
    State::LogException(e, "Discover");
    s.OnFail(0, "Failed to start");
  }
}

void EthernetDiscovery::Broadcast() { state_->Broadcast(); }

void EthernetDiscovery::SetAnnounceInterval(std::chrono::milliseconds interval) {
  state_->intervalMs = interval.count();
}

void EthernetDiscovery::State::Broadcast() {
  // Held across the send, so that Close cannot reset the descriptor in the middle of it.
  std::lock_guard<std::mutex> guard(socketMutex);
  if (!socket.valid() || ended) return;
  Bytes frame = serializer.Serialize(*hostMessage);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(broadcastAddress);
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  // The datagram leaves at once; completion is reported right after the send call.
  ssize_t sent = ::sendto(socket.get(), frame.data(), frame.size(), MSG_DONTWAIT,
                          reinterpret_cast<sockaddr*>(&to), sizeof to);
  // Saved before logging, which may overwrite errno.
  int code = errno;
  Log::Info("Looking for host");
  if (sent >= 0) {
    Log::Info("Sent host guid");
  } else if (ended || code == EBADF) {
    Log::Info("Socket disposed");
  } else {
    errno = code;
    // Thrown and caught on the spot to get the error text; a failed send does not raise OnFail,
    // and the listener tries again at its next deadline.
    try {
      ThrowErrno("");
    } catch (const std::exception& e) {
      LogException(e, "Broadcast");
    }
  }
}

// One datagram: an announcement of another copy is reported, our own is recognised, anything
// else (another message, a malformed frame) is logged and skipped.
void EthernetDiscovery::State::Take(const std::uint8_t* data, std::size_t size,
                                    const sockaddr_in& from) {
  IPEndPoint sender{ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)};
  std::shared_ptr<const EthernetMessage> message;
  try {
    message = serializer.Deserialize(data, size);
    auto hostId = dynamic_cast<const EthHostId*>(message.get());
    if (!hostId) return;
    // Two copies given the same host string would each take the other for itself.
    if (hostId->Host() == host) {
      Log::Info("Found self");
      return;
    }
  } catch (const std::exception& e) {
    Log::Warning("Skipped a datagram from " + sender.ToString() + ": " + e.what());
    return;
  }
  Log::Info("Found server: " + sender.AddressText());
  OnServerFound(sender);
}

void EthernetDiscovery::State::Listen(const std::shared_ptr<State>&) {
  // Larger than any UDP payload over IPv4, so no datagram is cut short.
  std::vector<std::uint8_t> datagram(65536);
  bool failed = false;
  // A full interval ahead, because Discover sends the first announcement itself.
  auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(intervalMs.load());
  while (!ended) {
    Log::Info("Discovery listening");
    try {
      // Waits only for what is left of the interval: with 1000 ms and a datagram after 300 ms, the
      // next wait is about 700 ms. A deadline already past gives 0, not a negative wait.
      int waitMs =
          static_cast<int>(std::max<long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 next - std::chrono::steady_clock::now())
                                                 .count()));
      WaitResult w = WaitFor(socket.get(), POLLIN, {&wake}, waitMs);
      if (w == WaitResult::Woken) throw SocketClosed();
      if (w == WaitResult::TimedOut) {
        Broadcast();
        // Counted from now, not from the old deadline, so a late round is not followed by a burst
        // of announcements.
        next = std::chrono::steady_clock::now() + std::chrono::milliseconds(intervalMs.load());
        continue;
      }
      sockaddr_in from{};
      socklen_t len = sizeof from;
      ssize_t n = ::recvfrom(socket.get(), datagram.data(), datagram.size(), MSG_DONTWAIT,
                             reinterpret_cast<sockaddr*>(&from), &len);
      if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
        ThrowErrno("");
      }
      Take(datagram.data(), static_cast<std::size_t>(n), from);
    } catch (const SocketClosed&) {
      break;
    } catch (const std::exception& e) {
      if (ended) break;
      LogException(e, "Listen");
      OnFail(0, "Failed to start");
      failed = true;
      break;
    }
  }
  // Closed while listening (waiting, or between two datagrams).
  if (!failed) Log::Info("Socket disposed");
  // Needed when Close ran on this thread, for instance from an OnServerFound callback: it returned
  // early and left the socket to this block.
  if (ended) {
    std::lock_guard<std::mutex> guard(socketMutex);
    socket.Reset();
    wake.Close();
  }
}

void EthernetDiscovery::Close() {
  State& s = *state_;
  // Set before the signal, so the woken listener already sees it.
  s.ended = true;
  s.wake.Signal();
  if (s.workers.IsWorkerThread()) return;  // the listener closes the socket as it ends
  // Joined before taking socketMutex: the listener locks it to broadcast and to clean up, so
  // joining with it held would deadlock.
  s.workers.JoinAll();
  std::lock_guard<std::mutex> guard(s.socketMutex);
  s.socket.Reset();
  s.wake.Close();
}

}  // namespace com::quennerbolt::morvantis::net
