#pragma once
// The game-service adapter: ISocialPlatform over the game-service client library. The library
// must be called on the main loop and answers through callbacks there; the adapter's callers run
// on the bus worker and on background tasks. So every call is either fire and forget (an Invoker
// action, outcome by a later state change or log line) or call and wait (a background task adds
// the call to the Invoker and blocks on a semaphore that the callback releases). On this computer
// the library is the engine's local game-service client; on a phone only the client changes.
#include <atomic>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <vector>

#include "engine/services/GameServiceClient.h"
#include "game/social/ISocialPlatform.h"

namespace com::quennerbolt::social {

using ServiceClient = engine::services::GameServiceClient;

class User : public IUser {
 public:
  explicit User(std::shared_ptr<ServiceClient> client) : client_(std::move(client)) {}
  std::string id() const override { return client_->localUser().id; }
  std::string userName() const override { return client_->localUser().name; }
  bool authenticated() const override { return client_->localUser().authenticated; }

 private:
  std::shared_ptr<ServiceClient> client_;
};

class Achievement : public IAchievement, public std::enable_shared_from_this<Achievement> {
 public:
  Achievement(std::shared_ptr<ServiceClient> client, engine::services::AchievementRecord record);

  std::string id() const override;
  void SetId(std::string id) override;
  double percentCompleted() const override;
  void SetPercentCompleted(double) override {}  // not kept
  // The service's record says so, or the steps counted here (sent or pending) reach the total.
  bool completed() const override;
  bool hidden() const override;
  int64_t lastReportedDate() const override;
  // Not supported by this adapter: answers false at once.
  void ReportProgress(std::function<void(bool)> callback) override;
  std::string title() const override;
  std::string image() const override;
  std::string achievedDescription() const override;
  std::string unachievedDescription() const override { return achievedDescription(); }
  int32_t points() const override;

  int32_t number() const override { return number_; }
  bool incremental() const override;
  // The steps counted here: those sent and those kept for the next Flush (so that a rule asking
  // twice before a flush does not send the same steps twice).
  int32_t current() const override { return current_.load() + increment_.load(); }
  int32_t total() const override { return total_; }
  bool cached() const override { return cached_; }
  bool updated() const override { return updated_.load(); }
  void Unlock() override;
  void Increment(int amount) override;
  void Flush() override;

  // Handles made so far in this run.
  static int32_t Count() { return count_.load(); }

 private:
  void SendProgress();
  void OnReport(bool ok, const engine::services::AchievementRecord& record, int stepsSent);

  static inline std::atomic<int32_t> count_{0};
  std::shared_ptr<ServiceClient> client_;
  mutable std::mutex mutex_;  // guards record_
  engine::services::AchievementRecord record_;
  int32_t number_;
  bool cached_ = true;
  std::atomic<bool> updated_{false};
  int32_t total_;
  std::atomic<int32_t> current_;
  std::atomic<int32_t> increment_{0};
};

class Leaderboard : public ILeaderboard, public std::enable_shared_from_this<Leaderboard> {
 public:
  // Made by the service's platform object (the client), for one leaderboard identifier.
  Leaderboard(std::shared_ptr<ServiceClient> client, std::string id);

  std::vector<std::string> userFilter() const override;
  void SetUserFilter(std::vector<std::string> userIds) override;
  // Main loop: asks the service for the scores of the current filter, range and scope.
  void LoadScores(std::function<void(bool)> callback) override;
  bool loading() const override;
  std::string id() const override;
  void SetId(std::string id) override;
  UserScope userScope() const override { return UserScope::Global; }
  Range range() const override;
  void SetRange(Range range) override;
  TimeScope timeScope() const override;
  void SetTimeScope(TimeScope scope) override;
  std::optional<Score> localUserScore() const override;
  int maxRange() const override;
  std::vector<Score> scores() const override;
  std::string title() const override;

  TaskOf<std::vector<Score>> LoadScores(std::vector<std::string> userIds) override;
  TaskOf<std::vector<Score>> LoadScores(std::optional<Range> range,
                                        std::optional<TimeScope> timeScope,
                                        std::vector<std::string> userIds) override;
  engine::Task ReportScore(int64_t score) override;
  engine::Task LoadCurrent() override;
  // The body of LoadCurrent on the calling background thread (LoadLeaderboards runs it in turn
  // for every handle, so no task waits for another task).
  void LoadCurrentNow();
  // How long LoadScores waits for the service (100 s; tests shorten it).
  static inline float LoadScoresTimeout = 100.0f;

 private:
  std::vector<Score> LoadScoresNow(std::optional<Range> range, std::optional<TimeScope> timeScope,
                                   std::vector<std::string> userIds);
  std::shared_ptr<ServiceClient> client_;
  std::counting_semaphore<4> loadSemaphore{0};
  std::mutex loadOperations;
  std::mutex reportOperations;
  // The service's leaderboard object.
  mutable std::mutex mutex_;
  std::string id_;
  std::string title_;
  std::vector<std::string> filter_;
  Range range_{0, 25};
  TimeScope scope_ = TimeScope::AllTime;
  bool loading_ = false;
  int maxRange_ = 0;
  std::vector<Score> scores_;
  std::optional<Score> local_;
};

class AndroidPlatform : public ISocialPlatform,
                        public std::enable_shared_from_this<AndroidPlatform> {
 public:
  AndroidPlatform() = default;

  std::shared_ptr<IUser> User() const override;
  social::State State() const override { return status.load(); }
  AchievementDictionary& Achievements() override { return achievements_; }
  LeaderboardDictionary& Leaderboards() override { return leaderboards_; }
  void Init() override;
  void SignIn() override;
  void LoadAchievements() override;
  engine::Task LoadLeaderboards(std::vector<std::string> ids) override;
  void Flush() override;
  void ShowNativeAchievements() override;
  void ShowNativeLeaderboard(const std::string& id) override;
  void Dispose() override {}

  // The service's platform object (nullptr before activation).
  std::shared_ptr<ServiceClient> Client() const;
  // The client library's configuration: the authored catalogue ("services/catalogue"), the store
  // "services.sqlite" in the data folder and the system's language.
  static ServiceClient::Options ClientOptions();
  // How long a call-and-wait operation waits for the service's answer before it gives up (the
  // answer needs the main loop, which may have stopped).
  static inline float AnswerTimeout = 10.0f;

 private:
  void SetState(social::State value);
  void Activate();
  void SignInNow();
  void LoadAchievementsNow();

  mutable std::mutex mutex_;  // guards user_ and platform_
  std::shared_ptr<social::User> user_;
  std::shared_ptr<ServiceClient> platform_;
  std::atomic<social::State> status{social::State::NotInitialized};
  std::mutex loadLeaderboards;
  AchievementDictionary achievements_;
  LeaderboardDictionary leaderboards_;
};

}  // namespace com::quennerbolt::social
