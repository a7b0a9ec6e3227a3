/*
 * Runs the achievement rules over match records, one record at a time. Feed and Enqueue put
 * closures on a queue, and a single background task drains it, taking the rules lock for each.
 * ValidateRules opens the gate for records and runs in a task of its own, so the rules lock, not
 * the queue, keeps it apart from them. Events that rules announce during a pass are held until the
 * lock is released.
 */
#include "game/achievements/LocalAchievements.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/achievements/AchievementRules.h"
#include "game/events/GameEvent.h"
#include "game/events/Invoker.h"
#include "game/social/ISocialPlatform.h"

namespace com::quennerbolt::morvantis {

using engine::Log;

LocalAchievements::LocalAchievements(std::shared_ptr<social::ISocialPlatform> platform)
    : SocialPlatform(std::move(platform)) {}

std::shared_ptr<LocalAchievements> LocalAchievements::Create(
    std::shared_ptr<social::ISocialPlatform> platform) {
  // The constructor is private, which rules out make_shared; the shared_ptr must exist before
  // shared_from_this or weak_from_this is used.
  std::shared_ptr<LocalAchievements> self(new LocalAchievements(std::move(platform)));
  // Each rule registers itself in its constructor, in this order.
  auto* p = self.get();
  self->owned_.push_back(std::make_unique<CoinRules>(p));
  self->owned_.push_back(std::make_unique<GetSomeMileageRule>(p));
  self->owned_.push_back(std::make_unique<MasterRule>(p));
  self->owned_.push_back(std::make_unique<PlayerGoalsRule>(p));
  self->owned_.push_back(std::make_unique<SinglePlayerEventsRule>(p));
  self->owned_.push_back(std::make_unique<SinglePlayerShootoutRule>(p));
  self->owned_.push_back(std::make_unique<SinglePlayerVictoryRule>(p));
  self->owned_.push_back(std::make_unique<TwoPlayerRules>(p));
  // Subscribing comes last, so no record is delivered before the rules exist.
  Q::Subscribe(p, {GameEventType::MatchEvent});
  return self;
}

LocalAchievements::~LocalAchievements() { Q::Unsubscribe(this); }

void LocalAchievements::Dispose() {
  // Set first, so that a record still being delivered is dropped by Feed. Work that is already
  // queued still runs.
  disposed_ = true;
  Q::Unsubscribe(this);
  for (auto& rule : owned_)
    if (auto* coin = dynamic_cast<CoinRules*>(rule.get())) Q::Unsubscribe(coin);
}

template <class Work>
void LocalAchievements::UnderRulesLock(Work&& work) {
  std::vector<GameEventPtr> events;
  {
    std::lock_guard lock(rulesLock_);
    // The mutex is recursive, so a pass may start inside another. The count then goes 1, 2, 1, 0,
    // and only the step to 0 takes the events out for publishing.
    ++passes_;
    // An exception leaving work would skip the decrement, and later announcements would be held
    // back for good.
    work();  // catches what the rules throw
    if (--passes_ == 0) events.swap(announced_);
  }
  for (auto& e : events) Q::Publish(std::move(e));
}

void LocalAchievements::Announce(GameEventPtr event) {
  {
    std::lock_guard lock(rulesLock_);
    // Only the thread inside a pass can see a count above 0 here; another thread waits for the
    // lock and then publishes directly.
    if (passes_ > 0) {
      announced_.push_back(std::move(event));
      return;
    }
  }
  Q::Publish(std::move(event));
}

void LocalAchievements::Add(AchievementRule* rule) {
  std::lock_guard lock(rulesLock_);
  rules.push_back(rule);
}

void LocalAchievements::Remove(AchievementRule* rule) {
  // A weak pointer, so a pending removal neither keeps the session alive nor touches a destroyed
  // one.
  std::weak_ptr<LocalAchievements> weak = weak_from_this();
  I::Add(
      [weak, rule] {
        auto self = weak.lock();
        if (!self) return;
        bool empty;
        {
          std::lock_guard lock(self->rulesLock_);
          auto& list = self->rules;
          // Only the list entry goes; owned_ keeps the rule itself, so a pass working on a copy of
          // the list still has valid pointers.
          list.erase(std::remove(list.begin(), list.end(), rule), list.end());
          empty = list.empty();
        }
        if (empty) Q::Unsubscribe(self.get(), {GameEventType::MatchEvent});
      },
      0, true);
}

size_t LocalAchievements::RuleCount() const {
  std::lock_guard lock(rulesLock_);
  return rules.size();
}

bool LocalAchievements::Idle() const {
  std::lock_guard lock(queueMutex_);
  return queue_.empty() && !running_;
}

void LocalAchievements::Listen(const GameEventPtr& data) {
  if (auto e = std::dynamic_pointer_cast<const MatchEvent>(data)) Feed(std::move(e));
}

void LocalAchievements::Feed(std::shared_ptr<const MatchEvent> matchEvent) {
  if (disposed_ || !social::PlatformSelector::Active() || !initialized_) return;
  auto e = std::move(matchEvent);
  Push([this, e] { ProcessOne(e); });
}

void LocalAchievements::Enqueue(std::function<void()> work) {
  if (disposed_ || !social::PlatformSelector::Active() || !initialized_) return;
  Push([this, work = std::move(work)] {
    UnderRulesLock([&] {
      try {
        work();
      } catch (const std::exception&) {
        Log::Error("Failed to process achievement rules");
      }
    });
  });
}

void LocalAchievements::Push(std::function<void()> work) {
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(work));
    if (running_) return;
    // Set under the same lock as the push, so two callers cannot both start a drain task.
    running_ = true;
  }
  // One background task drains the queue, so records run one at a time and in order.
  auto self = shared_from_this();
  // Holding self keeps the session alive until the queue is empty, which keeps the raw this in the
  // queued closures valid.
  engine::Task::Run([self] { self->Drain(); });
}

void LocalAchievements::Drain() {
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(queueMutex_);
      if (queue_.empty()) {
        // Cleared under the lock that found the queue empty: a concurrent Push is either seen by
        // this loop or starts a new task.
        running_ = false;
        return;
      }
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    work();
  }
}

void LocalAchievements::ProcessOne(const std::shared_ptr<const MatchEvent>& e) {
  UnderRulesLock([&] {
    try {
      // Loops over a copy because a rule may change the list while it runs. If one throws, the
      // rules after it do not get this record.
      for (auto* rule : std::vector<AchievementRule*>(rules)) rule->Process(*e);
    } catch (const std::exception&) {
      Log::Error("Failed to process achievement rules");
    }
  });
  // The exchange reads and clears the flag in one step, and only at a match's end, so progress
  // from many records costs one flush.
  if (e->EventType() == MatchEventType::MatchEnded && flush.exchange(false)) {
    Log::Info("Flush Achievements");
    SocialPlatform->Flush();
  }
}

engine::Task LocalAchievements::ValidateRules() {
  auto self = shared_from_this();
  return engine::Task::Run([self] {
    // Records are accepted from here on; the rules lock keeps them from running in the middle of
    // the validation pass.
    self->initialized_ = true;
    if (!social::PlatformSelector::Active()) return;
    bool validated = true;
    self->UnderRulesLock([&] {
      try {
        for (auto* rule : std::vector<AchievementRule*>(self->rules)) rule->ValidateRule();
      } catch (const std::exception&) {
        validated = false;  // ends silently; the next Online report validates again
      }
    });
    if (!validated) return;
    if (self->flush.exchange(false)) self->SocialPlatform->Flush();
  });
}

}  // namespace com::quennerbolt::morvantis
