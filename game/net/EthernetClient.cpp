#include "game/net/EthernetClient.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/tasks/TimedLock.h"
#include "engine/tasks/Workers.h"
#include "game/net/EthernetSerializer.h"
#include "game/net/Nrbf.h"

namespace com::quennerbolt::morvantis::net {

using engine::Log;
using namespace std::chrono_literals;

struct EthernetClient::State : std::enable_shared_from_this<State> {
  explicit State(int port) : port(port) {}

  const int port;
  EthernetSerializer serializer;
  Connected OnConnected;
  Connected OnDisconnect;

  engine::TimedLock lockConnection;  // one connection attempt or one accepted call at a time
  std::recursive_mutex closeLock;    // one Close at a time
  std::atomic<bool> isServer{false};
  std::atomic<bool> isConnected{false};
  std::atomic<bool> ended{false};  // set by Close, never cleared
  std::atomic<int> listeningPort{0};
  std::atomic<long> handshakeMs{kDefaultHandshakeTimeout.count()};
  std::atomic<long> frameMs{kDefaultFrameTimeout.count()};

  std::mutex callsMutex;
  std::vector<IPEndPoint> callsInFlight;

  WakeEvent wake;          // signalled by Close: ends every wait on every socket
  WakeEvent listenerStop;  // signalled once connected: ends the accept wait

  std::mutex listenerMutex;
  Fd listener;

  std::mutex clientMutex;
  std::shared_ptr<SocketStream> stream;
  std::shared_ptr<std::atomic<bool>> readToken, writeToken;

  std::mutex outgoingMutex;
  std::deque<DataObject> Outgoing;
  engine::Semaphore outgoingSemaphore{0, 1000};

  std::mutex incomingMutex;
  std::deque<DataObject> Incoming;
  std::atomic<std::size_t> incomingCount{0};
  std::size_t incomingBytes = 0;  // under incomingMutex

  // The outgoing call in progress, for telling a crossed call (both ends calling each other).
  std::mutex pendingMutex;
  int pendingFd = -1;
  IPEndPoint pendingEndpoint;
  bool pendingAborted = false;
  std::uint32_t acceptWaitingFrom = 0;

  std::atomic<std::thread::id> writeThread{};
  std::mutex writeDoneMutex;
  std::condition_variable writeDoneCv;
  bool writeLoopRunning = false;

  std::atomic<std::thread::id> closerThread{};
  std::mutex completeMutex;
  std::condition_variable completeCv;
  bool complete = false;

  engine::Workers workers;

  // ---------------------------------------------------------------------------------------------
  bool StartServer();
  void AcceptLoop();
  bool AcceptOne();
  void AcceptClient(Fd conn);
  void ConnectWorker(IPEndPoint endpoint);
  bool HandShake(SocketStream& s);
  void SetConnected(const std::shared_ptr<SocketStream>& s, bool server);
  void ReadLoop(std::shared_ptr<SocketStream> s, std::shared_ptr<std::atomic<bool>> token);
  std::shared_ptr<const EthernetMessage> ReadFrame(SocketStream& s);
  bool Queue(Object payload, std::size_t bytes, const IPEndPoint& from);
  void WriteLoop(std::shared_ptr<SocketStream> s, std::shared_ptr<std::atomic<bool>> token);
  void Send(Object data, bool flush);
  void Disconnect();
  void Close();

  void StopListener() {
    std::lock_guard<std::mutex> guard(listenerMutex);
    listener.Reset();
  }
  // Ends a loop on a failure: after our own Close quietly; otherwise with the error line, and the
  // connection goes (a stream broken inside a frame cannot be read or written any further).
  void LoopFailed(const char* loop, const std::exception& e) {
    if (ended) {
      Log::Info("Connection closed");
      return;
    }
    // A socket that fails (reset, broken pipe) is a peer gone; anything else is an error.
    if (dynamic_cast<const SocketError*>(&e))
      Log::Info(std::string("Connection lost in ") + loop + " loop: " + e.what());
    else
      Log::Error(std::string("Error in ") + loop + " loop: " + e.what());
    Close();
  }
};

// -------------------------------------------------------------------------------------------------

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

// One frame: waiting for its first byte takes as long as it takes (an idle peer is fine); the rest
// must come within the frame time-out. False at the end of the stream between frames.
std::shared_ptr<const EthernetMessage> EthernetClient::State::ReadFrame(SocketStream& s) {
  s.SetReadDeadline(std::nullopt);
  if (!s.AwaitData()) throw EndOfStream();
  s.SetReadDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(frameMs.load()));
  return serializer.Deserialize(s);
}

// Queues one incoming payload; false (and the peer to be dropped) when the queue is full.
bool EthernetClient::State::Queue(Object payload, std::size_t bytes, const IPEndPoint& from) {
  std::string text = payload.ToString();
  bool quiet = payload.IsPlayRecord();  // the match's records: many a second, not logged
  {
    std::lock_guard<std::mutex> guard(incomingMutex);
    if (Incoming.size() >= kMaxIncoming || incomingBytes + bytes > kMaxIncomingBytes) {
      Log::Warning("Dropping " + from.AddressText() + ": it floods the incoming queue (" +
                   std::to_string(Incoming.size()) + " items, " + std::to_string(incomingBytes) +
                   " bytes waiting)");
      return false;
    }
    Incoming.push_back({false, std::move(payload), bytes});
    incomingBytes += bytes;
    ++incomingCount;
  }
  if (!quiet) Log::Info("Received: " + text);
  return true;
}

void EthernetClient::State::ReadLoop(std::shared_ptr<SocketStream> s,
                                     std::shared_ptr<std::atomic<bool>> token) {
  const IPEndPoint from = s->Remote();
  // The read rate: a bucket of kReadBurst frames refilled at kMaxFramesPerSecond.
  double tokens = kReadBurst;
  auto refilled = std::chrono::steady_clock::now();
  while (!ended && !*token) {
    try {
      auto now = std::chrono::steady_clock::now();
      tokens = std::min<double>(
          kReadBurst,
          tokens + std::chrono::duration<double>(now - refilled).count() * kMaxFramesPerSecond);
      refilled = now;
      if (tokens < 1) {
        int waitMs = static_cast<int>((1 - tokens) * 1000 / kMaxFramesPerSecond) + 1;
        if (wake.WaitSignalled(waitMs)) throw SocketClosed();
        continue;
      }
      tokens -= 1;
      std::shared_ptr<const EthernetMessage> message;
      std::uint64_t before = s->BytesRead();
      try {
        message = ReadFrame(*s);
      } catch (const EndOfStream&) {
        if (ended) throw SocketClosed();
        // The other end closed its socket without a farewell (or inside a frame).
        Log::Info("Connection closed by " + from.AddressText());
        Close();
        break;
      }
      if (!message) continue;
      auto data = dynamic_cast<const EthData*>(message.get());
      auto play = dynamic_cast<const EthPlay*>(message.get());
      if (data || play) {
        Object payload;
        try {
          payload = data ? data->Data() : play->Record();
        } catch (const MissingParameter& e) {
          // The frame was whole, so the stream is still in step: skip only this message.
          Log::Warning("Skipped a data message from " + from.AddressText() + ": " + e.what());
          continue;
        }
        if (!Queue(std::move(payload), static_cast<std::size_t>(s->BytesRead() - before), from)) {
          Close();
          break;
        }
      } else if (dynamic_cast<const EthDisconnect*>(message.get())) {
        Disconnect();
        break;
      } else {
        Log::Info("Received message: " + std::string(message->ClassName()));
      }
    } catch (const SocketClosed&) {
      Log::Info("Connection closed");
      break;
    } catch (const SocketError& e) {
      if (e.code == ETIMEDOUT && !ended) {
        Log::Warning("Dropping " + from.AddressText() + ": no whole frame within " +
                     std::to_string(frameMs.load()) + " ms");
        Close();
      } else {
        LoopFailed("read", e);
      }
      break;
    } catch (const std::exception& e) {
      LoopFailed("read", e);
      break;
    }
  }
}

void EthernetClient::State::WriteLoop(std::shared_ptr<SocketStream> s,
                                      std::shared_ptr<std::atomic<bool>> token) {
  writeThread = std::this_thread::get_id();
  while (!*token) {
    if (!outgoingSemaphore.Wait()) break;
    std::unique_lock<std::mutex> lock(outgoingMutex);
    if (Outgoing.empty()) continue;
    DataObject item = std::move(Outgoing.front());
    Outgoing.pop_front();
    try {
      if (auto farewell = item.data.AsMessageOf<EthDisconnect>()) {
        Log::Info("Send disconnect");
        serializer.Serialize(*s, *farewell);
        s->Flush();
        lock.unlock();
        Disconnect();
        break;
      }
      if (auto play = item.data.AsMessageOf<EthPlay>()) {
        serializer.Serialize(*s, *play);  // the match's records: many a second, not logged
      } else {
        Log::Info("Sending data: " + item.data.ToString());
        EthData wrapped(std::move(item.data));
        serializer.Serialize(*s, wrapped);
      }
      if (item.flush) s->Flush();
    } catch (const SocketClosed&) {
      Log::Info("Connection closed");
      break;
    } catch (const std::exception& e) {
      lock.unlock();
      LoopFailed("write", e);
      break;
    }
  }
  {
    std::lock_guard<std::mutex> g(writeDoneMutex);
    writeLoopRunning = false;
  }
  writeDoneCv.notify_all();
}

void EthernetClient::State::Send(Object data, bool flush) {
  // What the other end's reader would refuse never goes out (the farewell is a message, checked
  // by its own writer).
  nrbf::Check(data);
  // The count is taken under the queue's lock, so a full queue refuses the item instead of keeping
  // it without a count, and the write loop never finds a count without its item.
  std::lock_guard<std::mutex> guard(outgoingMutex);
  outgoingSemaphore.Release();
  Outgoing.push_back({flush, std::move(data)});
}

void EthernetClient::State::Disconnect() {
  if (!isConnected) return;
  auto self = shared_from_this();
  workers.Spawn([self] {
    if (self->wake.WaitSignalled(100)) return;  // closed meanwhile
    self->Close();
  });
}

void EthernetClient::State::Close() {
  bool first = false;
  {
    std::lock_guard<std::recursive_mutex> guard(closeLock);
    Log::Info("Close connections");
    try {
      if (!ended.exchange(true)) {
        first = true;
        closerThread = std::this_thread::get_id();
        bool wasConnected = isConnected;
        if (wasConnected) {
          try {
            Send(Object(std::make_shared<EthDisconnect>()), true);
          } catch (...) {
            Log::Warning("Farewell not queued: " + CurrentExceptionMessage());
          }
          try {
            OnDisconnect();
          } catch (...) {
            Log::Error("Error in disconnect callback: " + CurrentExceptionMessage());
          }
          isConnected = false;
          // The farewell goes out while the socket still works: the write loop writes what was
          // queued before it and then the farewell, and ends. A dead socket fails the write (10 ms
          // send time-out) and ends the loop as well; the wait is bounded either way.
          if (writeThread.load() != std::this_thread::get_id()) {
            std::unique_lock<std::mutex> lock(writeDoneMutex);
            writeDoneCv.wait_for(lock, kFarewellTimeout, [&] { return !writeLoopRunning; });
          }
        }
        workers.Stop();
        {
          std::lock_guard<std::mutex> g(clientMutex);
          if (readToken) *readToken = true;
          if (writeToken) *writeToken = true;
        }
        outgoingSemaphore.Interrupt();
        wake.Signal();
        listenerStop.Signal();
      }
    } catch (...) {
      Log::Error("Error in close: " + CurrentExceptionMessage());
    }
  }
  if (first) {
    // Every other worker ends now (each wait watches the wake event); then the sockets close.
    workers.JoinAll();
    StopListener();
    {
      std::lock_guard<std::mutex> g(clientMutex);
      if (stream) {
        stream->Shutdown();
        stream->CloseFd();
      }
      stream.reset();
      readToken.reset();
      writeToken.reset();
    }
    wake.Close();
    listenerStop.Close();
    {
      std::lock_guard<std::mutex> g(completeMutex);
      complete = true;
    }
    completeCv.notify_all();
  } else if (!workers.IsWorkerThread() && closerThread.load() != std::this_thread::get_id()) {
    // Closed by one of the workers: wait for it to finish, then for that worker itself.
    {
      std::unique_lock<std::mutex> lock(completeMutex);
      completeCv.wait(lock, [&] { return complete; });
    }
    workers.JoinAll();
  }
}

// -------------------------------------------------------------------------------------------------

EthernetClient::EthernetClient(int port)
    : state_(std::make_shared<State>(port)),
      OnConnected(state_->OnConnected),
      OnDisconnect(state_->OnDisconnect),
      port(port) {}

// On one of its own workers the state lives on (each worker holds it) until the last of them ends;
// the closer joins the others, and the last one out is released with the state.
EthernetClient::~EthernetClient() {
  state_->Close();
  if (!state_->workers.IsWorkerThread()) state_->workers.JoinAll();
}

bool EthernetClient::IsServer() const { return state_->isServer; }
bool EthernetClient::IsConnected() const { return state_->isConnected; }
int EthernetClient::ListeningPort() const { return state_->listeningPort; }
void EthernetClient::SetHandshakeTimeout(std::chrono::milliseconds timeout) {
  state_->handshakeMs = timeout.count();
}
void EthernetClient::SetFrameTimeout(std::chrono::milliseconds timeout) {
  state_->frameMs = timeout.count();
}
std::size_t EthernetClient::IncomingCount() const { return state_->incomingCount; }
bool EthernetClient::StartServer() { return state_->StartServer(); }

void EthernetClient::Connect(const IPEndPoint& endpoint) {
  State& s = *state_;
  if (s.isConnected) return;
  {
    std::lock_guard<std::mutex> guard(s.callsMutex);
    auto& calls = s.callsInFlight;
    if (std::find(calls.begin(), calls.end(), endpoint) != calls.end()) return;
    if (calls.size() >= kMaxCallsInFlight) {
      Log::Info("Not calling " + endpoint.ToString() + ": " + std::to_string(calls.size()) +
                " calls in flight");
      return;
    }
    calls.push_back(endpoint);
  }
  auto self = state_;
  bool started = s.workers.Spawn([self, endpoint] {
    self->ConnectWorker(endpoint);
    std::lock_guard<std::mutex> guard(self->callsMutex);
    auto& calls = self->callsInFlight;
    calls.erase(std::find(calls.begin(), calls.end(), endpoint));
  });
  if (!started) {
    std::lock_guard<std::mutex> guard(s.callsMutex);
    s.callsInFlight.erase(std::find(s.callsInFlight.begin(), s.callsInFlight.end(), endpoint));
  }
}

void EthernetClient::Send(Object data, bool immediateFlush) {
  state_->Send(std::move(data), immediateFlush);
}
bool EthernetClient::HasIncoming() const { return state_->incomingCount > 0; }

Object EthernetClient::Receive() {
  State& s = *state_;
  if (s.incomingCount == 0) return Object();
  std::lock_guard<std::mutex> guard(s.incomingMutex);
  if (s.Incoming.empty()) return Object();
  Object data = std::move(s.Incoming.front().data);
  s.incomingBytes -= s.Incoming.front().bytes;
  s.Incoming.pop_front();
  --s.incomingCount;
  return data;
}

void EthernetClient::Disconnect() { state_->Disconnect(); }
void EthernetClient::Close() { state_->Close(); }

}  // namespace com::quennerbolt::morvantis::net
