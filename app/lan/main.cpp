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

volatile std::sig_atomic_t stopRequested = 0;
void OnSignal(int) { stopRequested = 1; }

std::mutex outputMutex;
std::unique_ptr<std::ofstream> eventFile;

void Emit(json line) {
  std::string text = line.dump();
  std::lock_guard<std::mutex> guard(outputMutex);
  std::cout << text << std::endl;
  if (eventFile) *eventFile << text << std::endl;
}

json PlayerJson(const Player& p) {
  return {{"isCPU", p.isCPU},
          {"id", p.id},
          {"name", p.name},
          {"colorIndex", p.colorIndex},
          {"secondaryColorIndex", p.secondaryColorIndex}};
}

}  // namespace

int main(int argc, char** argv) {
  engine::Platform::SetApplication("morvantis", MORVANTIS_VERSION);
  // The colour options are indices into the catalogue's colour schemes.
  int schemes = 0;
  try {
    schemes = com::quennerbolt::morvantis::Catalogue::Load()->colors->Length();
  } catch (const std::exception& e) {
    std::cerr << "morvantis-lan: " << e.what() << "\n";
    return 1;
  }
  int port = 45575;
  std::string name, dataDir;
  bool sendPlayer = false, verbose = false;
  int color = 0, secondary = 1;
  double timeout = 0, closeAfter = -1;
  lan::LobbyOptions lobby;
  bool lobbyMode = false;
  engine::CommandLine cli(
      "morvantis-lan",
      "Finds another copy on the local network, connects and exchanges players the way the game "
      "does, printing one JSON line per event: listening, found, found self, connected (as server "
      "or client), received, disconnected, failed.");
  cli.Integer("--port", "P", "the discovery and connection port", 1, 65535, &port)
      .Text("--name", "NAME", "the player's name", &name)
      .Required()
      .Flag("--send-player", "send the player record as soon as the connection is up", &sendPlayer)
      .Integer("--color", "N", "the player's colour scheme", 0, schemes - 1, &color)
      .Integer("--secondary", "N", "the player's second colour scheme", 0, schemes - 1, &secondary)
      .Real("--timeout", "SECONDS", "stop after this many seconds; 0 runs until stopped", 0, 86400,
            &timeout)
      .Real("--close-after", "SECONDS",
            "close the connection this many seconds after it is up; -1 never", -1, 86400,
            &closeAfter)
      .Flag("--verbose", "print the network's log lines too", &verbose)
      .Flag("--lobby",
            "run the game's lobby: players, ready flags, the countdown and the session's start "
            "(events: player, ready, cancel-ready, prestart, cancel-prestart, session-start, "
            "synchronized, searching, disconnected)",
            &lobbyMode)
      .Flag("--ready", "with --lobby: press ready once the other player is there", &lobby.ready)
      .Real("--ready-after", "SECONDS", "with --ready: wait this long after the other player came",
            0, 3600, &lobby.readyAfter)
      .Real("--cancel-after", "SECONDS",
            "with --ready: take ready back this long into the countdown, then press it again", -1,
            3600, &lobby.cancelAfter)
      .Real("--leave-after", "SECONDS", "with --lobby: leave this long after connecting", -1, 3600,
            &lobby.leaveAfter)
      .Real("--countdown", "SECONDS", "with --lobby: the pre-start countdown", 0.1, 60,
            &lobby.countdown)
      .Flag("--play",
            "with --lobby: play a match once the session started (events: match-started, "
            "match-ended, match-aborted); needs --autoplay",
            &lobby.play)
      .Flag("--autoplay", "with --play: the computer takes this copy's shots", &lobby.autoplay)
      .Integer("--match-time", "MINUTES", "with --play: the match time", 1, 120, &lobby.matchTime)
      .Integer("--turn-time", "SECONDS", "with --play: the turn time", 3, 600, &lobby.turnTime)
      .Real("--speed", "FACTOR",
            "with --lobby: run the loop this many times faster than real time (tests; both "
            "copies alike)",
            0.25, 8, &lobby.speed)
      .Text("--data-dir", "DIR", "also append every event line to DIR/lan-events.jsonl", &dataDir);
  cli.ParseOrExit(argc, argv);
  if (!dataDir.empty()) {
    engine::Platform::SetDataPath(dataDir);
    std::error_code ec;
    std::filesystem::create_directories(engine::Platform::DataPath(), ec);
    eventFile = std::make_unique<std::ofstream>(engine::Platform::DataPath() + "/lan-events.jsonl",
                                                std::ios::app);
    if (!*eventFile) {
      std::cerr << "morvantis-lan: cannot write " << engine::Platform::DataPath()
                << "/lan-events.jsonl\n";
      return 1;
    }
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  engine::Log::SetConsole(true, verbose);

  if (lobbyMode) {
    if (lobby.play && !lobby.autoplay) {
      std::cerr << "morvantis-lan: --play needs --autoplay (this tool has no window to shoot in)\n";
      return 2;
    }
    lobby.port = port;
    lobby.name = name;
    lobby.color = color;
    lobby.secondary = secondary;
    lobby.timeout = timeout;
    return lan::RunLobby(lobby, Emit, [] { return stopRequested != 0; });
  }

  // Some events are only visible as the log lines the network objects write.
  std::mutex remoteMutex;
  std::string remote;
  int sink = engine::Log::AddSink([&](engine::LogLevel level, const std::string& text) {
    if (text == "Found self") {
      Emit({{"event", "found self"}});
    } else if (text.rfind("Connecting to ", 0) == 0) {
      std::lock_guard<std::mutex> g(remoteMutex);
      remote = text.substr(text.find(" on ") + 4);
    } else if (text.rfind("Exception creating listener: ", 0) == 0) {
      Emit({{"event", "failed"}, {"what", "listener"}, {"message", text.substr(29)}});
    } else if (level == engine::LogLevel::Error &&
               text.rfind("Error in connect to endpoint: ", 0) == 0) {
      Emit({{"event", "failed"},
            {"what", "connect"},
            {"message", text.substr(30, text.find('\n') - 30)}});
    }
  });

  Player local;
  local.id = 0;
  local.name = name;
  local.colorIndex = color;
  local.secondaryColorIndex = secondary;

  auto client = std::make_unique<net::EthernetClient>(port);
  std::mutex discoveryMutex;
  std::unique_ptr<net::EthernetDiscovery> discovery;
  std::atomic<bool> disconnected{false};
  std::atomic<bool> discoveryFailed{false};
  std::atomic<double> connectedAt{-1};
  auto start = std::chrono::steady_clock::now();
  auto now = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };

  client->OnConnected += [&] {
    {
      std::lock_guard<std::mutex> g(discoveryMutex);
      if (discovery) discovery->Close();
    }
    std::string from;
    {
      std::lock_guard<std::mutex> g(remoteMutex);
      from = remote;
    }
    Emit({{"event", "connected"},
          {"as", client->IsServer() ? "server" : "client"},
          {"remote", from}});
    if (sendPlayer) client->Send(net::Object(local), true);
    connectedAt = now();
  };
  client->OnDisconnect += [&] {
    Emit({{"event", "disconnected"}});
    disconnected = true;
  };
  // A port another program holds is the one failure the tool cannot go on from: say so, exit 1.
  // The start-up's last error line (listener or discovery), its first line only.
  std::string startError;
  int errorSink = engine::Log::AddSink([&](engine::LogLevel level, const std::string& text) {
    if (level != engine::LogLevel::Error) return;
    std::string line = text.substr(0, text.find('\n'));
    for (const char* prefix : {"Exception creating listener: ", "Exception: "})
      if (line.rfind(prefix, 0) == 0) line = line.substr(std::strlen(prefix));
    startError = line;
  });
  auto cannotStart = [&](const char* what) {
    std::cerr << "morvantis-lan: cannot use port " << port << " (" << what << "): " << startError
              << "\n";
    engine::Log::RemoveSink(errorSink);
    engine::Log::RemoveSink(sink);
    return 1;
  };
  if (!client->StartServer()) return cannotStart("tcp");

  {
    std::lock_guard<std::mutex> g(discoveryMutex);
    discovery = std::make_unique<net::EthernetDiscovery>(port);
    discovery->OnFail += [&](int code, const std::string& message) {
      Emit({{"event", "failed"}, {"what", "discovery"}, {"code", code}, {"message", message}});
      discoveryFailed = true;
    };
    discovery->OnServerFound += [&](const net::IPEndPoint& endpoint) {
      Emit({{"event", "found"}, {"address", endpoint.AddressText()}, {"port", endpoint.port}});
      if (client->IsConnected())
        engine::Log::Warning("Already connected");
      else
        client->Connect(endpoint);
    };
    discovery->Discover();  // binds the port and announces before "listening" is printed
    if (discoveryFailed) {
      discovery->Close();
      client->Close();
      return cannotStart("udp");
    }
    engine::Log::RemoveSink(errorSink);
    Emit({{"event", "listening"},
          {"port", port},
          {"tcp", client->ListeningPort() != 0},
          {"host", discovery->host}});
  }

  // The main loop: take one incoming item per frame, as the game's multiplayer client does.
  double disconnectedAt = -1;
  while (!stopRequested) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (client->HasIncoming()) {
      net::Object item = client->Receive();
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
    double t = now();
    if (closeAfter >= 0 && connectedAt >= 0 && t - connectedAt >= closeAfter &&
        client->IsConnected())
      client->Close();
    if (disconnected && disconnectedAt < 0) disconnectedAt = t;
    if (disconnectedAt >= 0 && t - disconnectedAt > 0.3 && !client->HasIncoming()) break;
    if (timeout > 0 && t >= timeout) break;
  }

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
  engine::Log::RemoveSink(sink);
  return 0;
}
