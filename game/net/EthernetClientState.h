#pragma once
// The shared block of one EthernetClient: its locks, queues, sockets and workers, which every
// worker thread also holds (the object may go first). Private to the connection's own files:
// EthernetClient.cpp (the object, sending, closing), EthernetCalls.cpp (the listener, the calls and
// the handshake) and EthernetLoops.cpp (the read and write loops).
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
      engine::Log::Info("Connection closed");
      return;
    }
    // A socket that fails (reset, broken pipe) is a peer gone; anything else is an error.
    if (dynamic_cast<const SocketError*>(&e))
      engine::Log::Info(std::string("Connection lost in ") + loop + " loop: " + e.what());
    else
      engine::Log::Error(std::string("Error in ") + loop + " loop: " + e.what());
    Close();
  }
};

}  // namespace com::quennerbolt::morvantis::net
