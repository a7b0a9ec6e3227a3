#pragma once
// One interface over the phone's game service: the platform (`ISocialPlatform`), its connection
// `State`, its achievement handles (`IAchievement`) and leaderboard handles (`ILeaderboard`). Every
// operation returns at once; the work happens later on the main loop or a background task, and its
// outcome shows in a state change, a completed task or the handles' own fields.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tasks/Tasks.h"

namespace com::quennerbolt::social {

// The platform's connection state.
enum class State : int32_t {
  NotInitialized = 0,
  Initialized = 1,
  Offline = 2,
  Authenticated = 3,
  Online = 4,
  Canceled = 5,
  Failed = 6,
  NotSupported = 7,
};
std::string_view ToString(State state);

// The local user of the service.
class IUser {
 public:
  virtual ~IUser() = default;
  virtual std::string id() const = 0;
  virtual std::string userName() const = 0;
  virtual bool authenticated() const = 0;
};

class IAchievement {
 public:
  virtual ~IAchievement() = default;
  // Members common to every service's achievements and their descriptions.
  virtual std::string id() const = 0;
  virtual void SetId(std::string id) = 0;
  virtual double percentCompleted() const = 0;
  virtual void SetPercentCompleted(double value) = 0;
  virtual bool completed() const = 0;
  virtual bool hidden() const = 0;
  virtual int64_t lastReportedDate() const = 0;  // milliseconds since 1970 (UTC)
  virtual void ReportProgress(std::function<void(bool)> callback) = 0;
  virtual std::string title() const = 0;
  virtual std::string image() const = 0;
  virtual std::string achievedDescription() const = 0;
  virtual std::string unachievedDescription() const = 0;
  virtual int32_t points() const = 0;

  // Position of this handle in the order the adapter made handles, from 1.
  virtual int32_t number() const = 0;
  virtual bool incremental() const = 0;
  virtual int32_t current() const = 0;
  virtual int32_t total() const = 0;
  virtual bool cached() const = 0;
  // Progress is kept that has not been sent yet.
  virtual bool updated() const = 0;
  virtual void Unlock() = 0;
  virtual void Increment(int amount) = 0;
  virtual void Flush() = 0;
};

enum class UserScope { Global, FriendsOnly };
enum class TimeScope { Today, Week, AllTime };
struct Range {
  int from = 0;
  int count = 0;
};

struct Score {
  std::string leaderboardID;
  int64_t value = 0;
  int64_t date = 0;
  std::string formattedValue;
  std::string userID;
  std::string userName;
  int rank = 0;
};

// A background task with a result, read once the task has completed.
template <typename T>
struct TaskOf {
  engine::Task task;
  std::shared_ptr<T> result = std::make_shared<T>();
  T Result() const {
    task.Wait();
    return *result;
  }
};

class ILeaderboard {
 public:
  virtual ~ILeaderboard() = default;
  // Members common to every service's leaderboards.
  virtual std::vector<std::string> userFilter() const = 0;
  virtual void SetUserFilter(std::vector<std::string> userIds) = 0;
  virtual void LoadScores(std::function<void(bool)> callback) = 0;
  virtual bool loading() const = 0;
  virtual std::string id() const = 0;
  virtual void SetId(std::string id) = 0;
  virtual UserScope userScope() const = 0;
  virtual Range range() const = 0;
  virtual void SetRange(Range range) = 0;
  virtual TimeScope timeScope() const = 0;
  virtual void SetTimeScope(TimeScope scope) = 0;
  virtual std::optional<Score> localUserScore() const = 0;
  virtual int maxRange() const = 0;
  virtual std::vector<Score> scores() const = 0;
  virtual std::string title() const = 0;

  // The scores of these users (all when empty), with the default range and time scope.
  virtual TaskOf<std::vector<Score>> LoadScores(std::vector<std::string> userIds) = 0;
  virtual TaskOf<std::vector<Score>> LoadScores(std::optional<Range> range,
                                                std::optional<TimeScope> timeScope,
                                                std::vector<std::string> userIds) = 0;
  // Completes when the service has answered the posting.
  virtual engine::Task ReportScore(int64_t score) = 0;
  // Completes when the local user's own score is in localUserScore().
  virtual engine::Task LoadCurrent() = 0;
};

// Achievement handles by identifier. Thread-safe; `At` fails (std::out_of_range) for an
// identifier the service did not return.
class AchievementDictionary {
 public:
  std::shared_ptr<IAchievement> At(const std::string& id) const;
  std::shared_ptr<IAchievement> Find(const std::string& id) const;
  // Stores the handle under its own identifier, replacing one stored there.
  void AddAchievement(std::shared_ptr<IAchievement> achievement);
  std::vector<std::shared_ptr<IAchievement>> Values() const;
  size_t Count() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<IAchievement>> map_;
};

// Leaderboard handles by identifier. The dictionary is also its own lock (Lock()).
class LeaderboardDictionary {
 public:
  std::shared_ptr<ILeaderboard> At(const std::string& id) const;
  std::shared_ptr<ILeaderboard> Find(const std::string& id) const;
  void Set(const std::string& id, std::shared_ptr<ILeaderboard> board);
  std::vector<std::shared_ptr<ILeaderboard>> Values() const;  // in the order first stored
  size_t Count() const;
  void Clear();
  std::recursive_mutex& Lock() const { return mutex_; }

 private:
  mutable std::recursive_mutex mutex_;
  std::vector<std::pair<std::string, std::shared_ptr<ILeaderboard>>> items_;
};

class ISocialPlatform {
 public:
  virtual ~ISocialPlatform() = default;
  // The local user (nullptr before a sign-in).
  virtual std::shared_ptr<IUser> User() const = 0;
  virtual social::State State() const = 0;
  virtual AchievementDictionary& Achievements() = 0;
  virtual LeaderboardDictionary& Leaderboards() = 0;
  virtual void Init() = 0;
  virtual void SignIn() = 0;
  virtual void LoadAchievements() = 0;
  // Completes once Leaderboards holds one handle per identifier, each with the user's score.
  virtual engine::Task LoadLeaderboards(std::vector<std::string> ids) = 0;
  virtual void Flush() = 0;
  virtual void ShowNativeAchievements() = 0;
  virtual void ShowNativeLeaderboard(const std::string& id) = 0;
  virtual void Dispose() = 0;
};

// The one platform of the running game.
class PlatformSelector {
 public:
  static std::shared_ptr<ISocialPlatform> Instance();
  // Stores the platform and publishes SessionEvent(PlatformInstantiated, NotInitialized), whatever
  // the value.
  static void SetInstance(std::shared_ptr<ISocialPlatform> platform);
  // A platform is set and Online.
  static bool Active();
  // Makes the adapter of this device's game service and stores it through SetInstance.
  static void CreateInstance();
};

}  // namespace com::quennerbolt::social
