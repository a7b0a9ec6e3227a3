/*
 * Runs one copy of the network lobby without a window and reports each happening as a JSON event
 * through the caller's callback. RunLobby sets the preferences, has Run build its objects and
 * subscribe to their events, then loops: the engine ticks, which lets the event handlers run, and
 * Step acts as the player. Handlers and Step share the time stamps in Run, and setting doneAt is
 * what winds the loop down. With play asked for, synchronisation starts a match, in which this
 * copy is either the authority or the follower.
 */
#include "app/lan/Lobby.h"

#include <chrono>
#include <memory>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/loop/Engine.h"
#include "engine/prefs/Prefs.h"
#include "game/controller/CPUController.h"
#include "game/events/Invoker.h"
#include "game/match/MatchController.h"
#include "game/match/Setting.h"
#include "game/net/lobby/RemoteSession.h"
#include "game/net/play/MatchAuthority.h"
#include "game/net/play/MatchFollower.h"
#include "game/net/play/NetworkMatch.h"
#include "game/net/play/RemoteInput.h"
#include "game/scene/MatchScene.h"

namespace lan {

namespace m = com::quennerbolt::morvantis;
namespace net = com::quennerbolt::morvantis::net;
using json = nlohmann::ordered_json;

namespace {

// Everything one run holds: the scene's lobby and, with --play, its match.
struct Run {
  // Both are references, so the options and the callback must outlive the run.
  const LobbyOptions& o;
  const std::function<void(json)>& emit;
  engine::Engine engine;
  // Declared after the engine, so it is destroyed before it.
  std::unique_ptr<m::scene::MatchScene> match;
  // Run never deletes these pointers. Build fills client and session; BeginMatch fills either
  // authority or the two follower pointers, so the other side stays null and is tested for that.
  net::EthernetMultiplayerClient* client = nullptr;
  m::RemoteSession* session = nullptr;
  net::MatchAuthority* authority = nullptr;
  net::MatchFollower* follower = nullptr;
  net::FollowedMatch* followed = nullptr;
  // Seconds on the loop's clock, which runs at o.speed times real time; -1 means it has not
  // happened yet.
  double now = 0, connectedAt = -1, playerAt = -1, readyAt = -1, prestartAt = -1, doneAt = -1;
  bool pressed = false, cancelled = false, matchBegun = false;
  int exit = 0;

  Run(const LobbyOptions& options, const std::function<void(json)>& e) : o(options), emit(e) {}

  void Build();
  void Wire();
  void BeginMatch();
  void Ended(const net::MatchNews& n);
  void Aborted(const std::string& why);
  void Step();
};

void Run::Build() {
  auto& scene = engine.scene();
  if (o.play) {
    m::scene::MatchSceneOptions options;
    options.demo = true;  // the computer plays this copy's side
    options.demoLevel = 3;
    match = std::make_unique<m::scene::MatchScene>(engine, options);
  } else {
    scene.CreateObject("Invoker")->AddComponent<m::Invoker>();
  }
  auto* lobby = scene.CreateObject("Lobby");
  client = lobby->AddComponent<net::EthernetMultiplayerClient>();
  client->port = o.port;
  client->placesCalls = !o.waitForCall;
  session = lobby->AddComponent<m::RemoteSession>();
  session->defaultStartTimer = static_cast<float>(o.countdown);
  // The handler captures this, as those in Wire do, so a Run must not be copied or moved once
  // built. The second player is a computer placeholder with id 1.
  session->makePlayers = [this] {
    auto local = std::make_shared<m::Player>();
    local->name = o.name;
    local->colorIndex = o.color;
    local->secondaryColorIndex = o.secondary;
    auto placeholder = std::make_shared<m::Player>();
    placeholder->isCPU = true;
    placeholder->id = 1;
    return std::make_shared<m::MatchPlayers>(local, placeholder);
  };
}

void Run::Wire() {
  client->OnReady() += [this](bool remote) { emit({{"event", "ready"}, {"remote", remote}}); };
  client->OnCancelReady() += [this](bool remote) {
    emit({{"event", "cancel-ready"}, {"remote", remote}});
  };
  // Without a match, synchronisation is the goal and ends the run; the doneAt test keeps the first
  // end time if it is already set.
  client->OnSynchronized() += [this](bool remote) {
    emit({{"event", "synchronized"}, {"remote", remote}});
    if (o.play)
      BeginMatch();
    else if (doneAt < 0)
      doneAt = now;
  };
  // A disconnection counts as a failure only while a match is running: once doneAt is set, the
  // other copy's leaving is expected and keeps the exit code.
  client->OnPlayerDisconnected() += [this](bool) {
    emit({{"event", "disconnected"}});
    if (matchBegun && doneAt < 0) Aborted("the other copy left the match");
  };
  session->OnSessionConnected() += [this](m::ISessionInfo& info) {
    auto remote = info.Players()[info.RemotePlayerID()];
    emit({{"event", "player"},
          {"name", remote ? remote->name : ""},
          {"index", info.RemotePlayerID()},
          {"as", client->IsServer() ? "server" : "client"},
          {"plays", client->PeerPlays()}});
    playerAt = now;
  };
  session->OnSessionPrestart() += [this](m::ISessionInfo& info) {
    emit({{"event", "prestart"}, {"seconds", info.PreStartTimer()}});
    prestartAt = now;
  };
  session->OnCancelPrestart() += [this](m::ISessionInfo&) { emit({{"event", "cancel-prestart"}}); };
  session->OnSessionStart() += [this](m::ISessionInfo&) { emit({{"event", "session-start"}}); };
  // Losing the other copy before the start rearms Step, so the next connection is reported and
  // readied for afresh.
  session->OnSessionDisconnected() += [this](m::ISessionInfo& info) {
    if (!info.Started()) {
      emit({{"event", "searching"}});
      pressed = cancelled = false;
      playerAt = connectedAt = -1;
    }
  };
}

// Called at each synchronisation, but only the first has an effect. The flag is set before the
// peer is checked, so a refused match is not tried again.
void Run::BeginMatch() {
  if (matchBegun) return;
  matchBegun = true;
  if (!client->PeerPlays()) {
    Aborted("the other copy cannot play a match over the network");
    return;
  }
  auto& scene = engine.scene();
  auto* holder = scene.CreateObject("NetMatch");
  bool server = client->IsServer();
  auto pair = net::MatchPair(*session->SessionInfo());
  emit({{"event", "match-started"}, {"authority", server}, {"player", server ? 0 : 1}});
  if (server) {
    auto* remote = holder->AddComponent<net::RemoteInput>();
    authority = holder->AddComponent<net::MatchAuthority>();
    authority->client = client;
    authority->match = match->match;
    authority->remote = remote;
    authority->players = pair;
    authority->onEnded = [this](const net::MatchNews& n) { Ended(n); };
    // Begin comes last on both sides, after the fields and callbacks are set.
    authority->Begin();
  } else {
    followed = holder->AddComponent<net::FollowedMatch>();
    followed->match = match->match;
    // On the following side the computer player acts through the followed match, and the same
    // player is handed to the follower as its input.
    match->cpu->matchController = followed;
    match->cpu->level = 3;
    follower = holder->AddComponent<net::MatchFollower>();
    follower->client = client;
    follower->match = match->match;
    follower->followed = followed;
    follower->input = match->cpu;
    follower->players = pair;
    // Five seconds of real time, whatever the loop's speed.
    follower->silenceLimit = net::MatchFollower::kSilenceLimit * static_cast<float>(o.speed);
    follower->onEnded = [this](const net::MatchNews& n) { Ended(n); };
    follower->onLost = [this](const std::string& why) { Aborted(why); };
    follower->Begin();
  }
}

void Run::Ended(const net::MatchNews& n) {
  // How the other copy's turns went: shots sent here, and at the authority applied or dropped.
  if (follower) emit({{"event", "shots"}, {"sent", follower->ShotsSent()}});
  if (authority)
    emit({{"event", "shots"},
          {"applied", authority->remote->applied},
          {"dropped", authority->remote->dropped}});
  emit({{"event", "match-ended"},
        {"score", {n.score0, n.score1}},
        {"turns", n.turn},
        {"winner", n.winner}});
  doneAt = now;
}

// Makes the run return 1; Ended leaves the code alone, so a finished match returns 0.
void Run::Aborted(const std::string& why) {
  emit({{"event", "match-aborted"}, {"message", why}});
  engine::Log::Error("The match ended: " + why);
  exit = 1;
  doneAt = now;
}

// The scripted person: ready once the other player is there, maybe taken back, maybe leaving.
void Run::Step() {
  if (client->IsConnected() && connectedAt < 0) {
    connectedAt = now;
    emit({{"event", "connected"}, {"as", client->IsServer() ? "server" : "client"}});
  }
  // Counted from the player's arrival: with playerAt 5 and readyAfter 2, ready is pressed at 7.
  if (o.ready && !pressed && playerAt >= 0 && now - playerAt >= o.readyAfter) {
    pressed = true;
    readyAt = now;
    client->Ready(true);
  }
  // A negative cancelAfter turns this off. With prestartAt 10, cancelAfter 1.5 and readyAfter 2,
  // ready is taken back at 11.5 and pressed again at 13.5. The cancelled flag stays set, so the
  // second press is not taken back.
  if (o.cancelAfter >= 0 && pressed && !cancelled && prestartAt >= 0 &&
      now - prestartAt >= o.cancelAfter) {
    cancelled = true;
    client->Ready(false);
    readyAt = now;
    // Ready again after as long (the lobby's countdown then starts from its full length).
    if (o.ready) pressed = false, playerAt = now;
  }
  // Leaving only sets doneAt, so it does not change the exit code, even during a match.
  if (o.leaveAfter >= 0 && connectedAt >= 0 && now - connectedAt >= o.leaveAfter && doneAt < 0) {
    emit({{"event", "leaving"}});
    doneAt = now;
  }
}

}  // namespace

int RunLobby(const LobbyOptions& o, const std::function<void(json)>& emit,
             const std::function<bool()>& stopped) {
  // Must precede the Set calls below, so that they write to this in-memory store.
  engine::Prefs::Use(std::make_unique<engine::MemoryPrefsStore>());
  m::Setting::Set(m::Setting::MatchTime, o.matchTime);
  m::Setting::Set(m::Setting::TurnTimer, o.turnTime);
  m::Setting::Set(m::Setting::AILevel, 3);
  engine::Random::InitState(
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  Run run(o, emit);
  // Wire dereferences what Build creates, and UserAuthenticated follows both so that no event is
  // raised before its handler is there.
  run.Build();
  run.Wire();
  emit({{"event", "listening"}, {"port", o.port}});
  run.session->UserAuthenticated(o.name);

  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  auto last = start;
  while (!stopped()) {
    auto t = clock::now();
    // The step is capped before scaling, while run.now is not capped: at speed 4, a 0.5 s stall
    // ticks the engine by 0.4 s but moves run.now by 2 s.
    float dt = std::min(0.1f, std::chrono::duration<float>(t - last).count()) *
               static_cast<float>(o.speed);
    last = t;
    run.now = std::chrono::duration<double>(t - start).count() * o.speed;
    run.engine.Tick(dt);
    run.Step();
    // The engine keeps ticking for half a second of scaled time after the end, which is 0.05 s of
    // real time at speed 10.
    if (run.doneAt >= 0 && run.now - run.doneAt > 0.5) break;
    // Also in scaled seconds; zero or less means no limit. Running out of time returns 1 once a
    // match has begun, otherwise the code stands.
    if (o.timeout > 0 && run.now >= o.timeout) {
      emit({{"event", "timeout"}});
      run.exit = run.matchBegun ? 1 : run.exit;
      break;
    }
    // Measured from the start of the pass: 3 ms of work leaves a 5 ms sleep, and a pass over 8 ms
    // does not sleep.
    std::this_thread::sleep_until(t + std::chrono::milliseconds(8));
  }
  run.client->OnDestroy();  // the farewell goes out before the scene goes
  return run.exit;
}

}  // namespace lan
