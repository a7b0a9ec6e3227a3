// The connection's listener, its outgoing calls and the handshake.
#include "game/net/EthernetClientState.h"

namespace com::quennerbolt::morvantis::net {

using engine::Log;
using namespace std::chrono_literals;

namespace {
// Closes a refused call without resetting it: what the caller already sent is read away first, so
// the refusal frame reaches it before the end of the stream.
void CloseGently(SocketStream& s) {
  ::shutdown(s.fd(), SHUT_WR);
  std::uint8_t buf[1024];
  for (int i = 0; i < 64 && WaitFor(s.fd(), POLLIN, {}, 20) == WaitResult::Ready; ++i)
    if (::recv(s.fd(), buf, sizeof buf, MSG_DONTWAIT) <= 0) break;
}
}  // namespace

bool EthernetClient::State::StartServer() {
  Log::Info("Starting TCP Server on " + std::to_string(port));
  try {
    if (ended) throw std::runtime_error("the connection is closed");
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) ThrowErrno("");
    int on = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) ThrowErrno("");
    if (::listen(fd.get(), 8) != 0) ThrowErrno("");
    int bound = LocalEndPoint(fd.get()).port;
    {
      std::lock_guard<std::mutex> guard(listenerMutex);
      if (listener.valid()) throw std::runtime_error("already listening");
      listener = std::move(fd);
    }
    listeningPort = bound;
    auto self = shared_from_this();
    if (!workers.Spawn([self] { self->AcceptLoop(); })) StopListener();
    return true;
  } catch (const std::exception& e) {
    Log::Error(std::string("Exception creating listener: ") + e.what());
    return false;
  }
}

// Calls are taken one at a time until one completes the handshake (a caller that fails it, sends
// anything else or stays silent is closed, and listening goes on); then the listener closes.
void EthernetClient::State::AcceptLoop() {
  while (AcceptOne() && !ended && !isConnected && !listenerStop.Signalled()) {
  }
  StopListener();
}

// Takes one call and answers it; false when listening has to end.
bool EthernetClient::State::AcceptOne() {
  Fd conn;
  try {
    int fd;
    {
      std::lock_guard<std::mutex> guard(listenerMutex);
      fd = listener.get();
    }
    if (fd < 0) return false;
    if (WaitFor(fd, POLLIN, {&wake, &listenerStop}, -1) == WaitResult::Woken) return false;
    conn = Fd(::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC));
    if (!conn.valid()) {
      // A caller that gave up before it was taken is no reason to stop listening.
      if (errno == ECONNABORTED || errno == EINTR || errno == EAGAIN) return true;
      ThrowErrno("");
    }
  } catch (const std::exception& e) {
    // A listener stopped by Close or by the connection being made fails quietly.
    if (!ended && !listenerStop.Signalled())
      Log::Error(std::string("Exception on accept client: ") + e.what() +
                 "\n   at EthernetClient.AcceptClient");
    return false;
  }
  AcceptClient(std::move(conn));
  return true;
}

void EthernetClient::State::AcceptClient(Fd conn) {
  std::string from = "a caller";
  try {
    IPEndPoint remote = RemoteEndPoint(conn.get());
    from = remote.AddressText();
    IPEndPoint local = LocalEndPoint(conn.get());
    std::unique_lock<engine::TimedLock> lock(lockConnection, std::defer_lock);
    bool crossedKeepOwn = false;
    while (!lock.try_lock_for(10ms)) {
      if (ended) return;
      // Our own outgoing call holds the lock. When it goes to the very copy that is calling us,
      // both ends are calling each other: the end with the lower (address, port) keeps its own
      // call and drops the incoming one; the other end gives up its own call and takes this one.
      std::lock_guard<std::mutex> guard(pendingMutex);
      acceptWaitingFrom = remote.address;
      if (pendingFd >= 0 && pendingEndpoint.address == remote.address) {
        bool keepOwn = std::make_pair(local.address, listeningPort.load()) <
                       std::make_pair(remote.address, static_cast<int>(pendingEndpoint.port));
        if (keepOwn) {
          Log::Info("Crossed call from " + remote.AddressText() + ": keeping our own call");
          acceptWaitingFrom = 0;
          crossedKeepOwn = true;
          break;
        }
        if (!pendingAborted) {
          Log::Info("Crossed call from " + remote.AddressText() + ": taking it");
          pendingAborted = true;
          ::shutdown(pendingFd, SHUT_RDWR);
        }
      }
    }
    if (crossedKeepOwn) {
      // Refused the way an already connected end refuses; a caller that is gone meanwhile is fine.
      try {
        SocketStream s(std::move(conn), &wake);
        SetSendTimeout(s.fd(), 100);
        serializer.Serialize(s, *EthernetMessage::EthReject);
        CloseGently(s);
      } catch (const std::exception& e) {
        Log::Info("Refusal not delivered to " + remote.AddressText() + ": " + e.what());
      }
      return;
    }
    {
      std::lock_guard<std::mutex> guard(pendingMutex);
      acceptWaitingFrom = 0;
    }
    if (ended) return;
    auto s = std::make_shared<SocketStream>(std::move(conn), &wake);
    if (isConnected) {
      Log::Info("Rejecting connection from " + remote.AddressText());
      SetSendTimeout(s->fd(), 100);
      serializer.Serialize(*s, *EthernetMessage::EthReject);
      s->Flush();
      CloseGently(*s);
      return;
    }
    if (HandShake(*s)) SetConnected(s, true);
  } catch (const SocketClosed&) {
  } catch (const std::exception& e) {
    // The caller's failure, not ours: listening goes on.
    if (!ended) Log::Warning("Call from " + from + " failed: " + e.what());
  }
}

void EthernetClient::State::ConnectWorker(IPEndPoint endpoint) {
  std::unique_lock<engine::TimedLock> lock(lockConnection, std::defer_lock);
  while (!lock.try_lock_for(10ms))
    if (ended) return;
  if (isConnected || ended) return;

  std::shared_ptr<SocketStream> s;
  struct Pending {  // registers the call while its socket is open
    State& st;
    bool active = false;
    void Set(int fd, IPEndPoint ep) {
      std::lock_guard<std::mutex> g(st.pendingMutex);
      st.pendingFd = fd;
      st.pendingEndpoint = ep;
      st.pendingAborted = false;
      active = true;
    }
    bool Clear() {
      std::lock_guard<std::mutex> g(st.pendingMutex);
      bool crossed = st.pendingAborted || (st.acceptWaitingFrom != 0 &&
                                           st.acceptWaitingFrom == st.pendingEndpoint.address);
      if (active) st.pendingFd = -1;
      active = false;
      return crossed;
    }
    ~Pending() { Clear(); }
  };
  Fd fd;
  Pending pending{*this};
  try {
    fd = Fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid()) ThrowErrno("");
    pending.Set(fd.get(), endpoint);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(endpoint.address);
    to.sin_port = htons(endpoint.port);
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      if (errno != EINPROGRESS) ThrowErrno("");
      WaitResult w = WaitFor(fd.get(), POLLOUT, {&wake}, static_cast<int>(handshakeMs.load()));
      if (w == WaitResult::Woken) throw SocketClosed();
      if (w == WaitResult::TimedOut) throw SocketError(ETIMEDOUT, "Connect timed out");
      int err = 0;
      socklen_t len = sizeof err;
      ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &err, &len);
      if (err) {
        errno = err;
        ThrowErrno("");
      }
    }
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    int on = 1;
    ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    s = std::make_shared<SocketStream>(std::move(fd), &wake);
    bool ok = HandShake(*s);
    bool crossed = pending.Clear();
    if (ok)
      SetConnected(s, false);
    else if (crossed)
      Log::Info("Crossed call with " + endpoint.AddressText() + ": taking the incoming call");
  } catch (const SocketClosed&) {
    if (pending.Clear())
      Log::Info("Crossed call with " + endpoint.AddressText() + ": taking the incoming call");
  } catch (const std::exception& e) {
    bool crossed = pending.Clear();
    if (crossed)
      Log::Info("Crossed call with " + endpoint.AddressText() + ": taking the incoming call");
    else if (!ended)
      Log::Error(std::string("Error in connect to endpoint: ") + e.what() +
                 "\n   at EthernetClient.Connect");
  }
}

// The same at both ends: send an accept, then read one frame within the time-out.
bool EthernetClient::State::HandShake(SocketStream& s) {
  serializer.Serialize(s, *EthernetMessage::EthAccept);
  s.Flush();
  s.SetReadDeadline(std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(handshakeMs.load()));
  std::shared_ptr<const EthernetMessage> answer;
  try {
    answer = serializer.Deserialize(s);
  } catch (const SocketError& e) {
    if (e.code != ETIMEDOUT) throw;
    Log::Info("Handshake timed out with " + s.Remote().AddressText());
    return false;
  }
  s.SetReadDeadline(std::nullopt);
  return dynamic_cast<const EthAccept*>(answer.get()) != nullptr;
}

void EthernetClient::State::SetConnected(const std::shared_ptr<SocketStream>& s, bool server) {
  {
    std::lock_guard<std::recursive_mutex> guard(closeLock);
    if (ended) return;
    IPEndPoint remote = s->Remote();
    Log::Info(std::string("Connecting to ") + (server ? "server" : "client") + " on " +
              remote.AddressText() + ":" + std::to_string(remote.port));
    // Stop listening now: the socket stops taking calls at once (later callers are refused) and
    // the accept thread, woken, closes it.
    listenerStop.Signal();
    {
      std::lock_guard<std::mutex> g(listenerMutex);
      if (listener.valid()) ::shutdown(listener.get(), SHUT_RDWR);
    }
    isServer = server;
    isConnected = true;
    SetSendTimeout(s->fd(), 10);
    int on = 1;
    ::setsockopt(s->fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto rt = std::make_shared<std::atomic<bool>>(false);
    auto wt = std::make_shared<std::atomic<bool>>(false);
    {
      std::lock_guard<std::mutex> g(clientMutex);
      stream = s;
      readToken = rt;
      writeToken = wt;
    }
    {
      std::lock_guard<std::mutex> g(writeDoneMutex);
      writeLoopRunning = true;
    }
    auto self = shared_from_this();
    workers.Spawn([self, s, rt] { self->ReadLoop(s, rt); });
    if (!workers.Spawn([self, s, wt] { self->WriteLoop(s, wt); })) {
      std::lock_guard<std::mutex> g(writeDoneMutex);
      writeLoopRunning = false;
    }
  }
  OnConnected();
}

}  // namespace com::quennerbolt::morvantis::net
