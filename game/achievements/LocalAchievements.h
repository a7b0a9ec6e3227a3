#pragma once
// The achievement rules of one signed-in session: they receive the bus's match records one at a
// time on a background worker, are reconciled with the service when the platform comes online,
// and the platform is flushed after a match in which an incremental rule counted progress.
//
// Must: process records strictly one at a time, in delivery order, never holding the bus worker;
// ignore records while the platform is not online or before the first validation. Assumes: the
// rules' stored counters are read and written on the main loop only (Invoker actions).
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/tasks/Tasks.h"
#include "game/events/EventQueue.h"

namespace com::quennerbolt::social {
class ISocialPlatform;
}

namespace com::quennerbolt::morvantis {

class AchievementRule;

class LocalAchievements : public IEventSubscriber,
                          public std::enable_shared_from_this<LocalAchievements> {
 public:
  // Makes the eight rules and subscribes to match records: use Create, which also subscribes.
  static std::shared_ptr<LocalAchievements> Create(std::shared_ptr<social::ISocialPlatform> p);
  ~LocalAchievements() override;

  std::shared_ptr<social::ISocialPlatform> SocialPlatform;

  // Used by a rule's Register (under the rules lock).
  void Add(AchievementRule* rule);
  // Used by a rule's RemoveSelf: the removal happens later, on the main loop.
  void Remove(AchievementRule* rule);
  void Listen(const GameEventPtr& data) override;
  void Feed(std::shared_ptr<const MatchEvent> matchEvent);
  // Runs `work` in the serial processing, under the rules lock, after everything queued before
  // (dropped, as records are, while the platform is not online or before the first validation).
  void Enqueue(std::function<void()> work);
  engine::Task ValidateRules();
  // Leaves the bus at once (a newer session replaces this one).
  void Dispose();

  // A rule's completed achievement: published on the bus once the rules lock is let go (the bus
  // holds its own lock while it delivers, and a delivery may make and register rules).
  void Announce(GameEventPtr event);

  // Some rule passed progress to a handle since the last flush.
  void SetFlush() { flush = true; }
  bool initialized() const { return initialized_.load(); }
  size_t RuleCount() const;
  // Records waiting for or in processing (tests and tools).
  bool Idle() const;

 private:
  explicit LocalAchievements(std::shared_ptr<social::ISocialPlatform> platform);
  void Drain();
  void ProcessOne(const std::shared_ptr<const MatchEvent>& e);
  void Push(std::function<void()> work);
  // Runs `work` under the rules lock, then publishes what the rules announced meanwhile.
  template <class Work>
  void UnderRulesLock(Work&& work);

  std::atomic<bool> flush{false};
  std::atomic<bool> initialized_{false};
  std::atomic<bool> disposed_{false};
  mutable std::recursive_mutex rulesLock_;  // the list and every rule's processing
  std::vector<AchievementRule*> rules;
  std::vector<std::unique_ptr<AchievementRule>> owned_;
  int passes_ = 0;                       // nested UnderRulesLock calls (under rulesLock_)
  std::vector<GameEventPtr> announced_;  // to publish when the outermost pass ends
  mutable std::mutex queueMutex_;
  std::deque<std::function<void()>> queue_;
  bool running_ = false;
};

}  // namespace com::quennerbolt::morvantis
