/*
 * Checks the bus from publishing to delivery: records are queued by the publishing thread and
 * handed to subscribers on a worker thread, so the tests let the queue run idle before they read
 * most results. The cases cover order, subscription changes during delivery, failing subscribers,
 * destruction of the bus with records still queued, and concurrent publishers. Where a test needs
 * records to pile up, it holds the worker inside a recorder's callback. The last tests leave the
 * bus aside and check the minute and the text form of records under a fixed clock, which they
 * remove again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <array>
#include <set>

#include "BusSupport.h"
#include "engine/core/Log.h"
#include "support/World.h"

using namespace bus_test;
using engine::LogLevel;
using testing_support::World;

namespace {

// A world whose first object carries the bus.
struct BusWorld {
  World world;
  engine::GameObject* busObject = world.scene().CreateObject("EventQueue");
  // Members initialise in the order they are declared: the object needs the world, and the
  // component needs the object.
  EventQueue* bus = busObject->AddComponent<EventQueue>();

  // On a timeout ASSERT_TRUE returns from Drain only; the calling test is marked as failed but
  // goes on.
  void Drain() { ASSERT_TRUE(bus->WaitUntilIdle(10)); }
};

// Polls every 200 microseconds and gives up once the deadline has passed. The steady clock keeps
// the limit independent of changes to the system time, and the condition is tested before the
// deadline, so one that already holds succeeds at once.
bool WaitFor(const std::function<bool()>& done, float seconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<float>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace

TEST(EventQueue, DeliversInOrderOwnKindBeforeAnyOnTheWorkerThread) {
  BusWorld w;
  DeliveryLog log;
  Recorder match("match", &log), any("any", &log), both("both", &log), coin("coin", &log);
  Q::Subscribe(&match, {GameEventType::MatchEvent});
  Q::Subscribe(&any, {GameEventType::Any});
  Q::Subscribe(&both, {GameEventType::MatchEvent, GameEventType::Any});
  Q::Subscribe(&coin, {GameEventType::CoinEvent});

  Q::Publish(Numbered(1));
  Q::Publish(std::make_shared<CoinEvent>(CoinEventType::HitPin));
  Q::Publish(Numbered(2));
  w.Drain();

  // Per record: every subscriber of its kind (order among them unspecified), then those of Any;
  // a subscriber under both receives the record twice.
  auto lines = log.Lines();
  // Each match record gives two deliveries by kind and two under Any, the coin record one and two:
  // 4 + 3 + 4 = 11 lines, in publishing order.
  ASSERT_EQ(lines.size(), 4u + 3u + 4u);
  // Comparing a slice as a multiset leaves the order inside it open, while the offsets still fix
  // which slice comes first.
  auto block = [&](size_t from, size_t n) {
    return std::multiset<std::string>(lines.begin() + static_cast<long>(from),
                                      lines.begin() + static_cast<long>(from + n));
  };
  EXPECT_EQ(block(0, 2), (std::multiset<std::string>{"match:MatchEvent:1", "both:MatchEvent:1"}));
  EXPECT_EQ(block(2, 2), (std::multiset<std::string>{"any:MatchEvent:1", "both:MatchEvent:1"}));
  // A single subscriber is registered for coins, so this line can be compared exactly.
  EXPECT_EQ(lines[4], "coin:CoinEvent:-1");
  EXPECT_EQ(block(5, 2), (std::multiset<std::string>{"any:CoinEvent:-1", "both:CoinEvent:-1"}));
  EXPECT_EQ(block(7, 2), (std::multiset<std::string>{"match:MatchEvent:2", "both:MatchEvent:2"}));
  EXPECT_EQ(block(9, 2), (std::multiset<std::string>{"any:MatchEvent:2", "both:MatchEvent:2"}));
  EXPECT_NE(match.Thread(), std::this_thread::get_id());
  EXPECT_EQ(match.Thread(), any.Thread());
  // Declared after w, the recorders are destroyed before the bus, so they have to leave it first.
  Q::Unsubscribe(&match);
  Q::Unsubscribe(&any);
  Q::Unsubscribe(&both);
  Q::Unsubscribe(&coin);
}

TEST(EventQueue, RegistryKeepsOneEntryPerKindAndRemovesAsAsked) {
  EventSubscribers reg;
  Recorder a("a", nullptr), b("b", nullptr);
  // The kind repeated in this list and the second Add below must both collapse into one entry, so
  // a and b together make a set of 2.
  reg.Add(&a, {GameEventType::MatchEvent, GameEventType::MatchEvent, GameEventType::CoinEvent});
  reg.Add(&a, {GameEventType::MatchEvent});
  reg.Add(&b, {GameEventType::MatchEvent});
  EXPECT_EQ(reg.GetSubscribers(GameEventType::MatchEvent)->size(), 2u);

  auto snapshot = reg.GetSubscribers(GameEventType::MatchEvent);
  reg.Remove(&a, {GameEventType::SessionEvent});  // never registered there: nothing happens
  EXPECT_EQ(reg.GetSubscribers(GameEventType::MatchEvent)->size(), 2u);
  reg.Remove(&a, {});  // every kind
  EXPECT_EQ(*reg.GetSubscribers(GameEventType::MatchEvent), EventSubscribers::Set{&b});
  EXPECT_TRUE(reg.GetSubscribers(GameEventType::CoinEvent)->empty());
  // A kind that was never subscribed to gives an empty set rather than a null pointer; the
  // dereference here relies on that.
  EXPECT_TRUE(reg.GetSubscribers(GameEventType::PointsEvent)->empty());
  // A copy taken earlier does not change.
  EXPECT_EQ(snapshot->size(), 2u);
}

TEST(EventQueue, DoubleSubscriptionDeliversOnceAndUnsubscribeTakesEffect) {
  BusWorld w;
  Recorder r("r", nullptr);
  Q::Subscribe(&r, {GameEventType::MatchEvent});
  Q::Subscribe(&r, {GameEventType::MatchEvent});
  Q::Publish(Numbered(1));
  w.Drain();
  EXPECT_EQ(r.Count(), 1);
  // Leaving a kind that r never joined must not touch its MatchEvent subscription, so record 2
  // still arrives.
  Q::Unsubscribe(&r, {GameEventType::CoinEvent});
  Q::Publish(Numbered(2));
  w.Drain();
  EXPECT_EQ(r.Count(), 2);
  // An empty list stands for all kinds, so record 3 is not delivered and the count stays at 2.
  Q::Unsubscribe(&r, {});
  Q::Publish(Numbered(3));
  w.Drain();
  EXPECT_EQ(r.Count(), 2);
}

TEST(EventQueue, FailingSubscriberIsContainedAndLoggedOncePerRecord) {
  // A local type gives the failing subscriber a name of its own; the log text is expected to carry
  // the bare name, without the enclosing function.
  struct ResultsPanel : Thrower {};
  BusWorld w;
  ResultsPanel panel;
  Recorder r("r", nullptr);
  Q::Subscribe(&panel, {GameEventType::MatchEvent, GameEventType::CoinEvent});
  Q::Subscribe(&r, {GameEventType::Any});
  for (int i = 0; i < 5; ++i) Q::Publish(Numbered(i));
  Q::Publish(std::make_shared<CoinEvent>(CoinEventType::Flip));
  w.Drain();
  // Five match records and one coin record: the panel's exceptions must not cost the other
  // subscriber a delivery.
  EXPECT_EQ(r.Count(), 6);
  EXPECT_EQ(
      w.world.log().Count(LogLevel::Error, "Error on subscriber: ResultsPanel, evt: MatchEvent"),
      5u);
  EXPECT_EQ(
      w.world.log().Count(LogLevel::Error, "Error on subscriber: ResultsPanel, evt: CoinEvent"),
      1u);
  // The exceptions are to be reported against the subscriber, not as a failure of the queue
  // itself.
  EXPECT_EQ(w.world.log().CountPrefix("Failed event queue"), 0u);
  Q::Unsubscribe(&panel);
  Q::Unsubscribe(&r);
}

TEST(EventQueue, SubscriberPublishingFromListenDoesNotBlockAndComesAfter) {
  BusWorld w;
  DeliveryLog log;
  Recorder first("first", &log), second("second", &log), points("points", &log);
  Recorder* self = &first;
  first.onListen = [&](const GameEventPtr& e) {
    if (e->type != GameEventType::MatchEvent) return;
    Q::Publish(std::make_shared<PointsEvent>(nullptr, Points(PointsType::Goal, 1, 5)));
    // Subscription changes from inside Listen: they apply from the next record on.
    Q::Subscribe(&points, {GameEventType::PointsEvent});
    // This runs on the worker during its own delivery, so the call must return without waiting for
    // that delivery to end; otherwise the worker would wait for itself.
    Q::Unsubscribe(self, {GameEventType::MatchEvent});
  };
  Q::Subscribe(&first, {GameEventType::MatchEvent});
  Q::Subscribe(&second, {GameEventType::MatchEvent});
  Q::Publish(Numbered(1));
  w.Drain();
  Q::Publish(Numbered(2));
  w.Drain();

  auto lines = log.Lines();
  // Record 1 gives two lines, the points record one, and record 2 one from second alone, because
  // first has left: 4 in all.
  ASSERT_EQ(lines.size(), 4u);
  // Record 1 reaches both of its subscribers before the points record published during it.
  EXPECT_EQ(std::multiset<std::string>(lines.begin(), lines.begin() + 2),
            (std::multiset<std::string>{"first:MatchEvent:1", "second:MatchEvent:1"}));
  EXPECT_EQ(lines[2], "points:PointsEvent:-1");
  EXPECT_EQ(lines[3], "second:MatchEvent:2");
  // first took itself off during record 1, so the other two are left to remove.
  Q::Unsubscribe(&second);
  Q::Unsubscribe(&points);
}

TEST(EventQueue, NothingHappensWithoutALiveBus) {
  Recorder r("r", nullptr);
  {
    World world;
    // Before the bus exists: the subscription and the record are lost.
    Q::Subscribe(&r, {GameEventType::Any});
    Q::Publish(Numbered(1));
    // Creating the bus does not revive the earlier subscription: record 2 finds no subscriber and
    // the count stays 0.
    auto* bus = world.scene().CreateObject("EventQueue")->AddComponent<EventQueue>();
    Q::Publish(Numbered(2));
    ASSERT_TRUE(bus->WaitUntilIdle(10));
    EXPECT_EQ(r.Count(), 0);
    Q::Subscribe(&r, {GameEventType::Any});
    world.scene().Destroy(&bus->gameObject());
    // Destruction has only been requested so far; a frame runs before Instance is checked.
    world.Frame();
    EXPECT_EQ(EventQueue::Instance(), nullptr);
    // After its destruction: dropped without a trace.
    Q::Publish(Numbered(3));
    Q::Subscribe(&r, {GameEventType::Any});
    Q::Unsubscribe(&r);
    // Neither the calls made before the bus existed nor those made after its end may leave a log
    // entry.
    EXPECT_EQ(world.log().Entries().size(), 0u);
  }
  EXPECT_EQ(r.Count(), 0);
}

TEST(EventQueue, DestroyingTheBusDropsPendingRecordsAndEndsTheWorker) {
  // Workers of earlier tests end on their own; start from none.
  ASSERT_TRUE(WaitFor([] { return EventQueue::RunningWorkers() == 0; }));
  int workersBefore = 0;
  World world;
  auto* object = world.scene().CreateObject("EventQueue");
  auto* bus = object->AddComponent<EventQueue>();
  EXPECT_EQ(EventQueue::RunningWorkers(), workersBefore + 1);
  Recorder r("r", nullptr);
  std::atomic<bool> inside{false};
  r.onListen = [&](const GameEventPtr& e) {
    // Only record 0 holds the worker. A later one would return here but still raise the count,
    // which the check for 1 at the end would catch.
    if (NumberOf(e) != 0) return;
    // Nine more records wait behind this one while the bus is being destroyed.
    for (int i = 1; i < 10; ++i) Q::Publish(Numbered(i));
    // Set after records 1 to 9 are queued, so the main thread cannot start the destruction before
    // they are waiting.
    inside = true;
    while (!bus->Terminated()) std::this_thread::yield();
  };
  Q::Subscribe(&r, {GameEventType::MatchEvent});
  Q::Publish(Numbered(0));
  ASSERT_TRUE(WaitFor([&] { return inside.load(); }));
  world.scene().Destroy(object);
  world.Frame();
  // The callback returns once it sees Terminated, and the worker must then end. Waiting for that
  // also keeps r and the captured locals alive while the worker may still use them.
  ASSERT_TRUE(WaitFor([&] { return EventQueue::RunningWorkers() == workersBefore; }));
  EXPECT_EQ(r.Count(), 1);
  EXPECT_EQ(EventQueue::Instance(), nullptr);
}

TEST(EventQueue, MoreThanAThousandPendingRecordsAreAllDeliveredInOrder) {
  BusWorld w;
  constexpr int n = 5000;
  // Filled by the callback on the worker; the test reads it only after the last Drain.
  std::vector<int> seen;
  Recorder r("r", nullptr);
  r.onListen = [&](const GameEventPtr& e) {
    int k = NumberOf(e);
    seen.push_back(k);
    // From inside Listen every record stays pending until this one is done.
    if (k == 0)
      for (int i = 1; i <= n; ++i) Q::Publish(Numbered(i));
  };
  Q::Subscribe(&r, {GameEventType::MatchEvent});
  Q::Publish(Numbered(0));
  w.Drain();
  // And from another thread, faster than the worker takes them.
  std::thread publisher([&] {
    // Numbers 5001 to 10000 continue the first batch, so one comparison of index and value covers
    // both.
    for (int i = n + 1; i <= 2 * n; ++i) Q::Publish(Numbered(i));
  });
  publisher.join();
  w.Drain();
  // Record 0, 5000 published inside Listen and 5000 from the thread make 10001.
  ASSERT_EQ(seen.size(), static_cast<size_t>(2 * n + 1));
  for (int i = 0; i <= 2 * n; ++i) ASSERT_EQ(seen[static_cast<size_t>(i)], i);
  // The first batch alone puts 5000 records behind record 0, so the warning must appear. The check
  // asks for at least one, since how far the second batch backs up depends on timing.
  EXPECT_GE(w.world.log().Count(LogLevel::Warning, "Event queue: more than 1000 records pending"),
            1u);
  EXPECT_EQ(w.bus->PendingCount(), 0u);
  Q::Unsubscribe(&r);
}

TEST(EventQueue, ConcurrentPublishersKeepEachThreadsOrderWhileSubscriptionsChange) {
  BusWorld w;
  constexpr int threads = 4, perThread = 3000;
  // The highest sequence number seen per publisher; -1 lets number 0 pass as in order.
  std::array<int, threads> last;
  last.fill(-1);
  std::atomic<int> outOfOrder{0}, delivered{0};
  Recorder ordered("ordered", nullptr);
  ordered.onListen = [&](const GameEventPtr& e) {
    int n = NumberOf(e);
    // A record number holds both parts: 7001 is thread 7001 / 3000 = 2 and sequence 7001 % 3000 =
    // 1001.
    int thread = n / perThread, seq = n % perThread;
    if (seq <= last[static_cast<size_t>(thread)]) outOfOrder++;
    last[static_cast<size_t>(thread)] = seq;
    delivered++;
  };
  Recorder churn("churn", nullptr);
  Q::Subscribe(&ordered, {GameEventType::MatchEvent});
  std::atomic<bool> stop{false};
  // Keeps changing the registry while records are delivered. Each round ends with Unsubscribe, so
  // churn is not left registered when the loop stops.
  std::thread changer([&] {
    while (!stop) {
      Q::Subscribe(&churn, {GameEventType::MatchEvent, GameEventType::Any});
      Q::Unsubscribe(&churn);
    }
  });
  std::vector<std::thread> publishers;
  for (int t = 0; t < threads; ++t)
    publishers.emplace_back([t] {
      for (int i = 0; i < perThread; ++i) Q::Publish(Numbered(t * perThread + i));
    });
  for (auto& p : publishers) p.join();
  w.Drain();
  // Stopped only after the drain, so subscriptions change throughout the delivery; the join must
  // come before churn goes out of scope.
  stop = true;
  changer.join();
  // 4 * 3000 = 12000 deliveries. A record lost would lower the number, and one repeated would also
  // count as out of order.
  EXPECT_EQ(delivered.load(), threads * perThread);
  EXPECT_EQ(outOfOrder.load(), 0);
  Q::Unsubscribe(&ordered);
}

TEST(EventQueue, UnsubscribeFromAnotherThreadWaitsForTheRecordInDelivery) {
  BusWorld w;
  std::atomic<bool> inside{false}, release{false}, unsubscribed{false};
  std::atomic<int> callsAfterUnsubscribe{0};
  Recorder r("r", nullptr);
  r.onListen = [&](const GameEventPtr&) {
    // Tested on entry, so a delivery that begins after Unsubscribe has returned is counted.
    if (unsubscribed) callsAfterUnsubscribe++;
    inside = true;
    while (!release) std::this_thread::yield();
  };
  Q::Subscribe(&r, {GameEventType::MatchEvent});
  Q::Publish(Numbered(1));
  // The unsubscribing thread may start only when the worker is inside Listen, or there would be no
  // delivery to wait for.
  ASSERT_TRUE(WaitFor([&] { return inside.load(); }));
  std::thread unsubscriber([&] {
    Q::Unsubscribe(&r);
    unsubscribed = true;
  });
  // While record 1 is in delivery the unsubscription cannot complete.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The pause gives the other thread time to reach Unsubscribe. If it starts late the flag is
  // still false, so slowness cannot fail this check.
  EXPECT_FALSE(unsubscribed.load());
  release = true;
  unsubscriber.join();
  Q::Publish(Numbered(2));
  w.Drain();
  EXPECT_EQ(r.Count(), 1);
  EXPECT_EQ(callsAfterUnsubscribe.load(), 0);
}

// While record 1 is delivered, 2 and 3 are published, the subscriber asks to leave, and 4 is
// published (all queued behind 1, as the main loop's records queue behind the one the worker is
// on): 2 and 3 still arrive, 4 does not. A subscription made again before the leave is reached
// cancels it (as a new subscriber at a destroyed one's address must keep its subscription); a
// plain unsubscription drops 2 and 3 too.
TEST(EventQueue, LeavingAfterPendingStillDeliversWhatWasPublishedBefore) {
  enum class Leave { AfterPending, AfterPendingThenSubscribe, AtOnce };
  struct Case {
    const char* name;
    Leave leave;
    std::vector<int> delivered;
  };
  const Case cases[] = {
      {"after pending", Leave::AfterPending, {1, 2, 3}},
      {"after pending, subscribed again", Leave::AfterPendingThenSubscribe, {1, 2, 3, 4}},
      {"at once", Leave::AtOnce, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BusWorld w;
    std::mutex m;
    std::vector<int> got;
    Recorder r("r", nullptr);
    r.onListen = [&](const GameEventPtr& e) {
      {
        // Held for the append only, so the bus is never called from here with m locked.
        std::lock_guard lock(m);
        got.push_back(NumberOf(e));
      }
      // Only record 1 sets off the scenario; 2, 3 and 4 are just noted, which keeps the case from
      // repeating itself.
      if (NumberOf(e) != 1) return;
      Q::Publish(Numbered(2));
      Q::Publish(Numbered(3));
      if (c.leave == Leave::AtOnce) {
        Q::Unsubscribe(&r);
      } else {
        Q::UnsubscribeAfterPending(&r);
        if (c.leave == Leave::AfterPendingThenSubscribe)
          Q::Subscribe(&r, {GameEventType::MatchEvent});
      }
      Q::Publish(Numbered(4));
    };
    Q::Subscribe(&r, {GameEventType::MatchEvent});
    Q::Publish(Numbered(1));
    w.Drain();
    std::lock_guard lock(m);
    EXPECT_EQ(got, c.delivered);
  }
}

// ---- Records -------------------------------------------------------------------------------

namespace {
// SetClock is given a plain function, which cannot capture anything, so the tests pass the wanted
// time to FixedClock through this variable.
std::chrono::system_clock::time_point fixedNow;
std::chrono::system_clock::time_point FixedClock() { return fixedNow; }

// tm counts years from 1900 and months from 0, so 11 is the twelfth month. timegm reads the fields
// as UTC, whatever the machine's time zone.
std::chrono::system_clock::time_point Utc(int hour, int minute) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 23;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = 30;
  return std::chrono::system_clock::from_time_t(timegm(&t));
}
}  // namespace

TEST(EventQueueRecords, MinuteFollowsTheConstructorsRule) {
  struct Case {
    int hour, minute, plain, withKind;
  };
  // Built without a kind, a record's minute puts the clock's digits together, hour * 100 + minute:
  // 14:05 gives 1405. Built with a kind, it counts from midnight, hour * 60 + minute: 14 * 60 + 5
  // = 845.
  const Case cases[] = {{0, 0, 0, 0}, {14, 5, 1405, 845}, {23, 59, 2359, 1439}, {9, 30, 930, 570}};
  MatchEvent::SetClock(&FixedClock);
  for (const auto& c : cases) {
    fixedNow = Utc(c.hour, c.minute);
    MatchEvent plain;
    MatchEvent withKind(MatchEventType::BallToCenter);
    EXPECT_EQ(plain.Minute, c.plain) << c.hour << ":" << c.minute;
    EXPECT_EQ(withKind.Minute, c.withKind) << c.hour << ":" << c.minute;
    EXPECT_EQ(plain.EventType(), MatchEventType::Action);
    EXPECT_EQ(withKind.EventType(), MatchEventType::BallToCenter);
  }
  // The clock is set for the class, not for one record, so the fixed one would otherwise stay in
  // force for later tests.
  MatchEvent::SetClock(nullptr);
}

TEST(EventQueueRecords, TextForms) {
  MatchEvent::SetClock(&FixedClock);
  fixedNow = Utc(14, 5);
  MatchEvent e(MatchEventType::Reset);  // a kind that sets no fields still lists every line
  EXPECT_EQ(
      e.ToString(),
      "MatchEvent: Reset\n\tPlayerId: 0\n\tIsCpu: False\n\tGoalId: 0\n\tPlayerMode: SinglePlayer\n"
      "\tMatchMode: Match\n\tWinner: 0\n\tCpuId: 0\n\tTerminated: False\n\tMatchTime: 0\n"
      "\tCpuLevel: 0\n\tTieBreaker: False\n\tTurnTimer: 0\n\tMinute: 845\n");
  // Built without a kind and given one afterwards, so its minute follows the digit rule and reads
  // 1405, while e above, at the same time, reads 845.
  MatchEvent s;
  s.SetEventType(MatchEventType::MatchStarted);
  s.PlayerMode = PlayerMode::TwoPlayers;
  s.MatchMode = MatchMode::Shootout;
  s.IsCpu = true;
  s.Winner = -1;
  s.TieBreaker = true;
  s.MatchTime = 3;
  s.TurnTimer = 15;
  s.CpuLevel = 2;
  EXPECT_EQ(s.ToString(),
            "MatchEvent: MatchStarted\n\tPlayerId: 0\n\tIsCpu: True\n\tGoalId: 0\n\tPlayerMode: "
            "TwoPlayers\n"
            "\tMatchMode: Shootout\n\tWinner: -1\n\tCpuId: 0\n\tTerminated: False\n\tMatchTime: 3\n"
            "\tCpuLevel: 2\n\tTieBreaker: True\n\tTurnTimer: 15\n\tMinute: 1405\n");
  MatchEvent::SetClock(nullptr);

  // These records print just the name of their type, without fields or the kind inside the type,
  // such as HitWall.
  EXPECT_EQ(CoinEvent(CoinEventType::HitWall).ToString(), "GameEvent: CoinEvent");
  EXPECT_EQ(PointsEvent(nullptr, Points()).ToString(), "GameEvent: PointsEvent");
  EXPECT_EQ(SessionEvent(SessionEventType::SocialStatusChanged, com::quennerbolt::social::State{4})
                .ToString(),
            "GameEvent: SessionEvent");
  // This type's name has no "Event" at its end, unlike the ones above, and the text shows it as it
  // is.
  EXPECT_EQ(AchievementEvent().ToString(), "GameEvent: Achievement");
  EXPECT_EQ(AchievementEvent().type, GameEventType::Achievement);
  EXPECT_EQ(
      SessionEvent(SessionEventType::PlatformInstantiated, com::quennerbolt::social::State{0}).type,
      GameEventType::SessionEvent);
}
