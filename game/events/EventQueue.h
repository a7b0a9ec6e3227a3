#pragma once
// The publish/subscribe bus. Publishing puts a record in a first-in first-out queue and returns at
// once; one worker thread takes the records out one at a time and hands each to every subscriber
// of its kind, then to every subscriber of `Any`. Subscribers therefore run on the worker thread,
// never on the main loop: main-loop work is handed to the Invoker.
//
// Everything else calls the static facade `Q`; it does nothing while no bus is alive.
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/events/GameEvent.h"

namespace com::quennerbolt::morvantis {

// Everything that receives records. Listen runs on the bus worker.
class IEventSubscriber {
 public:
  virtual ~IEventSubscriber() = default;
  virtual void Listen(const GameEventPtr& data) = 0;
};

// The registry: for each kind, the set of its subscribers (a subscriber occurs at most once per
// kind; identity is the object's address). Every operation holds the registry's own lock.
class EventSubscribers {
 public:
  using Set = std::vector<IEventSubscriber*>;

  void Add(IEventSubscriber* subscriber, const std::vector<GameEventType>& types);
  // An empty `types` removes the subscriber from every kind. Sets are never dropped from the map.
  void Remove(IEventSubscriber* subscriber, const std::vector<GameEventType>& types);
  // A copy of the kind's set (empty when the kind has none): later changes do not affect it.
  std::shared_ptr<const Set> GetSubscribers(GameEventType type) const;

 private:
  mutable std::mutex mutex_;
  // Each set is kept as an immutable snapshot that Add/Remove replace, so a copy costs nothing.
  std::map<GameEventType, std::shared_ptr<const Set>> map_;
};

// The bus component. Creating it (Awake) makes it the live bus and starts its worker; destroying
// it drops the pending records, stops the worker and leaves no live bus.
class EventQueue : public engine::Behaviour {
 public:
  // The semaphore's largest count. Past it nothing is lost: see Publish.
  static constexpr int MaxPendingCount = 1000;

  EventQueue();
  ~EventQueue() override;

  // The live bus, or nullptr.
  static EventQueue* Instance();

  void Subscribe(IEventSubscriber* subscriber, const std::vector<GameEventType>& types);
  // Called from any thread but the worker, it also waits until the record being delivered has
  // reached all its subscribers, so the subscriber is never called once this returns.
  void Unsubscribe(IEventSubscriber* subscriber, const std::vector<GameEventType>& types);
  // Queues the record and returns at once; never blocks on a full semaphore and never drops a
  // record of a live bus. When more than MaxPendingCount records wait, the semaphore stays at its
  // maximum and the worker tops it up after each record until the queue is drained.
  void Publish(GameEventPtr evt);

  // Delivers one record to one subscriber on the calling thread and contains its failure:
  // "Error on subscriber: <class>, evt: <kind>".
  static void StartTask(IEventSubscriber* subscriber, const GameEventPtr& gameEvent);

  // Waits until every record published so far has been delivered (or dropped); false on timeout.
  // For tests, tools and orderly shutdown.
  bool WaitUntilIdle(float maxSeconds = 5.0f) const;
  // Set once the bus is being destroyed.
  bool Terminated() const;
  // Records waiting in the queue.
  size_t PendingCount() const;
  // Worker threads of any bus that have not ended yet.
  static int RunningWorkers();

  void Awake() override;
  void OnDestroy() override;

  struct Core;

 private:
  void Shutdown();
  std::shared_ptr<Core> core_;
};

// The facade every other part of the game calls. Each operation does nothing at all while no bus
// is alive: the record is dropped, the subscription is not recorded.
class Q {
 public:
  static void Subscribe(IEventSubscriber* subscriber, const std::vector<GameEventType>& types);
  static void Unsubscribe(IEventSubscriber* subscriber,
                          const std::vector<GameEventType>& types = {});
  // Unsubscribes from every kind once the records published so far have been delivered: they
  // still reach the subscriber, later ones do not. Returns at once. (A plain Unsubscribe from the
  // main loop may come before the worker has reached records published just before it.)
  static void UnsubscribeAfterPending(IEventSubscriber* subscriber);
  static void Publish(GameEventPtr evt);
};

}  // namespace com::quennerbolt::morvantis
