/*
 * Runs one lobby connection from search to match. Awake opens a listening connection and FindGame
 * adds a discovery; whichever way a call comes about, ClientConnected stops the search, sends the
 * local player and switches on Update, which hands arriving items to the lobby callbacks or the
 * play handler. Network threads reach the main loop through the Invoker, and their callbacks hold
 * a weak alive_ so that they do nothing once the component is closed. remoteMutex_ guards the
 * replaceable connection and discovery, stateLock_ the start handshake. In the ready and
 * synchronized callbacks, true means the other copy caused the event and false this one.
 */
#include "game/net/lobby/EthernetMultiplayerClient.h"

#include "engine/core/Log.h"
#include "game/net/Nrbf.h"
#include "game/events/Invoker.h"

namespace com::quennerbolt::morvantis::net {

using engine::Log;

EthernetMultiplayerClient::EthernetMultiplayerClient() = default;

EthernetMultiplayerClient::~EthernetMultiplayerClient() { OnDestroy(); }

// Hands out a shared copy, so a caller can go on using the connection after SearchAgain or
// OnDestroy has taken it out of remote_. Null once it was taken, hence the test at each use.
std::shared_ptr<EthernetClient> EthernetMultiplayerClient::Remote() const {
  std::lock_guard<std::mutex> guard(remoteMutex_);
  return remote_;
}

bool EthernetMultiplayerClient::IsConnected() const {
  auto r = Remote();
  return r && r->IsConnected();
}

bool EthernetMultiplayerClient::IsServer() const {
  auto r = Remote();
  return r && r->IsServer();
}

void EthernetMultiplayerClient::Awake() {
  SetEnabled(false);  // the per-frame update runs only while connected
  Listen();
}

// A new connection object, listening; the callbacks hold only what outlives this component.
void EthernetMultiplayerClient::Listen() {
  auto remote = std::make_shared<EthernetClient>(port);
  std::weak_ptr<bool> alive = alive_;
  remote->OnConnected += [this, alive] {
    if (alive.lock()) ClientConnected();
  };
  remote->OnDisconnect += [this, alive] {
    if (alive.lock()) ClientDisconnected();
  };
  {
    std::lock_guard<std::mutex> guard(remoteMutex_);
    remote_ = remote;
  }
  // Started last: a call accepted at once runs ClientConnected on another thread, which needs the
  // callbacks registered and remote_ already set.
  remote->StartServer();
}

void EthernetMultiplayerClient::FindGame(std::shared_ptr<ISessionInfo> session) {
  SessionInfo = std::move(session);
  auto discovery = std::make_unique<EthernetDiscovery>(port);
  std::weak_ptr<bool> alive = alive_;
  discovery->OnFail += [alive](int code, const std::string& message) {
    if (alive.lock()) Log::Error("Discovery failed: " + std::to_string(code) + ": " + message);
  };
  discovery->OnServerFound += [this, alive](const IPEndPoint& endpoint) {
    if (alive.lock()) ServerFound(endpoint);
  };
  EthernetDiscovery* started = discovery.get();
  {
    std::lock_guard<std::mutex> guard(remoteMutex_);
    discovery_ = std::move(discovery);
  }
  started->Discover();
}

void EthernetMultiplayerClient::StopDiscovery() {
  std::unique_ptr<EthernetDiscovery> discovery;
  {
    // Only the move happens under the lock. Closing while holding it could block a network
    // callback that is itself waiting for remoteMutex_ in Remote().
    std::lock_guard<std::mutex> guard(remoteMutex_);
    discovery = std::move(discovery_);
  }
  if (discovery) discovery->Close();  // safe on any thread, the discovery's own included
}

// On the discovery's thread.
void EthernetMultiplayerClient::ServerFound(const IPEndPoint& endpoint) {
  auto remote = Remote();
  if (!remote || !placesCalls) return;
  if (remote->IsConnected())
    Log::Warning("Already connected");
  else
    remote->Connect(endpoint);
}

// On the worker that made the connection.
void EthernetMultiplayerClient::ClientConnected() {
  // Ends the search first, so that further copies found do not lead to more calls.
  StopDiscovery();
  auto remote = Remote();
  bool server = remote && remote->IsServer();
  if (SessionInfo && remote) {
    // The local player, made fit for the other end's reader, then what this copy can do.
    auto local = SessionInfo->Players()[SessionInfo->LocalPlayerID()];
    Player sent = local ? *local : Player{};
    sent.name = nrbf::FitText(sent.name);
    remote->Send(Object(sent), true);
    remote->Send(Object(std::string(kPlayCapability)), true);
  }
  std::weak_ptr<bool> alive = alive_;
  I::Add(
      [this, alive, server] {
        if (!alive.lock()) return;
        // The copy that accepted the call plays index 0 at both ends.
        if (!server && SessionInfo && SessionInfo->LocalPlayerID() == 0)
          SessionInfo->SetRemotePlayer(0);
        SetEnabled(true);
      },
      0.01f, true);
  state_ = ClientState::Connected;
}

// On the thread that closed the connection.
void EthernetMultiplayerClient::ClientDisconnected() {
  state_ = ClientState::Ended;
  if (closing_) return;
  std::weak_ptr<bool> alive = alive_;
  I::Add([this, alive] {
    if (!alive.lock()) return;
    SetEnabled(false);
    // RemoteSession answers this callback by putting a fresh record into SessionInfo if the
    // session had not started, so the new search below runs with clean ready flags.
    onPlayerDisconnected_(true);
    if (!SessionInfo || !SessionInfo->Started()) SearchAgain();
  });
}

// The lobby goes back to searching: a new listener and a new discovery with the same record.
void EthernetMultiplayerClient::SearchAgain() {
  std::weak_ptr<bool> alive = alive_;
  I::Add(
      [this, alive] {
        // Tested again because the component may have been closed during the delay.
        if (!alive.lock() || closing_) return;
        Log::Info("Searching again");
        std::shared_ptr<EthernetClient> old;
        {
          std::lock_guard<std::mutex> guard(remoteMutex_);
          old = std::move(remote_);
        }
        if (old) old->Close();
        {
          std::lock_guard<std::mutex> guard(stateLock_);
          remoteStarted_ = false;
        }
        peerPlays_ = false;
        // Records left from the old connection must not reach the handler of a later match.
        earlyPlay_.clear();
        // Reset before Listen: a new connection may set Connected from its worker immediately, and
        // a later reset would overwrite that.
        state_ = ClientState::Initializing;
        Listen();
        if (SessionInfo) FindGame(SessionInfo);
      },
      kSearchAgainDelay, true);
}

void EthernetMultiplayerClient::Update() {
  auto remote = Remote();
  if (!remote) return;
  // Play records and the capability text do not use up the frame; the first other item does, even
  // an unknown one. With play, play, Player, Ready waiting, this frame takes the first three and
  // the next frame takes Ready.
  while (remote->HasIncoming()) {
    Object item = remote->Receive();
    if (item.IsPlayRecord()) {
      if (playHandler_)
        playHandler_(item);
      else if (earlyPlay_.size() < kMaxEarlyPlay)
        earlyPlay_.push_back(std::move(item));
      continue;
    }
    if (auto player = item.As<Player>()) {
      if (SessionInfo) SessionInfo->SetRemotePlayer(std::make_shared<Player>(*player));
      onPlayerConnected_(true);
    } else if (auto notice = item.As<Messages>()) {
      HandleNotice(*notice);
    } else if (auto text = item.As<std::string>(); text && *text == kPlayCapability) {
      peerPlays_ = true;
      continue;  // not a lobby item
    }
    break;  // at most one lobby item per frame
  }
}

void EthernetMultiplayerClient::HandleNotice(Messages notice) {
  switch (notice) {
    case Messages::Ready:
      onReady_(true);
      break;
    case Messages::CancelReady:
      onCancelReady_(true);
      break;
    case Messages::StartSession: {
      bool synchronized = false;
      {
        std::lock_guard<std::mutex> guard(stateLock_);
        // The second half of the handshake when our countdown ended first: StartSession left
        // Synchronizing, and this notice completes it. If the notice comes first, remoteStarted_
        // remembers it and our own StartSession goes straight to Synchronized. Either order raises
        // the callback once.
        if (state_ == ClientState::Synchronizing) {
          state_ = ClientState::Synchronized;
          synchronized = true;
        } else if (state_ == ClientState::Connected) {
          remoteStarted_ = true;  // the other countdown ended first: counted at our own start
        }
      }
      // Raised after stateLock_ is released, so a handler may call back into this class without
      // deadlocking.
      if (synchronized) onSynchronized_(true);
      break;
    }
  }
}

void EthernetMultiplayerClient::Ready(bool isReady) {
  if (auto remote = Remote())
    remote->Send(Object(isReady ? Messages::Ready : Messages::CancelReady), false);
  if (isReady)
    onReady_(false);
  else
    onCancelReady_(false);
}

void EthernetMultiplayerClient::StartSession() {
  if (auto remote = Remote()) remote->Send(Object(Messages::StartSession), false);
  bool synchronized;
  {
    std::lock_guard<std::mutex> guard(stateLock_);
    if (state_ == ClientState::Connected && !remoteStarted_)
      state_ = ClientState::Synchronizing;
    else
      state_ = ClientState::Synchronized;
    synchronized = state_ == ClientState::Synchronized;
  }
  if (synchronized) onSynchronized_(false);
}

void EthernetMultiplayerClient::SetPlayHandler(std::function<void(const Object&)> handler) {
  playHandler_ = std::move(handler);
  // Drains the early records in order of arrival before Update can deliver newer ones. An empty
  // handler leaves them queued, and Update goes back to collecting.
  while (playHandler_ && !earlyPlay_.empty()) {
    Object item = std::move(earlyPlay_.front());
    earlyPlay_.pop_front();
    playHandler_(item);
  }
}

void EthernetMultiplayerClient::SendPlay(const Object& record, bool flush) {
  if (auto remote = Remote()) remote->Send(Object(std::make_shared<const EthPlay>(record)), flush);
}

void EthernetMultiplayerClient::OnDestroy() {
  // Reached both from an explicit call and from the destructor; the exchange lets only the first
  // one through. It also tells ClientDisconnected and SearchAgain not to start over.
  if (closing_.exchange(true)) return;
  Log::Warning("Cancel listen");
  std::unique_ptr<EthernetDiscovery> discovery;
  std::shared_ptr<EthernetClient> remote;
  {
    std::lock_guard<std::mutex> guard(remoteMutex_);
    discovery = std::move(discovery_);
    remote = std::move(remote_);
  }
  if (discovery) discovery->Close();
  discovery.reset();
  if (remote) remote->Close();
  *alive_ = false;
  // The callbacks test whether their weak pointer still locks, so this reset is what turns the
  // queued ones into no-ops.
  alive_.reset();
}

}  // namespace com::quennerbolt::morvantis::net
