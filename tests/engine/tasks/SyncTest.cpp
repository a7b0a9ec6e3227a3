// The engine's thread tools: the semaphore, the thread-safe callback list and the worker set.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/tasks/CallbackList.h"
#include "engine/tasks/Semaphore.h"
#include "engine/tasks/Workers.h"

namespace {

using namespace std::chrono_literals;

int ThreadCount() {
  int n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

TEST(Semaphore, ReleaseAtTheMaximumFailsAndAddsNothing) {
  engine::Semaphore s(1, 2);
  EXPECT_TRUE(s.TryRelease());
  EXPECT_FALSE(s.TryRelease());
  EXPECT_THROW(s.Release(), engine::SemaphoreFull);
  EXPECT_EQ(s.Count(), 2);
  EXPECT_TRUE(s.Wait());
  EXPECT_TRUE(s.Wait());
  EXPECT_EQ(s.Count(), 0);
}

TEST(Semaphore, InterruptEndsTheWaitingAndEveryLaterWait) {
  engine::Semaphore s(0, 4);
  std::atomic<int> result{-1};
  std::thread waiter([&] { result = s.Wait() ? 1 : 0; });
  std::this_thread::sleep_for(20ms);
  s.Interrupt();
  waiter.join();
  EXPECT_EQ(result, 0);
  s.Release();
  EXPECT_FALSE(s.Wait());  // a count is there, but the semaphore is interrupted for good
}

TEST(CallbackList, SubscriptionsMayChangeWhileItIsCalled) {
  engine::CallbackList<int> list;
  int sum = 0, second = 0;
  int first = 0;
  first = list.Subscribe([&](int v) {
    sum += v;
    list.Unsubscribe(first);
    list += [&](int w) { second += w; };
  });
  list.Invoke(1);  // the list as it stood: only the first handler
  EXPECT_EQ(sum, 1);
  EXPECT_EQ(second, 0);
  list.Invoke(2);  // the first is gone, the one it added runs
  EXPECT_EQ(sum, 1);
  EXPECT_EQ(second, 2);

  // Subscribing on other threads while the list is called (the thread checker watches this).
  std::atomic<int> calls{0};
  std::thread other([&] {
    for (int i = 0; i < 200; ++i) list.Unsubscribe(list.Subscribe([&](int) { ++calls; }));
  });
  for (int i = 0; i < 200; ++i) list.Invoke(0);
  other.join();
}

TEST(Workers, FinishedThreadsAreJoinedAtTheNextSpawn) {
  std::thread([] {}).join();  // sanitizer runtimes start a helper thread with the first thread
  engine::Workers workers;
  int before = ThreadCount();
  std::atomic<int> done{0};
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(workers.Spawn([&] { ++done; }));
    while (done.load() <= i || workers.Running() > 0) std::this_thread::yield();
  }
  // Each finished thread was joined by the next start: only the last one is left (all 300 were
  // kept before).
  EXPECT_LE(ThreadCount(), before + 1);
  workers.JoinAll();
  EXPECT_EQ(workers.Running(), 0);
  EXPECT_EQ(done, 300);
  workers.Stop();
  EXPECT_FALSE(workers.Spawn([] {}));
}

}  // namespace
