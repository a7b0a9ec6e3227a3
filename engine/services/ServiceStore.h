#pragma once
// The game service's own store: each user's achievement progress and leaderboard scores, in an
// SQLite file of its own. Each write is committed before the call returns true, so a write that
// was acknowledged survives a crash of the program. A file that cannot be opened, read or checked
// is logged as an error, moved aside to "<file>.damaged-<n>" and replaced by an empty store.
// Thread-safe.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine::services {

enum class AchievementState : int { Hidden = 0, Revealed = 1, Unlocked = 2 };

struct StoredAchievement {
  AchievementState state = AchievementState::Hidden;
  int steps = 0;
  int64_t updated = 0;  // milliseconds since 1970 (UTC)
};

struct StoredScore {
  std::string user;  // user identifier
  std::string userName;
  int64_t value = 0;
  int rank = 0;  // 1 for the best; equal values share a rank
  int64_t updated = 0;
};

class ServiceStore {
 public:
  explicit ServiceStore(std::string path);
  ~ServiceStore();
  ServiceStore(const ServiceStore&) = delete;
  ServiceStore& operator=(const ServiceStore&) = delete;

  const std::string& path() const { return path_; }
  // Where a damaged file was moved (empty when none was).
  const std::string& movedAside() const { return movedAside_; }
  // False when not even an empty store could be made (nothing is then kept).
  bool ok() const { return db_ != nullptr; }

  // Records (or renames) a user who signed in. True once committed.
  bool RememberUser(const std::string& id, const std::string& name);
  // The stored progress of a user, by achievement identifier.
  std::map<std::string, StoredAchievement> Achievements(const std::string& user) const;
  bool SaveAchievement(const std::string& user, const std::string& id,
                       const StoredAchievement& value);
  // Keeps the higher of the stored and the given score. True once committed (also when the stored
  // score was higher and nothing changed).
  bool SubmitScore(const std::string& user, const std::string& board, int64_t value);
  // Every user's score on a board, best first, ranked.
  std::vector<StoredScore> Scores(const std::string& board) const;
  // Empties the whole store (every user).
  bool Reset();

  static int64_t NowMillis();

 private:
  bool Open();
  bool Exec(const char* sql) const;
  std::string path_;
  std::string movedAside_;
  struct Db;
  std::unique_ptr<Db> db_;
  mutable std::mutex mutex_;
};

}  // namespace engine::services
