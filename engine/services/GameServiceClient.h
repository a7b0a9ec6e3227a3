#pragma once
// A local game-service client with the calls, states and asynchronous answers of a phone's
// game-service library: activate, authenticate, load achievements, unlock, reveal, increment or
// set steps, load leaderboard scores, report a score, show the service's own screens.
//
// Must: be called on the main loop only; answer every call through its callback, later, on the
// main loop (Pump, once per frame, runs the answers queued since); acknowledge a write (a callback
// with success) only once it is committed to the store. Assumes: one client per process, made by
// Activate and held by whoever uses it.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/services/LocalAccount.h"
#include "engine/services/ServiceCatalogue.h"
#include "engine/services/ServiceStore.h"

namespace engine::services {

enum class SignInStatus { Success, Canceled, InternalError };
std::string_view ToString(SignInStatus status);

// One achievement of the signed-in user, as the service reports it.
struct AchievementRecord {
  std::string id;
  std::string title;
  std::string description;
  std::string icon;
  int points = 0;
  bool incremental = false;
  bool completed = false;
  bool hidden = false;
  int currentSteps = 0;
  int totalSteps = 0;
  double percentComplete = 0;
  int64_t lastModified = 0;  // milliseconds since 1970 (UTC); 0 = never
};

enum class TimeScope { Today, Week, AllTime };

struct ScoreRecord {
  std::string leaderboardId;
  std::string userId;
  std::string userName;
  int64_t value = 0;
  int rank = 0;
  int64_t date = 0;
  std::string formattedValue;
};

// Which scores a load asks for: some users (all when empty), ranks from `first` (0-based), at most
// `count` of them.
struct ScoreQuery {
  std::vector<std::string> userIds;
  int first = 0;
  int count = 25;
  TimeScope timeScope = TimeScope::AllTime;
};

struct ScoresAnswer {
  bool success = false;
  std::string title;
  std::vector<ScoreRecord> scores;
  std::optional<ScoreRecord> localUserScore;
  int maxRange = 0;
};

enum class ServiceScreen { Achievements, Leaderboards };

class GameServiceClient {
 public:
  struct Options {
    std::string storePath;  // the SQLite file
    ServiceCatalogue catalogue;
    std::string language = "en";  // of the texts the service returns and shows
  };
  // Opens the store and becomes the process's client. Throws std::runtime_error when the store
  // cannot be used at all (the service is then not supported).
  static std::shared_ptr<GameServiceClient> Activate(Options options);
  // The client activated last, or nullptr.
  static std::shared_ptr<GameServiceClient> Current();
  // Forgets the current client (callbacks still queued are dropped).
  static void Deactivate();

  explicit GameServiceClient(Options options);

  // The signed-in user (not authenticated before a successful Authenticate).
  LocalUser localUser() const;
  const ServiceCatalogue& catalogue() const { return catalogue_; }
  const std::string& language() const { return language_; }
  void SetLanguage(std::string language) { language_ = std::move(language); }
  ServiceStore& store() { return *store_; }

  void Authenticate(std::function<void(SignInStatus)> callback);
  void LoadAchievements(std::function<void(bool, std::vector<AchievementRecord>)> callback);
  // Adds steps to an incremental achievement (completing it at its total).
  void IncrementAchievement(const std::string& id, int steps,
                            std::function<void(bool, AchievementRecord)> callback);
  // Raises an incremental achievement's steps to at least `steps`.
  void SetStepsAtLeast(const std::string& id, int steps,
                       std::function<void(bool, AchievementRecord)> callback);
  // Percent of completion: 100 unlocks; for an incremental one it sets the steps to that share.
  void ReportProgress(const std::string& id, double percent,
                      std::function<void(bool, AchievementRecord)> callback);
  void UnlockAchievement(const std::string& id, std::function<void(bool)> callback);
  void RevealAchievement(const std::string& id, std::function<void(bool)> callback);
  void LoadScores(const std::string& leaderboardId, const ScoreQuery& query,
                  std::function<void(ScoresAnswer)> callback);
  // Keeps the better of the user's stored score and `value`.
  void ReportScore(const std::string& leaderboardId, int64_t value,
                   std::function<void(bool)> callback);
  // Asks for the service's own screens (drawn by the service overlay of the running scene).
  void ShowAchievements();
  void ShowLeaderboards(const std::string& leaderboardId = "");

  // Main loop, once per frame: runs the answers queued so far.
  void Pump();
  size_t PendingAnswers() const;

  // The whole list of the signed-in user, for the screens and tools.
  std::vector<AchievementRecord> Achievements() const;
  // An achievement was unlocked (main loop, as the answer is delivered): the overlay's toast.
  Event<const AchievementRecord&> OnUnlocked;
  // A screen was asked for: the overlay shows it. The text is a leaderboard identifier or empty.
  Event<ServiceScreen, const std::string&> OnShowScreen;

 private:
  void Answer(std::function<void()> answer);
  std::optional<AchievementRecord> Record(const std::string& id) const;
  // Applies a change to one achievement and stores it; false when it cannot be done.
  bool Change(const std::string& id,
              const std::function<bool(const AchievementDef&, StoredAchievement&)>& change,
              bool& unlockedNow);
  void AnswerAchievement(const std::string& id, bool ok, bool unlockedNow,
                         std::function<void(bool, AchievementRecord)> callback);

  ServiceCatalogue catalogue_;
  std::string language_;
  std::unique_ptr<ServiceStore> store_;
  LocalUser user_;
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> answers_;
};

// The service's texts are in the language of the system: "en", "es", "pt", ... from the locale.
std::string SystemLanguageCode();

}  // namespace engine::services
