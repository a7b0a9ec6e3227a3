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
  };
  using Connected = engine::CallbackList<>;

  // How long the handshake waits for the other end's answer.
  static constexpr std::chrono::milliseconds kDefaultHandshakeTimeout{2000};
  // How long Close waits for the farewell (and what was queued before it) to be written.
  static constexpr std::chrono::milliseconds kFarewellTimeout{500};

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
  void SetHandshakeTimeout(std::chrono::milliseconds timeout);

  // Starts listening on `port` and takes one incoming call.
  void StartServer();
  // If not connected, calls `endpoint` on a worker thread.
  void Connect(const IPEndPoint& endpoint);
  // Queues one item for the write loop. Fails (engine::SemaphoreFull) with 1000 items pending.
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
