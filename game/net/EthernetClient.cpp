// The connection object: sending, receiving, disconnecting and closing.
#include "game/net/EthernetClient.h"

#include "game/net/EthernetClientState.h"

namespace com::quennerbolt::morvantis::net {

using engine::Log;
using namespace std::chrono_literals;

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
