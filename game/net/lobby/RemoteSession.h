#pragma once
// The lobby's session: keeps the session record, counts the pre-start down once both players are
// ready, and raises the session's callbacks. Both copies run it alike; each times its own
// countdown from the notices it sends and receives.
//
// Must: start a countdown only with both ready flags set and none running; stop it when a flag
// is cleared; start the session once it runs below 0 (then tell the client). Main loop only.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/tasks/CallbackList.h"
#include "game/net/lobby/EthernetMultiplayerClient.h"

namespace com::quennerbolt::morvantis {

class IRemoteSession {
 public:
  using RemoteSessionEvent = engine::CallbackList<ISessionInfo&>;
  virtual ~IRemoteSession() = default;
  virtual RemoteSessionEvent& OnSessionConnected() = 0;
  virtual RemoteSessionEvent& OnSessionPrestart() = 0;
  virtual RemoteSessionEvent& OnCancelPrestart() = 0;
  virtual RemoteSessionEvent& OnSessionStart() = 0;
  virtual std::shared_ptr<ISessionInfo> SessionInfo() const = 0;
  virtual void UserAuthenticated(const std::string& userName) = 0;
};

class RemoteSession : public engine::Behaviour, public IRemoteSession {
 public:
  /// Seconds of the pre-start countdown.
  float defaultStartTimer = 5;
  /// Makes the pair of a one-person match (index 0 the stored local player, 1 a computer
  /// placeholder); the lobby scene may give another.
  std::function<std::shared_ptr<IMatchPlayers>()> makePlayers;

  RemoteSession();

  RemoteSessionEvent& OnSessionConnected() override { return onSessionConnected_; }
  RemoteSessionEvent& OnSessionPrestart() override { return onSessionPrestart_; }
  RemoteSessionEvent& OnCancelPrestart() override { return onCancelPrestart_; }
  RemoteSessionEvent& OnSessionStart() override { return onSessionStart_; }
  /// Raised when the other copy's connection ended (the record is back to the placeholder).
  RemoteSessionEvent& OnSessionDisconnected() { return onSessionDisconnected_; }
  std::shared_ptr<ISessionInfo> SessionInfo() const override { return session_; }
  /// The signed-in user's name becomes player 0's; the search for the other copy starts.
  void UserAuthenticated(const std::string& userName) override;

  net::EthernetMultiplayerClient* Client() const { return client_; }

  void Update() override;

 private:
  void PlayerConnected(bool remote);
  void ClientOnReady(bool remote);
  void ClientOnCancelReady(bool remote);
  void PlayerDisconnected(bool remote);

  RemoteSessionEvent onSessionConnected_, onSessionPrestart_, onCancelPrestart_, onSessionStart_,
      onSessionDisconnected_;
  std::shared_ptr<ISessionInfo> session_;
  std::shared_ptr<Player> placeholder_;
  net::EthernetMultiplayerClient* client_ = nullptr;
};

}  // namespace com::quennerbolt::morvantis
