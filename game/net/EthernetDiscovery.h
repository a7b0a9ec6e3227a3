#pragma once
// Finds another copy of the game on the local network: binds a UDP socket to the game's port,
// announces itself by broadcast every kAnnounceInterval until closed, and listens on a worker
// thread for the announcements of others. Its own announcement comes back too and is recognised
// by the host identifier. A datagram that is not an announcement is logged and skipped.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/tasks/CallbackList.h"
#include "game/net/EthernetMessage.h"
#include "game/net/Socket.h"

namespace com::quennerbolt::morvantis::net {

class EthernetDiscovery {
 public:
  struct State;

 private:
  std::shared_ptr<State> state_;

 public:
  using Failed = engine::CallbackList<int, const std::string&>;
  using ServerFound = engine::CallbackList<const IPEndPoint&>;

  static constexpr std::uint32_t broadcastAddress = 0xFFFFFFFFu;  // 255.255.255.255
  // Time between two announcements.
  static constexpr std::chrono::milliseconds kAnnounceInterval{1000};

  // Makes the host identifier (a new version-4 UUID unless `host` is given), the serializer and
  // the announcement; opens nothing.
  explicit EthernetDiscovery(int port, std::optional<std::string> host = std::nullopt);
  // Closes and ends the listener; safe in any state and on any thread, its own included.
  ~EthernetDiscovery();
  EthernetDiscovery(const EthernetDiscovery&) = delete;
  EthernetDiscovery& operator=(const EthernetDiscovery&) = delete;

  // Raised with (0, "Failed to start") when discovery cannot go on (any thread).
  Failed& OnFail;
  // Raised on the listener thread for each announcement of another copy.
  ServerFound& OnServerFound;

  const std::string host;
  const int port;
  const std::shared_ptr<const EthHostId> hostMessage;

  // Opens the socket, starts listening on a worker thread and announces (again every interval).
  void Discover();
  // Sets the time between announcements (before Discover).
  void SetAnnounceInterval(std::chrono::milliseconds interval);
  // Sends the announcement once; nothing after Close.
  void Broadcast();
  // Stops sending and listening and closes the socket; the listener ends with "Socket disposed".
  void Close();
};

}  // namespace com::quennerbolt::morvantis::net
