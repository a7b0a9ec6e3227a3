#include <gtest/gtest.h>

#include <chrono>

#include "BusSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/events/Invoker.h"
#include "support/World.h"

using namespace bus_test;
using engine::LogLevel;
using engine::Time;
using testing_support::World;

namespace {

// The scene's first objects: the bus and the Invoker. Frames of 0.25 s keep the clocks exact.
struct InvokerWorld {
  explicit InvokerWorld(float frame = 0.25f) : world(frame) {}
  World world;
  EventQueue* bus = world.scene().CreateObject("EventQueue")->AddComponent<EventQueue>();
  Invoker* invoker = world.scene().CreateObject("Invoker")->AddComponent<Invoker>();
};

struct Host : engine::Behaviour {};

// Frames until `ran` becomes true (at most `limit`); the number of frames run.
int FramesUntil(World& world, const bool& ran, int limit = 100) {
  int n = 0;
  while (!ran && n < limit) {
    world.Frame();
    ++n;
  }
  return n;
}

}  // namespace

TEST(Invoker, ActionFromTheBusWorkerIsStampedNextFrameAndRunsOnTheMainLoopAfter) {
  InvokerWorld w;
  w.world.Frame();
  std::atomic<bool> ran{false};
  std::thread::id ranOn;
  Recorder subscriber("s", nullptr);
  subscriber.onListen = [&](const GameEventPtr&) {
    I::Add(
        [&] {
          ranOn = std::this_thread::get_id();
          ran = true;
        },
        0, true);
  };
  Q::Subscribe(&subscriber, {GameEventType::MatchEvent});
  Q::Publish(Numbered(1));
  ASSERT_TRUE(w.bus->WaitUntilIdle(10));
  EXPECT_FALSE(ran);
  w.world.Frame();  // stamped
  EXPECT_FALSE(ran);
  w.world.Frame();  // runs
  EXPECT_TRUE(ran);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  Q::Unsubscribe(&subscriber);
}

TEST(Invoker, DelayIsMeasuredStrictlyInTheChosenClock) {
  struct Case {
    float delay;
    bool unscaled;
    float timeScale;
    int framesAfterStamp;  // frames of 0.25 s from the stamping frame until it runs
  };
  const Case cases[] = {
      {0.0f, false, 1.0f, 1},  // the next frame at which the clock has advanced at all
      {0.5f, false, 1.0f, 3},  // 0.5 s elapsed is not more than 0.5
      {0.5f, true, 1.0f, 3},
      {0.5f, false, 0.5f, 5},    // slow motion: late in real time by the same factor
      {0.5f, true, 0.0f, 3},     // real time runs while paused
      {0.25f, false, 1.35f, 1},  // turbo
  };
  for (const auto& c : cases) {
    InvokerWorld w;
    w.world.Frame();
    Time::SetTimeScale(c.timeScale);
    bool ran = false;
    I::Add([&] { ran = true; }, c.delay, c.unscaled);
    w.world.Frame();  // stamped
    ASSERT_FALSE(ran);
    EXPECT_EQ(FramesUntil(w.world, ran), c.framesAfterStamp)
        << "delay " << c.delay << " unscaled " << c.unscaled << " scale " << c.timeScale;
  }
}

TEST(Invoker, ScaledActionWaitsWhilePausedAndAStampAtTimeZeroIsTakenAgain) {
  InvokerWorld w;
  Time::SetTimeScale(0);
  bool ran = false;
  I::Add([&] { ran = true; });  // delay 0, scaled
  w.world.Frames(20);           // scaled time is still 0: every frame stamps anew
  EXPECT_FALSE(ran);
  Time::SetTimeScale(1);
  w.world.Frame();  // the first real stamp
  EXPECT_FALSE(ran);
  w.world.Frame();
  EXPECT_TRUE(ran);

  // Paused after the stamp: the action waits until the scale is raised.
  bool second = false;
  I::Add([&] { second = true; });
  w.world.Frame();
  Time::SetTimeScale(0);
  w.world.Frames(20);
  EXPECT_FALSE(second);
  Time::SetTimeScale(1);
  w.world.Frame();
  EXPECT_TRUE(second);
}

TEST(Invoker, DueActionsRunInOrderAndAFailureStopsNothing) {
  InvokerWorld w;
  w.world.Frame();
  std::vector<std::string> order;
  int failures = 0;
  I::Add([&] { order.push_back("A"); });
  I::Add([&] {
    ++failures;
    throw std::runtime_error("broken");
  });
  I::Add([&] { order.push_back("B"); });
  I::Add([&] { order.push_back("late"); }, 1.0f);
  w.world.Frames(2);
  EXPECT_EQ(order, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(w.world.log().Count(LogLevel::Error, "Exception on invokable"), 1u);
  w.world.Frames(10);
  EXPECT_EQ(failures, 1);  // not retried
  EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "late"}));
  EXPECT_EQ(w.invoker->PendingCount(), 0u);
}

TEST(Invoker, ActionAddedByAnActionRunsInALaterFrame) {
  InvokerWorld w;
  w.world.Frame();
  std::vector<long> frames;
  I::Add([&] {
    frames.push_back(Time::frameCount());
    I::Add([&] { frames.push_back(Time::frameCount()); });
  });
  w.world.Frames(5);
  ASSERT_EQ(frames.size(), 2u);
  // Added during the walk it is stamped in the same walk and runs in the next frame.
  EXPECT_EQ(frames[1], frames[0] + 1);
}

TEST(Invoker, AddWithoutAnInvokerIsDroppedWithAWarning) {
  World world;
  bool ran = false;
  I::Add([&] { ran = true; });
  world.Frames(3);
  EXPECT_FALSE(ran);
  EXPECT_EQ(world.log().Count(LogLevel::Warning, "No Invoker: action dropped"), 1u);
  // Actions still pending when the Invoker is destroyed never run.
  auto* invoker = world.scene().CreateObject("Invoker")->AddComponent<Invoker>();
  invoker->Add([&] { ran = true; }, 10);
  world.scene().Destroy(&invoker->gameObject());
  world.Frames(3);
  EXPECT_EQ(Invoker::Instance(), nullptr);
  EXPECT_FALSE(ran);
}

TEST(Invoker, InvokeRoutineCountsFromTheCallAndStopsWithItsOwner) {
  InvokerWorld w;
  w.world.Frame();
  auto* host = w.world.scene().CreateObject("host")->AddComponent<Host>();
  auto* other = w.world.scene().CreateObject("other")->AddComponent<Host>();
  bool scaled = false, unscaled = false, stopped = false;
  Time::SetTimeScale(0);
  I::Invoke(
      host, [&] { scaled = true; }, 0.5f, false);
  I::Invoke(
      host, [&] { unscaled = true; }, 0.5f, true);
  I::Invoke(
      other, [&] { stopped = true; }, 0.5f, true);
  other->gameObject().SetActive(false);
  w.world.Frame();
  EXPECT_FALSE(unscaled);
  w.world.Frame();  // 0.5 s of real time since the call
  EXPECT_TRUE(unscaled);
  EXPECT_FALSE(scaled);
  Time::SetTimeScale(1);
  w.world.Frames(2);
  EXPECT_TRUE(scaled);
  other->gameObject().SetActive(true);
  w.world.Frames(5);
  EXPECT_FALSE(stopped);

  // A failing action is left to the engine's handling of routines.
  I::Invoke(
      host, [] { throw std::runtime_error("bad"); }, 0, false);
  w.world.Frames(2);
  EXPECT_EQ(w.world.log().CountPrefix("Exception in routine"), 1u);
  EXPECT_EQ(w.world.log().Count("Exception on invokable"), 0u);
}

TEST(Invoker, AddsFromManyThreadsWhileFramesRunEachRunOnce) {
  InvokerWorld w(0.02f);
  constexpr int threads = 4, perThread = 2000;
  std::vector<int> runs(threads * perThread, 0);
  std::atomic<int> done{0};
  std::vector<std::thread> adders;
  for (int t = 0; t < threads; ++t)
    adders.emplace_back([&, t] {
      for (int i = 0; i < perThread; ++i)
        I::Add([&runs, k = t * perThread + i] { runs[static_cast<size_t>(k)]++; }, 0, true);
      done++;
    });
  // Frames run while the other threads add.
  while (done < threads || w.invoker->PendingCount() > 0) w.world.Frame();
  for (auto& a : adders) a.join();
  w.world.Frames(3);
  EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [](int r) { return r == 1; }));
}

// An action that publishes while a subscriber adds to the Invoker: the two threads must never wait
// on each other (the walk does not hold its lock while an action runs).
TEST(Invoker, PingPongBetweenBusAndInvokerNeverDeadlocks) {
  InvokerWorld w(0.02f);
  constexpr int rounds = 300;
  std::atomic<int> bounced{0};
  Recorder subscriber("s", nullptr);
  subscriber.onListen = [&](const GameEventPtr& e) {
    int n = NumberOf(e);
    // Several hand-overs per record keep both locks busy.
    for (int k = 0; k < 4; ++k) I::Add([] {}, 0, true);
    if (n < rounds)
      I::Add(
          [&, n] {
            bounced++;
            Q::Publish(Numbered(n + 1));
            Q::Publish(Numbered(rounds + 10));  // a record that ends its chain at once
          },
          0, true);
  };
  Q::Subscribe(&subscriber, {GameEventType::MatchEvent});
  Q::Publish(Numbered(0));
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (bounced < rounds && std::chrono::steady_clock::now() < end) w.world.Frame();
  EXPECT_EQ(bounced.load(), rounds);
  ASSERT_TRUE(w.bus->WaitUntilIdle(10));
  Q::Unsubscribe(&subscriber);
}
