#pragma once
// The one TCP connection between two copies of the game. Every copy listens for a call and places
// one of its own when discovery reports another copy; whichever happens first makes the
// connection. After a symmetric handshake a read loop fills the incoming queue and a write loop
// sends the outgoing queue; the main loop only calls Send and Receive.
#include <chrono>
#include <memory>

#include "engine/tasks/CallbackList.h"
#include "engine/tasks/Semaphore.h"
#include "game/net/EthernetMessage.h"
#include "game/net/Socket.h"

namespace com::quennerbolt::morvantis::net {

class EthernetClient {
 public:
  struct State;

 private:
  std::shared_ptr<State> state_;

 public:
  // The entry of both queues.
  struct DataObject {
    bool flush = false;  // flush the stream after writing this item (outgoing only)
    Object data;
    std::size_t bytes = 0;  // size of the frame it came in (incoming only)
  };
  using Connected = engine::CallbackList<>;

  // How long the handshake waits for the other end's answer.
  static constexpr std::chrono::milliseconds kDefaultHandshakeTimeout{2000};
  // How long Close waits for the farewell (and what was queued before it) to be written.
  static constexpr std::chrono::milliseconds kFarewellTimeout{500};
  // How long a frame may take to arrive once its first byte came; a slower peer is dropped.
  static constexpr std::chrono::milliseconds kDefaultFrameTimeout{3000};
  // Incoming items waiting for Receive, and the frame bytes they came in: a peer that sends more
  // before the main loop takes them is dropped.
  static constexpr std::size_t kMaxIncoming = 4096;
  static constexpr std::size_t kMaxIncomingBytes = 1 << 20;
  // Frames read per second at most (after a burst of kReadBurst): a faster peer is slowed down.
  static constexpr int kMaxFramesPerSecond = 600;
  static constexpr int kReadBurst = 300;
  // Outgoing calls placed at once (one per endpoint); further endpoints are not called meanwhile.
  static constexpr std::size_t kMaxCallsInFlight = 2;

  // Makes the locks, queues, semaphore and serializer; opens nothing.
  explicit EthernetClient(int port);
  // Closes; safe in any state and on any thread, the object's own workers included.
  ~EthernetClient();
  EthernetClient(const EthernetClient&) = delete;
  EthernetClient& operator=(const EthernetClient&) = delete;

  // Raised (on the accepting or calling worker) when a connection is made.
  Connected& OnConnected;
  // Raised (on the closing thread) when a connected connection is closed.
  Connected& OnDisconnect;

  const int port;

  bool IsServer() const;
  bool IsConnected() const;
  // The port the listener is bound to (the given port, or the one the system chose for port 0);
  // 0 before StartServer or when listening failed.
  int ListeningPort() const;
  // Bounds the connection attempt and the handshake, each.
  void SetHandshakeTimeout(std::chrono::milliseconds timeout);
  void SetFrameTimeout(std::chrono::milliseconds timeout);
  // Items waiting in the incoming queue.
  std::size_t IncomingCount() const;

  // Starts listening on `port` and takes calls until one completes the handshake. False (and the
  // error line written) when the port cannot be bound.
  bool StartServer();
  // If not connected, calls `endpoint` on a worker thread, unless that endpoint is being called
  // already or kMaxCallsInFlight calls are in flight.
  void Connect(const IPEndPoint& endpoint);
  // Queues one item for the write loop. Fails at once (std::invalid_argument) for an item the
  // other end's reader would refuse (a text over the limit or not UTF-8, a kind the protocol does
  // not carry) and (engine::SemaphoreFull) with 1000 items pending.
  void Send(Object data, bool immediateFlush = false);
  bool HasIncoming() const;
  // The oldest incoming payload; none when the queue is empty.
  Object Receive();
  // If connected, closes 100 milliseconds later on a worker; returns at once.
  void Disconnect();
  // Ends the connection and the listener: sends the farewell when connected (waiting a bounded
  // time for it to go out), raises OnDisconnect, then stops every worker and closes every socket.
  void Close();
};

}  // namespace com::quennerbolt::morvantis::net
