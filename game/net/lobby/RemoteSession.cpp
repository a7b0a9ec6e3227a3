/*
 * Turns the client's ready, cancel and connection events into a session with a countdown.
 * UserAuthenticated makes the record and starts the search; two ready flags start the countdown,
 * which Update runs down before telling the client to start.
 */
#include "game/net/lobby/RemoteSession.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace com::quennerbolt::morvantis {

// An empty record, so Update can ask for PreStart before anyone has signed in.
RemoteSession::RemoteSession()
    : session_(std::make_shared<morvantis::SessionInfo>(nullptr, nullptr)) {}

void RemoteSession::UserAuthenticated(const std::string& userName) {
  auto players = makePlayers ? makePlayers() : std::make_shared<MatchPlayers>(true);
  session_ = std::make_shared<morvantis::SessionInfo>(players);
  if (auto local = session_->Players()[0]) local->name = userName;
  // Kept so that PlayerDisconnected can put it back in the opponent's place.
  placeholder_ = session_->Players()[1];
  client_ = gameObject().scene().FindObjectOfType<net::EthernetMultiplayerClient>(true);
  if (!client_) throw std::logic_error("RemoteSession: no multiplayer client in the scene");
  client_->OnPlayerConnected() += [this](bool remote) { PlayerConnected(remote); };
  client_->OnReady() += [this](bool remote) { ClientOnReady(remote); };
  client_->OnCancelReady() += [this](bool remote) { ClientOnCancelReady(remote); };
  client_->OnSynchronized() += [](bool) {};
  client_->OnPlayerDisconnected() += [this](bool remote) { PlayerDisconnected(remote); };
  // Last, once the handlers are registered.
  client_->FindGame(session_);
}

void RemoteSession::PlayerConnected(bool) { onSessionConnected_(*session_); }

void RemoteSession::ClientOnReady(bool remote) {
  session_->SetPlayerReady(remote, true);
  const auto& ready = session_->Ready();
  // Works in whichever order the two players get ready; the PreStart test keeps a repeated notice
  // from restarting a running countdown.
  if (ready[0] && ready[1] && !session_->PreStart()) {
    session_->PrestartSequence(defaultStartTimer);
    onSessionPrestart_(*session_);
  }
}

void RemoteSession::ClientOnCancelReady(bool remote) {
  session_->SetPlayerReady(remote, false);
  if (session_->PreStart()) {
    session_->CancelPrestartSequence();
    onCancelPrestart_(*session_);
  }
}

// The other copy is gone before the session started: a fresh record with this copy's player at
// index 0 and the placeholder, no flags, no countdown; the client searches again with it.
void RemoteSession::PlayerDisconnected(bool) {
  if (session_->Started()) {
    onSessionDisconnected_(*session_);
    return;
  }
  // Read before the record is replaced, as the new one has no countdown to report.
  bool counting = session_->PreStart();
  auto local = session_->Players()[session_->LocalPlayerID()];
  session_ = std::make_shared<morvantis::SessionInfo>(local, placeholder_);
  // The client searches again with its own pointer, so it needs the new record too.
  if (client_) client_->SessionInfo = session_;
  if (counting) onCancelPrestart_(*session_);
  onSessionDisconnected_(*session_);
}

void RemoteSession::Update() {
  if (!session_->PreStart()) return;
  // Unscaled time, so the game's time scale does not stretch the countdown.
  session_->SetPreStartTimer(session_->PreStartTimer() - engine::Time::unscaledDeltaTime());
  if (session_->PreStartTimer() < 0) {
    session_->StartSession();
    // Raised before the client's start, which may synchronize immediately and hand the lobby to
    // the match.
    onSessionStart_(*session_);
    if (client_) client_->StartSession();
  }
}

}  // namespace com::quennerbolt::morvantis
