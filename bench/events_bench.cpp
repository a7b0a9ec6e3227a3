// The event bus (publish to delivery, to 1 and to 8 subscribers; the latency of one record) and
// the Invoker's frame update (idle, and with 1,000 actions waiting).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "game/events/EventQueue.h"
#include "game/events/Invoker.h"

using namespace com::quennerbolt::morvantis;

namespace {

struct Counter : IEventSubscriber {
  std::atomic<int64_t> seen{0};
  void Listen(const GameEventPtr&) override { seen.fetch_add(1, std::memory_order_relaxed); }
};

void WaitUntil(const std::atomic<int64_t>& value, int64_t target) {
  while (value.load(std::memory_order_relaxed) < target) std::this_thread::yield();
}

// Records published by one thread and delivered by the worker; items/s is records delivered to
// every subscriber per second.
void BM_BusThroughput(benchmark::State& state) {
  engine::Log::SetConsole(false);
  engine::Engine eng;
  eng.scene().CreateObject("EventQueue")->AddComponent<EventQueue>();
  const int subscribers = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<Counter>> counters;
  for (int i = 0; i < subscribers; ++i) {
    counters.push_back(std::make_unique<Counter>());
    Q::Subscribe(counters.back().get(), {GameEventType::CoinEvent});
  }
  const auto record = std::make_shared<const CoinEvent>(CoinEventType::HitPin);
  constexpr int batch = 10000;
  int64_t sent = 0;
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) Q::Publish(record);
    sent += batch;
    for (auto& c : counters) WaitUntil(c->seen, sent);
  }
  state.SetItemsProcessed(sent);
  for (auto& c : counters) Q::Unsubscribe(c.get());
}
BENCHMARK(BM_BusThroughput)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// One record from Publish until the subscriber has it, with the worker waiting.
void BM_BusLatency(benchmark::State& state) {
  engine::Log::SetConsole(false);
  engine::Engine eng;
  eng.scene().CreateObject("EventQueue")->AddComponent<EventQueue>();
  Counter counter;
  Q::Subscribe(&counter, {GameEventType::MatchEvent});
  const auto record = std::make_shared<const MatchEvent>(MatchEventType::Action);
  int64_t sent = 0;
  for (auto _ : state) {
    Q::Publish(record);
    WaitUntil(counter.seen, ++sent);
  }
  Q::Unsubscribe(&counter);
}
BENCHMARK(BM_BusLatency)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The Invoker's frame update with nothing pending and with 1,000 actions not yet due.
void BM_InvokerFrame(benchmark::State& state) {
  engine::Log::SetConsole(false);
  engine::Engine eng;
  auto* invoker = eng.scene().CreateObject("Invoker")->AddComponent<Invoker>();
  eng.Tick(0.02f);
  for (int i = 0; i < state.range(0); ++i) invoker->Add([] {}, 1e9f, false);
  invoker->Update();  // stamps them all
  for (auto _ : state) invoker->Update();
}
BENCHMARK(BM_InvokerFrame)->Arg(0)->Arg(1000)->Unit(benchmark::kNanosecond);

}  // namespace
