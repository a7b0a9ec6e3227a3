// morvantis-lan: runs the local-network lobby's discovery and connection the way the game does and
// prints one JSON line per event, for people trying two copies against each other. The options:
// `morvantis-lan --help`.
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/lan/Lobby.h"
#include "engine/core/Log.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/Platform.h"
#include "game/board/Catalogue.h"
#include "game/net/EthernetClient.h"
#include "game/net/EthernetDiscovery.h"

namespace net = com::quennerbolt::morvantis::net;
using com::quennerbolt::morvantis::Player;
using json = nlohmann::ordered_json;

namespace {

// The signal handler only sets this flag, since very little else may be done inside a handler.
// RunLoop tests it before each pass, and RunLobbyMode hands it to the lobby as the stopped
// callback.
volatile std::sig_atomic_t stopRequested = 0;
void OnSignal(int) { stopRequested = 1; }

// Emit is called from the main loop and also from log sinks and network callbacks, so the lock
// keeps one event's line whole, on the console and in the file alike.
std::mutex outputMutex;
std::unique_ptr<std::ofstream> eventFile;

// The text is built before the lock is taken, which keeps the locked part down to the writing.
// std::endl flushes each line, so a reader on a pipe sees an event when it happens.
void Emit(json line) {
  std::string text = line.dump();
  std::lock_guard<std::mutex> guard(outputMutex);
  std::cout << text << std::endl;
  if (eventFile) *eventFile << text << std::endl;
}

// The keys are printed in the order written here because json is nlohmann's ordered_json in this
// program; the plain json type would sort them by name.
json PlayerJson(const Player& p) {
  return {{"isCPU", p.isCPU},
          {"id", p.id},
          {"name", p.name},
          {"colorIndex", p.colorIndex},
          {"secondaryColorIndex", p.secondaryColorIndex}};
}

using SteadyClock = std::chrono::steady_clock;

// What the command line asked for.
struct LanOptions {
  int port = 45575;
  std::string name, dataDir;
  bool sendPlayer = false, verbose = false;
  int color = 0, secondary = 1;
  // A timeout of 0 means no limit, but closeAfter needs -1 for never, because 0 is a real value
  // there: close as soon as the connection is up.
  double timeout = 0, closeAfter = -1;
  // Filled from two sides: the parser writes the lobby-only options straight into it, and
  // RunLobbyMode copies in the port, name, colours and timeout that both modes share.
  lan::LobbyOptions lobby;
  bool lobbyMode = false;
};

// The command line, read into the options; the colour options are indices into the catalogue's
// colour schemes, `schemes` of them.
LanOptions ParseOptions(int argc, char** argv, int schemes) {
  LanOptions o;
  engine::CommandLine cli(
      "morvantis-lan",
      "Finds another copy on the local network, connects and exchanges players the way the game "
      "does, printing one JSON line per event: listening, found, found self, connected (as server "
      "or client), received, disconnected, failed.");
  // Each option is given a pointer into `o`, so `o` has to stay in place until the parse below is
  // done. The colour limits come from the catalogue: with 8 schemes, --color and --secondary take
  // 0 to 7.
  cli.Integer("--port", "P", "the discovery and connection port", 1, 65535, &o.port)
      .Text("--name", "NAME", "the player's name", &o.name)
      .Required()
      .Flag("--send-player", "send the player record as soon as the connection is up",
            &o.sendPlayer)
      .Integer("--color", "N", "the player's colour scheme", 0, schemes - 1, &o.color)
      .Integer("--secondary", "N", "the player's second colour scheme", 0, schemes - 1,
               &o.secondary)
      .Real("--timeout", "SECONDS", "stop after this many seconds; 0 runs until stopped", 0, 86400,
            &o.timeout)
      .Real("--close-after", "SECONDS",
            "close the connection this many seconds after it is up; -1 never", -1, 86400,
            &o.closeAfter)
      .Flag("--verbose", "print the network's log lines too", &o.verbose)
      .Flag("--lobby",
            "run the game's lobby: players, ready flags, the countdown and the session's start "
            "(events: player, ready, cancel-ready, prestart, cancel-prestart, session-start, "
            "synchronized, searching, disconnected)",
            &o.lobbyMode)
      .Flag("--ready", "with --lobby: press ready once the other player is there", &o.lobby.ready)
      .Real("--ready-after", "SECONDS", "with --ready: wait this long after the other player came",
            0, 3600, &o.lobby.readyAfter)
      .Real("--cancel-after", "SECONDS",
            "with --ready: take ready back this long into the countdown, then press it again", -1,
            3600, &o.lobby.cancelAfter)
      .Real("--leave-after", "SECONDS", "with --lobby: leave this long after connecting", -1, 3600,
            &o.lobby.leaveAfter)
      .Real("--countdown", "SECONDS", "with --lobby: the pre-start countdown", 0.1, 60,
            &o.lobby.countdown)
      .Flag("--play",
            "with --lobby: play a match once the session started (events: match-started, "
            "match-ended, match-aborted); needs --autoplay",
            &o.lobby.play)
      .Flag("--autoplay", "with --play: the computer takes this copy's shots", &o.lobby.autoplay)
      .Integer("--match-time", "MINUTES", "with --play: the match time", 1, 120, &o.lobby.matchTime)
      .Integer("--turn-time", "SECONDS", "with --play: the turn time", 3, 600, &o.lobby.turnTime)
      .Real("--speed", "FACTOR",
            "with --lobby: run the loop this many times faster than real time (tests; a "
            "follower at another speed only shows the match)",
            0.25, 8, &o.lobby.speed)
      .Flag("--wait-for-call",
            "with --lobby: call no other copy, wait to be called (this copy is then the match's "
            "authority)",
            &o.lobby.waitForCall)
      .Text("--data-dir", "DIR", "also append every event line to DIR/lan-events.jsonl",
            &o.dataDir);
  cli.ParseOrExit(argc, argv);
  return o;
}

// With a data folder, every event line is appended to its lan-events.jsonl too.
bool OpenEventFile(const std::string& dataDir) {
  // No folder counts as success: eventFile stays null, and Emit then writes to the console only.
  if (dataDir.empty()) return true;
  engine::Platform::SetDataPath(dataDir);
  // The error code overload keeps create_directories from throwing; a folder that could not be
  // made shows up as a failed open just below.
  std::error_code ec;
  std::filesystem::create_directories(engine::Platform::DataPath(), ec);
  // Append mode keeps the events of earlier runs in the same folder.
  eventFile = std::make_unique<std::ofstream>(engine::Platform::DataPath() + "/lan-events.jsonl",
                                              std::ios::app);
  if (!*eventFile) {
    std::cerr << "morvantis-lan: cannot write " << engine::Platform::DataPath()
              << "/lan-events.jsonl\n";
    return false;
  }
  return true;
}

// Returns 2 for options that do not fit together, which a script can tell apart from the 0 and 1
// of RunLobby.
int RunLobbyMode(LanOptions& o) {
  if (o.lobby.play && !o.lobby.autoplay) {
    std::cerr << "morvantis-lan: --play needs --autoplay (this tool has no window to shoot in)\n";
    return 2;
  }
  o.lobby.port = o.port;
  o.lobby.name = o.name;
  o.lobby.color = o.color;
  o.lobby.secondary = o.secondary;
  o.lobby.timeout = o.timeout;
  return lan::RunLobby(o.lobby, Emit, [] { return stopRequested != 0; });
}

// Some events are only visible as the log lines the network objects write.
int AddEventSink(std::mutex& remoteMutex, std::string& remote) {
  // The sink keeps references to the caller's mutex and string, so the caller has to remove it by
  // the returned id before those two go away.
  return engine::Log::AddSink(
      [&remoteMutex, &remote](engine::LogLevel level, const std::string& text) {
        // These comparisons depend on the exact wording of the log lines; if a message is reworded
        // where it is written, its event here silently stops.
        if (text == "Found self") {
          Emit({{"event", "found self"}});
        } else if (text.rfind("Connecting to ", 0) == 0) {
          // The address is kept for the later "connected" event, which is emitted from a callback,
          // hence the lock. From "Connecting to A on B" the part after " on " is kept, that is
          // "B".
          std::lock_guard<std::mutex> g(remoteMutex);
          remote = text.substr(text.find(" on ") + 4);
        } else if (text.rfind("Exception creating listener: ", 0) == 0) {
          Emit({{"event", "failed"}, {"what", "listener"}, {"message", text.substr(29)}});
        } else if (level == engine::LogLevel::Error &&
                   text.rfind("Error in connect to endpoint: ", 0) == 0) {
          // The prefix is 30 characters long, and only the message's first line is kept. Without a
          // line break find returns npos, and npos - 30 is still so large that substr runs to the
          // end of the text.
          Emit({{"event", "failed"},
                {"what", "connect"},
                {"message", text.substr(30, text.find('\n') - 30)}});
        }
      });
}

// The start-up's last error line (listener or discovery), its first line only.
int AddStartErrorSink(std::string& startError) {
  return engine::Log::AddSink([&startError](engine::LogLevel level, const std::string& text) {
    if (level != engine::LogLevel::Error) return;
    std::string line = text.substr(0, text.find('\n'));
    // The prefixes are tried in this order on the already shortened line, so "Exception creating
    // listener: Exception: in use" ends up as "in use". Each later error replaces the one before.
    for (const char* prefix : {"Exception creating listener: ", "Exception: "})
      if (line.rfind(prefix, 0) == 0) line = line.substr(std::strlen(prefix));
    startError = line;
  });
}

double SecondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// The main loop: take one incoming item per frame, as the game's multiplayer client does.
void RunLoop(net::EthernetClient& client, const LanOptions& o, SteadyClock::time_point start,
             const std::atomic<double>& connectedAt, const std::atomic<bool>& disconnected) {
  // The time at which this loop noticed the disconnection, in seconds since `start`; -1 until
  // then.
  double disconnectedAt = -1;
  while (!stopRequested) {
    // The pause sets the pace: at most about 100 passes, and so about 100 received items, per
    // second.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (client.HasIncoming()) {
      // The known types are tried in turn; an item that is none of them is still reported, by its
      // class name.
      net::Object item = client.Receive();
      json line = {{"event", "received"}};
      if (auto p = item.As<Player>())
        line["player"] = PlayerJson(*p);
      else if (auto n = item.As<net::Messages>())
        line["notice"] = net::ToString(*n);
      else if (auto t = item.As<std::string>())
        line["text"] = *t;
      else
        line["class"] = item.ClassName();
      Emit(line);
    }
    double t = SecondsSince(start);
    // connectedAt is -1 until the connection is up, so nothing is closed before that. With
    // --close-after 2 and a connection at 5.0 s, the close comes in the first pass at or after 7.0
    // s.
    if (o.closeAfter >= 0 && connectedAt >= 0 && t - connectedAt >= o.closeAfter &&
        client.IsConnected())
      client.Close();
    if (disconnected && disconnectedAt < 0) disconnectedAt = t;
    // The loop outlives the disconnection by 0.3 s and until the queue is empty, so that items
    // which came in just before it are still printed. A connection lost at 7.0 s ends the loop
    // after 7.3 s at the earliest.
    if (disconnectedAt >= 0 && t - disconnectedAt > 0.3 && !client.HasIncoming()) break;
    // Counted from the start of the run, not from the connection, and it ends the loop even while
    // items are waiting.
    if (o.timeout > 0 && t >= o.timeout) break;
  }
}

// Discovery is closed first, so that no newly found copy is called while the client goes down. The
// lock is released around the client's own shutdown because the OnConnected handler takes it too
// and could otherwise not finish.
void ShutDown(std::unique_ptr<net::EthernetClient>& client, std::mutex& discoveryMutex,
              std::unique_ptr<net::EthernetDiscovery>& discovery) {
  {
    std::lock_guard<std::mutex> g(discoveryMutex);
    if (discovery) discovery->Close();
  }
  client->Close();
  client.reset();
  {
    std::lock_guard<std::mutex> g(discoveryMutex);
    discovery.reset();
  }
}

Player LocalPlayer(const LanOptions& o) {
  Player local;
  local.id = 0;
  local.name = o.name;
  local.colorIndex = o.color;
  local.secondaryColorIndex = o.secondary;
  return local;
}

// Discovery and one connection: found, connected, received, disconnected.
int RunConnection(const LanOptions& o) {
  std::mutex remoteMutex;
  std::string remote;
  // Added before the client exists, so that the log lines of its start-up are seen as well.
  int sink = AddEventSink(remoteMutex, remote);

  const Player local = LocalPlayer(o);

  auto client = std::make_unique<net::EthernetClient>(o.port);
  std::mutex discoveryMutex;
  std::unique_ptr<net::EthernetDiscovery> discovery;
  std::atomic<bool> disconnected{false};
  std::atomic<bool> discoveryFailed{false};
  // Seconds since `start`, with -1 for not connected yet. It is atomic, like the two flags above,
  // because the callbacks write it while the main loop reads it.
  std::atomic<double> connectedAt{-1};
  auto start = SteadyClock::now();

  // One connection is all this mode wants, so discovery stops once it is up. The null check is
  // needed because the server accepts callers before the discovery object is made.
  client->OnConnected += [&] {
    {
      std::lock_guard<std::mutex> g(discoveryMutex);
      if (discovery) discovery->Close();
    }
    // Copied under the lock so that Emit runs without it. The text is empty if no "Connecting to"
    // line was logged before.
    std::string from;
    {
      std::lock_guard<std::mutex> g(remoteMutex);
      from = remote;
    }
    Emit({{"event", "connected"},
          {"as", client->IsServer() ? "server" : "client"},
          {"remote", from}});
    if (o.sendPlayer) client->Send(net::Object(local), true);
    // Set last, so the --close-after time starts only after the player record has been handed to
    // Send.
    connectedAt = SecondsSince(start);
  };
  client->OnDisconnect += [&] {
    Emit({{"event", "disconnected"}});
    disconnected = true;
  };
  // A port another program holds is the one failure the tool cannot go on from: say so, exit 1.
  std::string startError;
  // A second sink for the start-up alone; it goes away once "listening" is near, or in
  // cannotStart.
  int errorSink = AddStartErrorSink(startError);
  // Both sinks refer to local variables of this function, so they are removed before the early
  // return.
  auto cannotStart = [&](const char* what) {
    std::cerr << "morvantis-lan: cannot use port " << o.port << " (" << what << "): " << startError
              << "\n";
    engine::Log::RemoveSink(errorSink);
    engine::Log::RemoveSink(sink);
    return 1;
  };
  // The server comes before discovery: another copy may call as soon as it hears the announcement,
  // and the port has to be listening by then.
  if (!client->StartServer()) return cannotStart("tcp");

  {
    // Held until "listening" is printed. A connection made meanwhile on another thread waits in
    // OnConnected for this lock, so it finds discovery fully set up and "connected" is printed
    // after "listening".
    std::lock_guard<std::mutex> g(discoveryMutex);
    discovery = std::make_unique<net::EthernetDiscovery>(o.port);
    discovery->OnFail += [&](int code, const std::string& message) {
      Emit({{"event", "failed"}, {"what", "discovery"}, {"code", code}, {"message", message}});
      discoveryFailed = true;
    };
    discovery->OnServerFound += [&](const net::IPEndPoint& endpoint) {
      Emit({{"event", "found"}, {"address", endpoint.AddressText()}, {"port", endpoint.port}});
      // A copy can still be found after a connection was made; it is then only logged, not called.
      if (client->IsConnected())
        engine::Log::Warning("Already connected");
      else
        client->Connect(endpoint);
    };
    discovery->Discover();  // binds the port and announces before "listening" is printed
    // Discover reports a failure through OnFail rather than by a return value, so the flag that
    // handler sets is tested here.
    if (discoveryFailed) {
      discovery->Close();
      client->Close();
      return cannotStart("udp");
    }
    engine::Log::RemoveSink(errorSink);
    Emit({{"event", "listening"},
          {"port", o.port},
          {"tcp", client->ListeningPort() != 0},
          {"host", discovery->host}});
  }

  RunLoop(*client, o, start, connectedAt, disconnected);
  ShutDown(client, discoveryMutex, discovery);
  // Removed only after the shutdown, so that events logged while closing are still printed.
  engine::Log::RemoveSink(sink);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  engine::Platform::SetApplication("morvantis", MORVANTIS_VERSION);
  // The colour options are indices into the catalogue's colour schemes.
  int schemes = 0;
  // Loaded before the command line is read, because the number of schemes sets the range of the
  // colour options.
  try {
    schemes = com::quennerbolt::morvantis::Catalogue::Load()->colors->Length();
  } catch (const std::exception& e) {
    std::cerr << "morvantis-lan: " << e.what() << "\n";
    return 1;
  }
  LanOptions o = ParseOptions(argc, argv, schemes);
  // Opened before either mode starts, so that the first event already reaches the file.
  if (!OpenEventFile(o.dataDir)) return 1;

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  engine::Log::SetConsole(true, o.verbose);

  if (o.lobbyMode) return RunLobbyMode(o);
  return RunConnection(o);
}
