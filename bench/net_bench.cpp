// Framing speed of the local-network protocol and the round trip of one data item between two
// connected copies on loopback.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "game/net/EthernetClient.h"
#include "game/net/EthernetSerializer.h"

namespace {

namespace net = com::quennerbolt::morvantis::net;
using com::quennerbolt::morvantis::Player;

// The name holds a two-byte UTF-8 letter, so its 11 characters take 12 bytes and the framed text
// is not plain ASCII. The space after \xAB also ends the hex escape.
Player BenchPlayer() {
  Player p;
  p.id = 1;
  p.name = "Zo\xC3\xAB Almeida";
  p.colorIndex = 2;
  p.secondaryColorIndex = 5;
  return p;
}

// The message is built once, outside the loop, so the timing covers framing alone.
void BM_NetFrameEthDataPlayer(benchmark::State& state) {
  net::EthernetSerializer serializer;
  net::EthData message(BenchPlayer());
  size_t bytes = 0;
  for (auto _ : state) {
    auto frame = serializer.Serialize(message);
    bytes += frame.size();
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_NetFrameEthDataPlayer);

void BM_NetReadEthDataPlayer(benchmark::State& state) {
  net::EthernetSerializer serializer;
  auto frame = serializer.Serialize(net::EthData(BenchPlayer()));
  for (auto _ : state) {
    auto message = serializer.Deserialize(frame);
    benchmark::DoNotOptimize(message.get());
  }
  state.SetItemsProcessed(state.iterations());
  // Each iteration reads the same frame, so the total is iterations times its size.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
}
BENCHMARK(BM_NetReadEthDataPlayer);

// One EthData with a player from one copy to the other and back, each end taking it out of its
// incoming queue by polling as the main loop does. Reports the median and 99th percentile.
void BM_NetRoundTripLoopback(benchmark::State& state) {
  engine::Log::SetConsole(false);
  net::EthernetClient a(0), b(0);
  std::atomic<int> connected{0};
  a.OnConnected += [&] { ++connected; };
  b.OnConnected += [&] { ++connected; };
  a.StartServer();
  b.StartServer();
  // The port is asked for after StartServer, once a has one to listen on.
  b.Connect(net::IPEndPoint::Loopback(static_cast<std::uint16_t>(a.ListeningPort())));
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Both ends must report the connection, hence a count of two; after five seconds the benchmark
  // is skipped with an error instead of waiting on.
  while (connected < 2 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (connected < 2) {
    state.SkipWithError("no connection");
    return;
  }
  // Yields instead of sleeping, so that no sleep interval is added to the measured latency.
  auto take = [](net::EthernetClient& c) {
    while (!c.HasIncoming()) std::this_thread::yield();
    return c.Receive();
  };
  const net::Object player(BenchPlayer());
  std::vector<double> samples;
  // Room for 100,000 samples up front keeps reallocation out of the loop up to that count.
  samples.reserve(100000);
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    a.Send(player, true);
    net::Object there = take(b);
    // b returns the object it received, so one sample spans both directions.
    b.Send(there, true);
    net::Object back = take(a);
    auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(back);
    samples.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  std::sort(samples.begin(), samples.end());
  state.counters["median_us"] = samples[samples.size() / 2];
  // With 1,000 sorted samples the median is index 500 and the 99th percentile index 990; with one
  // sample both are index 0.
  state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
  a.Close();
  b.Close();
  engine::Log::SetConsole(true);
}
BENCHMARK(BM_NetRoundTripLoopback)->Unit(benchmark::kMicrosecond);

}  // namespace
