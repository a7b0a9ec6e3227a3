// morvantis-lan: runs the local-network lobby's discovery and connection the way the game does and
// prints one JSON line per event, for people trying two copies against each other.
//
//   morvantis-lan --port P --name NAME [--send-player] [--color N] [--secondary N]
//                 [--timeout SECONDS] [--close-after SECONDS] [--verbose] [--data-dir DIR]
//
// Events: listening, found, found self, connected (as server or client), received, disconnected,
// failed. With --send-player the player record goes out as soon as the connection is up. With
// --data-dir the same lines are also appended to DIR/lan-events.jsonl.
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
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

int Usage() {
  std::cerr
      << "usage: morvantis-lan --port P --name NAME [--send-player] [--color N] [--secondary N]\n"
         "                     [--timeout SECONDS] [--close-after SECONDS] [--verbose] [--data-dir "
         "DIR]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  engine::Platform::SetApplication("morvantis", MORVANTIS_VERSION);
  bool haveDataDir = false;
  for (int i = 1; i < argc; ++i)
    haveDataDir = haveDataDir || std::strcmp(argv[i], "--data-dir") == 0;
  engine::Platform::ApplyCommonArguments(argc, argv);
  int port = 45575;
  std::string name;
  bool sendPlayer = false, verbose = false;
  int color = 0, secondary = 1;
  double timeout = 0, closeAfter = -1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << a << " needs a value\n";
        std::exit(Usage());
      }
      return argv[++i];
    };
    try {
      if (a == "--port") {
        std::string v = value();
        std::size_t used = 0;
        port = std::stoi(v, &used);
        if (used != v.size()) throw std::invalid_argument(v);
      } else if (a == "--name")
        name = value();
      else if (a == "--send-player")
        sendPlayer = true;
      else if (a == "--color")
        color = std::stoi(value());
      else if (a == "--secondary")
        secondary = std::stoi(value());
      else if (a == "--timeout")
        timeout = std::stod(value());
      else if (a == "--close-after")
        closeAfter = std::stod(value());
      else if (a == "--verbose")
        verbose = true;
      else
        return Usage();
    } catch (const std::exception&) {
      if (a == "--port")
        std::cerr << "morvantis-lan: --port needs a port number from 1 to 65535\n";
      else
        std::cerr << "morvantis-lan: bad value for " << a << "\n";
      return Usage();
    }
  }
  if (name.empty()) {
    std::cerr << "morvantis-lan: --name is needed\n";
    return Usage();
  }
  if (port <= 0 || port > 65535) {
    std::cerr << "morvantis-lan: --port needs a port number from 1 to 65535, not " << port << "\n";
    return Usage();
  }
  if (haveDataDir) {
    std::error_code ec;
    std::filesystem::create_directories(engine::Platform::DataPath(), ec);
    eventFile = std::make_unique<std::ofstream>(engine::Platform::DataPath() + "/lan-events.jsonl",
                                                std::ios::app);
    if (!*eventFile) {
      std::cerr << "cannot write " << engine::Platform::DataPath() << "/lan-events.jsonl\n";
      return 1;
    }
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  engine::Log::SetConsole(true, verbose);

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
