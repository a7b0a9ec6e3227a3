#include "game/events/EventQueue.h"

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <thread>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/tasks/Semaphore.h"

namespace com::quennerbolt::morvantis {

namespace {

std::string Demangle(const char* mangled) {
  int status = 0;
  char* out = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = (status == 0 && out) ? out : mangled;
  std::free(out);
  return name;
}

// The class name without its namespaces ("ResultsPanel").
std::string ShortClassName(const std::string& full) {
  size_t end = full.find('<');
  if (end == std::string::npos) end = full.size();
  size_t cut = full.rfind("::", end);
  return cut == std::string::npos ? full : full.substr(cut + 2);
}

std::string KindName(GameEventType type) {
  auto name = ToString(type);
  return name.empty() ? std::to_string(static_cast<int32_t>(type)) : std::string(name);
}

std::atomic<int> runningWorkers{0};

}  // namespace

// ---- EventSubscribers ------------------------------------------------------------------------

void EventSubscribers::Add(IEventSubscriber* subscriber, const std::vector<GameEventType>& types) {
  std::lock_guard lock(mutex_);
  for (auto type : types) {
    auto it = map_.find(type);
    if (it == map_.end()) {
      map_.emplace(type, std::make_shared<const Set>(Set{subscriber}));
      continue;
    }
    const Set& set = *it->second;
    if (std::find(set.begin(), set.end(), subscriber) != set.end()) continue;
    auto grown = std::make_shared<Set>(set);
    grown->push_back(subscriber);
    it->second = std::move(grown);
  }
}

void EventSubscribers::Remove(IEventSubscriber* subscriber,
                              const std::vector<GameEventType>& types) {
  std::lock_guard lock(mutex_);
  auto removeFrom = [&](std::shared_ptr<const Set>& slot) {
    if (std::find(slot->begin(), slot->end(), subscriber) == slot->end()) return;
    auto shrunk = std::make_shared<Set>(*slot);
    shrunk->erase(std::remove(shrunk->begin(), shrunk->end(), subscriber), shrunk->end());
    slot = std::move(shrunk);
  };
  if (types.empty()) {
    for (auto& [type, slot] : map_) removeFrom(slot);
    return;
  }
  for (auto type : types) {
    auto it = map_.find(type);
    if (it != map_.end()) removeFrom(it->second);
  }
}

std::shared_ptr<const EventSubscribers::Set> EventSubscribers::GetSubscribers(
    GameEventType type) const {
  static const auto empty = std::make_shared<const Set>();
  std::lock_guard lock(mutex_);
  auto it = map_.find(type);
  return it == map_.end() ? empty : it->second;
}

// ---- The bus's shared state ------------------------------------------------------------------

// Everything the worker touches. The worker keeps it alive, so the component may be destroyed
// without waiting for the worker to end.
// A place in the queue where a subscriber leaves: records before it still reach the subscriber,
// records after it do not. It is never delivered.
struct LeaveRecord final : GameEvent {
  LeaveRecord(IEventSubscriber* who, uint64_t ticket)
      : GameEvent(GameEventType::Any), who(who), ticket(ticket) {}
  IEventSubscriber* who;  // an identity only, never called: the subscriber may be gone
  uint64_t ticket;
};

struct EventQueue::Core {
  engine::Semaphore semaphore{0, MaxPendingCount};
  std::atomic<bool> terminated{false};
  // The queue lock: re-entrant, so a subscriber may publish from inside Listen.
  std::recursive_mutex queueLock;
  std::deque<GameEventPtr> eventQueue;
  std::atomic<size_t> length{0};  // the queue's length, readable without the lock
  EventSubscribers subscribers;
  // The subscribers' pending leaves, by the ticket of the latest. A subscription made again, or a
  // plain unsubscription (a destroyed subscriber, whose address a new one may get), cancels it.
  // Taken before the registry's lock, never while calling out.
  std::mutex leaveMutex;
  std::map<IEventSubscriber*, uint64_t> leaves;
  uint64_t lastTicket = 0;
  std::atomic<std::thread::id> workerId{};
  bool overflowReported = false;  // under queueLock

  // Records accepted and records delivered or dropped, for WaitUntilIdle.
  std::atomic<uint64_t> accepted{0};
  std::atomic<uint64_t> finished{0};
  mutable std::mutex idleMutex;
  mutable std::condition_variable idleCv;

  void Publish(GameEventPtr evt) {
    std::lock_guard lock(queueLock);
    if (terminated.load()) return;
    eventQueue.push_back(std::move(evt));
    length.store(eventQueue.size());
    accepted.fetch_add(1);
    if (!semaphore.TryRelease() && !overflowReported) {
      overflowReported = true;
      engine::Log::Warning("Event queue: more than 1000 records pending");
    }
  }

  // Gives the semaphore the counts that a full semaphore could not take (queueLock held).
  void TopUp() {
    long missing = static_cast<long>(eventQueue.size()) - semaphore.Count();
    while (missing-- > 0 && semaphore.TryRelease()) {
    }
    if (eventQueue.size() < static_cast<size_t>(MaxPendingCount)) overflowReported = false;
  }

  void Clear() {
    std::lock_guard lock(queueLock);
    finished.fetch_add(eventQueue.size());
    eventQueue.clear();
    length.store(0);
    NotifyIdle();
  }

  void NotifyIdle() {
    std::lock_guard lock(idleMutex);
    idleCv.notify_all();
  }

  void Subscribe(IEventSubscriber* subscriber, const std::vector<GameEventType>& types) {
    std::lock_guard lock(leaveMutex);
    leaves.erase(subscriber);
    subscribers.Add(subscriber, types);
  }
  // queueLock held, so no record is being delivered by another thread.
  void Unsubscribe(IEventSubscriber* subscriber, const std::vector<GameEventType>& types) {
    std::lock_guard lock(leaveMutex);
    if (types.empty()) leaves.erase(subscriber);
    subscribers.Remove(subscriber, types);
  }
  void PublishLeave(IEventSubscriber* subscriber) {
    uint64_t ticket;
    {
      std::lock_guard lock(leaveMutex);
      ticket = ++lastTicket;
      leaves[subscriber] = ticket;
    }
    Publish(std::make_shared<LeaveRecord>(subscriber, ticket));
  }
  void Leave(const LeaveRecord& leave) {
    std::lock_guard lock(leaveMutex);
    auto it = leaves.find(leave.who);
    if (it == leaves.end() || it->second != leave.ticket) return;
    leaves.erase(it);
    subscribers.Remove(leave.who, {});
  }

  void Deliver(const GameEventPtr& evt) {
    if (auto* leave = dynamic_cast<const LeaveRecord*>(evt.get())) {
      Leave(*leave);
      return;
    }
    auto own = subscribers.GetSubscribers(evt->type);
    for (auto* s : *own) StartTask(s, evt);
    auto any = subscribers.GetSubscribers(GameEventType::Any);
    for (auto* s : *any) StartTask(s, evt);
  }

  void EventLoop() {
    workerId.store(std::this_thread::get_id());
    while (!terminated.load()) {
      try {
        if (!semaphore.Wait() || terminated.load()) break;
        // Counts may remain after the queue was cleared.
        if (length.load() < 1) continue;
        std::lock_guard lock(queueLock);
        if (terminated.load()) break;
        if (eventQueue.empty()) continue;
        GameEventPtr evt = std::move(eventQueue.front());
        eventQueue.pop_front();
        length.store(eventQueue.size());
        struct Done {
          Core& core;
          ~Done() {
            core.finished.fetch_add(1);
            if (core.eventQueue.empty()) core.NotifyIdle();
          }
        } done{*this};
        Deliver(evt);
        TopUp();
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("Failed event queue: ") + e.what() + ":\n" +
                           Demangle(typeid(e).name()));
      } catch (...) {
        engine::Log::Error("Failed event queue: unknown failure:\n");
      }
    }
    Clear();
  }
};

// ---- The live bus --------------------------------------------------------------------------

namespace {
std::mutex liveMutex;
EventQueue* liveQueue = nullptr;
std::shared_ptr<EventQueue::Core> liveCore;

std::shared_ptr<EventQueue::Core> LiveCore() {
  std::lock_guard lock(liveMutex);
  return liveCore;
}
}  // namespace

EventQueue::EventQueue() : core_(std::make_shared<Core>()) {}

EventQueue::~EventQueue() { Shutdown(); }

EventQueue* EventQueue::Instance() {
  std::lock_guard lock(liveMutex);
  return liveQueue;
}

void EventQueue::Awake() {
  {
    std::lock_guard lock(liveMutex);
    liveQueue = this;
    liveCore = core_;
  }
  runningWorkers.fetch_add(1);
  std::thread([core = core_] {
    core->EventLoop();
    runningWorkers.fetch_sub(1);
  }).detach();
}

void EventQueue::OnDestroy() { Shutdown(); }

void EventQueue::Shutdown() {
  if (!core_ || core_->terminated.load()) return;
  // Set before the queue lock is taken: a worker that finishes the record it is delivering then
  // leaves at once instead of taking the next one.
  core_->terminated.store(true);
  {
    // Waits for the record being delivered, then drops the pending ones.
    std::lock_guard lock(core_->queueLock);
    core_->finished.fetch_add(core_->eventQueue.size());
    core_->eventQueue.clear();
    core_->length.store(0);
    core_->semaphore.Interrupt();
  }
  core_->NotifyIdle();
  std::lock_guard lock(liveMutex);
  // A bus that was already replaced by a newer one leaves the newer one live.
  if (liveQueue == this) {
    liveQueue = nullptr;
    liveCore.reset();
  }
}

void EventQueue::Subscribe(IEventSubscriber* subscriber, const std::vector<GameEventType>& types) {
  if (!subscriber || core_->terminated.load()) return;
  core_->Subscribe(subscriber, types);
}

void EventQueue::Unsubscribe(IEventSubscriber* subscriber,
                             const std::vector<GameEventType>& types) {
  if (!subscriber) return;
  // The queue lock comes before the registry's lock; holding it means no record is being
  // delivered by another thread.
  std::lock_guard lock(core_->queueLock);
  core_->Unsubscribe(subscriber, types);
}

void EventQueue::Publish(GameEventPtr evt) {
  if (!evt) return;
  core_->Publish(std::move(evt));
}

void EventQueue::StartTask(IEventSubscriber* subscriber, const GameEventPtr& gameEvent) {
  try {
    subscriber->Listen(gameEvent);
  } catch (...) {
    engine::Log::Error(
        "Error on subscriber: " + ShortClassName(Demangle(typeid(*subscriber).name())) +
        ", evt: " + KindName(gameEvent->type));
  }
}

bool EventQueue::WaitUntilIdle(float maxSeconds) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<float>(maxSeconds);
  std::unique_lock lock(core_->idleMutex);
  while (core_->finished.load() < core_->accepted.load()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    core_->idleCv.wait_for(lock, std::chrono::milliseconds(1));
  }
  return true;
}

bool EventQueue::Terminated() const { return core_->terminated.load(); }

size_t EventQueue::PendingCount() const { return core_->length.load(); }

int EventQueue::RunningWorkers() { return runningWorkers.load(); }

// ---- Q --------------------------------------------------------------------------------------

void Q::Subscribe(IEventSubscriber* subscriber, const std::vector<GameEventType>& types) {
  auto core = LiveCore();
  if (!core || !subscriber || core->terminated.load()) return;
  core->Subscribe(subscriber, types);
}

void Q::Unsubscribe(IEventSubscriber* subscriber, const std::vector<GameEventType>& types) {
  auto core = LiveCore();
  if (!core || !subscriber) return;
  std::lock_guard lock(core->queueLock);
  core->Unsubscribe(subscriber, types);
}

void Q::UnsubscribeAfterPending(IEventSubscriber* subscriber) {
  if (!subscriber) return;
  if (auto core = LiveCore()) core->PublishLeave(subscriber);
}

void Q::Publish(GameEventPtr evt) {
  if (!evt) return;
  if (auto core = LiveCore()) core->Publish(std::move(evt));
}

}  // namespace com::quennerbolt::morvantis
