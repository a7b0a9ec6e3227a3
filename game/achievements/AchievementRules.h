#pragma once
// The eight achievement rules. A simple rule unlocks an achievement when a condition holds in a
// match; an incremental rule keeps a counter across matches (in the preference store) and moves
// the service's steps along; the master rule counts the weights of the completed achievements.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/events/EventQueue.h"
#include "game/match/MatchMode.h"
#include "game/match/Setting.h"

namespace com::quennerbolt::social {
class IAchievement;
class ISocialPlatform;
}  // namespace com::quennerbolt::social

namespace com::quennerbolt::morvantis {

class LocalAchievements;
class MatchEvent;
class CoinEvent;

class AchievementRule {
 public:
  explicit AchievementRule(LocalAchievements* rules);
  virtual ~AchievementRule() = default;
  virtual void Register();
  virtual void RemoveSelf();
  // Publishes an AchievementEvent for the completed achievement.
  virtual void Completed(std::shared_ptr<social::IAchievement> achievement);
  virtual void Process(const MatchEvent& matchEvent) = 0;
  virtual void ValidateRule() = 0;

 protected:
  social::ISocialPlatform& social() const;
  // Runs `action` on the main loop (Invoker), unless the owner is gone by then.
  void OnMainLoop(std::function<void()> action);
  LocalAchievements* rules;
};

class SimpleRule : public AchievementRule {
 public:
  using AchievementRule::AchievementRule;
  void ValidateRule() override;

 protected:
  void Unlock(const std::string& id);
  std::vector<std::string> items;
};

class IncrementalRule : public AchievementRule {
 public:
  using AchievementRule::AchievementRule;
  void ValidateRule() override;
  virtual void CacheCounter() = 0;
  int32_t Counter() const { return counter.load(); }

 protected:
  void Increment(int amount);
  // Reads the stored counter into `counter` on the main loop.
  void LoadCounter(IntSetting key);
  void StoreCounter(IntSetting key);
  std::atomic<int32_t> counter{0};
  std::atomic<bool> active{false};
  std::vector<std::pair<int32_t, std::string>> items;
};

class CoinRules : public SimpleRule, public IEventSubscriber {
 public:
  explicit CoinRules(LocalAchievements* rules);
  ~CoinRules() override;
  void Process(const MatchEvent& e) override;
  // Bus worker: hands coin records to the owner's processing, in order with the match records.
  void Listen(const GameEventPtr& data) override;
  void RemoveSelf() override;

 private:
  void OnCoin(const CoinEvent& e);
  std::atomic<int32_t> wall{0};
  std::atomic<int32_t> center{0};
  std::atomic<bool> isPlayer{false};
  std::atomic<MatchMode> mode{MatchMode::Match};
};

class GetSomeMileageRule : public IncrementalRule {
 public:
  explicit GetSomeMileageRule(LocalAchievements* rules);
  void Process(const MatchEvent& e) override;
  void CacheCounter() override;

 private:
  bool isCpu = false;
};

class MasterRule : public AchievementRule {
 public:
  explicit MasterRule(LocalAchievements* rules);
  void Process(const MatchEvent& e) override;
  void ValidateRule() override;

 private:
  int32_t count = 0;
  std::shared_ptr<social::IAchievement> achievement;
  std::vector<std::pair<int32_t, std::string>> dependencies;
};

class PlayerGoalsRule : public IncrementalRule {
 public:
  explicit PlayerGoalsRule(LocalAchievements* rules);
  void Process(const MatchEvent& e) override;
  void CacheCounter() override;

 private:
  int32_t playerId = -1;
};

class SinglePlayerEventsRule : public SimpleRule {
 public:
  explicit SinglePlayerEventsRule(LocalAchievements* rules);
  void Process(const MatchEvent& e) override;

 private:
  void OnEnded(const MatchEvent& e);
  int32_t playerId = -1, startLoosing = -1, matchTime = -1;
  std::atomic<int32_t> victoriesInARow{-1};
};

class SinglePlayerShootoutRule : public SimpleRule {
 public:
  explicit SinglePlayerShootoutRule(LocalAchievements* rules);
  void Process(const MatchEvent& e) override;

 private:
  int32_t playerId = -1, cpuLevel = -1;
  bool tieBreaker = false;
};

class SinglePlayerVictoryRule : public IncrementalRule {
 public:
  explicit SinglePlayerVictoryRule(LocalAchievements* rules);
  void Process(const MatchEvent& e) override;
  void CacheCounter() override;

 private:
  int32_t playerId = -1;
};

class TwoPlayerRules : public SimpleRule {
 public:
  explicit TwoPlayerRules(LocalAchievements* rules);
  void Process(const MatchEvent& e) override;

 private:
  int32_t playerId = -1, shootout = -1;
};

}  // namespace com::quennerbolt::morvantis
