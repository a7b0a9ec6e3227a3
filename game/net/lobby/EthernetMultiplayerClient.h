#pragma once
// The lobby's side of the network: owns the discovery and the connection, turns the items that
// arrive into callbacks on the main loop, and sends this copy's player and notices.
//
// Must: raise every callback on the main loop; handle at most one lobby item per frame; never
// touch scene objects from a network thread (work goes through the Invoker).
// Beyond the lobby of the two copies: play records (the match over the network) go to the play
// handler as they come, all of them each frame; a connection that ends before the session started
// puts the lobby back to searching; the session's start is also taken from a notice that comes
// before this copy's own countdown ended.
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/core/GameObject.h"
#include "engine/tasks/CallbackList.h"
#include "game/net/EthernetClient.h"
#include "game/net/EthernetDiscovery.h"
#include "game/net/lobby/SessionInfo.h"

namespace com::quennerbolt::morvantis {

enum class ClientState : std::int32_t {
  Initializing = 0,
  Connected = 1,
  Synchronizing = 2,
  Synchronized = 3,
  Ended = 4
};

class IMultiplayerClient {
 public:
  using PlayerReady = engine::CallbackList<bool>;
  virtual ~IMultiplayerClient() = default;
  virtual PlayerReady& OnPlayerConnected() = 0;
  virtual PlayerReady& OnReady() = 0;
  virtual PlayerReady& OnCancelReady() = 0;
  virtual PlayerReady& OnSynchronized() = 0;
  virtual void FindGame(std::shared_ptr<ISessionInfo> session) = 0;
  virtual void StartSession() = 0;
  virtual void Ready(bool isReady) = 0;
  virtual void Disconnect() = 0;
  virtual void EndSession() = 0;
};

namespace net {

class EthernetMultiplayerClient : public engine::Behaviour, public IMultiplayerClient {
 public:
  /// The text a copy sends after its player to say it can play a match over the connection; a
  /// copy that speaks only the lobby's messages drops it as an unknown item.
  static constexpr std::string_view kPlayCapability = "morvantis://app/compat/1.6/play";
  /// Seconds between the end of a connection and the new search (before the session started).
  static constexpr float kSearchAgainDelay = 0.5f;

  EthernetMultiplayerClient();
  ~EthernetMultiplayerClient() override;

  /// UDP discovery port and TCP port; set before the object wakes.
  int port = 45575;
  /// Calls the copies it hears of; false: only waits to be called (it is then the match's
  /// authority).
  bool placesCalls = true;
  std::shared_ptr<ISessionInfo> SessionInfo;

  PlayerReady& OnPlayerConnected() override { return onPlayerConnected_; }
  PlayerReady& OnReady() override { return onReady_; }
  PlayerReady& OnCancelReady() override { return onCancelReady_; }
  PlayerReady& OnSynchronized() override { return onSynchronized_; }
  /// Raised (true) on the main loop when the other copy's connection ended.
  PlayerReady& OnPlayerDisconnected() { return onPlayerDisconnected_; }

  void FindGame(std::shared_ptr<ISessionInfo> session) override;
  void StartSession() override;
  void Ready(bool isReady) override;
  void Disconnect() override {}
  void EndSession() override {}

  ClientState State() const { return state_; }
  bool IsConnected() const;
  /// This copy accepted the call (the match's authority).
  bool IsServer() const;
  /// The other copy said it can play a match over the connection.
  bool PeerPlays() const { return peerPlays_; }
  /// Play records kept while no handler is set (the other copy may begin its match a frame
  /// before this one); beyond it they are dropped.
  static constexpr size_t kMaxEarlyPlay = 512;
  /// Receives every play record (main loop), first those that came while none was set.
  void SetPlayHandler(std::function<void(const Object&)> handler);
  /// Sends a play record as its own message kind (any thread).
  void SendPlay(const Object& record, bool flush = true);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Listen();
  void StopDiscovery();
  void ServerFound(const IPEndPoint& endpoint);
  void ClientConnected();
  void ClientDisconnected();
  void HandleNotice(Messages notice);
  void SearchAgain();
  std::shared_ptr<EthernetClient> Remote() const;

  PlayerReady onPlayerConnected_, onReady_, onCancelReady_, onSynchronized_, onPlayerDisconnected_;
  mutable std::mutex remoteMutex_;  // the connection and the discovery (replaced on a new search)
  std::shared_ptr<EthernetClient> remote_;
  std::unique_ptr<EthernetDiscovery> discovery_;
  std::atomic<ClientState> state_{ClientState::Initializing};
  std::mutex stateLock_;
  bool remoteStarted_ = false;  // a StartSession notice came while Connected (under stateLock_)
  std::atomic<bool> peerPlays_{false};
  std::atomic<bool> closing_{false};
  std::function<void(const Object&)> playHandler_;
  std::deque<Object> earlyPlay_;  // main loop
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace net
}  // namespace com::quennerbolt::morvantis
