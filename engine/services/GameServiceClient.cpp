/*
 * Runs achievements and leaderboards for the local player on a store, with names and rules taken
 * from a catalogue. Authenticate comes first, because the calls that load lists or change anything
 * check the flag it sets. Work on the store is done during the call, while its outcome waits in a
 * queue: callbacks and events run when Pump is called. Achievement changes share one path, Change
 * followed by AnswerAchievement. `mutex_` guards the user and the queue, and a separate lock
 * guards the current client.
 */
#include "engine/services/GameServiceClient.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "engine/core/Log.h"

namespace engine::services {

namespace {
std::mutex& CurrentMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<GameServiceClient>& CurrentClient() {
  static std::shared_ptr<GameServiceClient> client;
  return client;
}
}  // namespace

std::string_view ToString(SignInStatus status) {
  switch (status) {
    case SignInStatus::Success:
      return "Success";
    case SignInStatus::Canceled:
      return "Canceled";
    case SignInStatus::InternalError:
      return "InternalError";
  }
  return "InternalError";
}

// The first variable that is set and not empty decides, in the order listed. Two bytes are kept,
// so "de_DE.UTF-8" gives "de" and "POSIX" is seen as "PO".
std::string SystemLanguageCode() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) {
      std::string code(v, std::min<size_t>(2, std::strlen(v)));
      if (code == "C" || code == "PO") return "en";
      return code;
    }
  return "en";
}

std::shared_ptr<GameServiceClient> GameServiceClient::Activate(Options options) {
  auto client = std::make_shared<GameServiceClient>(std::move(options));
  // Thrown before the current client is replaced, so a failed activation leaves the former one in
  // place.
  if (!client->store_->ok()) throw std::runtime_error("the service store cannot be opened");
  std::lock_guard lock(CurrentMutex());
  CurrentClient() = client;
  return client;
}

// Null when no client is active. The caller's copy keeps the client alive even if Deactivate runs
// meanwhile.
std::shared_ptr<GameServiceClient> GameServiceClient::Current() {
  std::lock_guard lock(CurrentMutex());
  return CurrentClient();
}

void GameServiceClient::Deactivate() {
  std::lock_guard lock(CurrentMutex());
  CurrentClient().reset();
}

GameServiceClient::GameServiceClient(Options options)
    : catalogue_(std::move(options.catalogue)),
      language_(std::move(options.language)),
      store_(std::make_unique<ServiceStore>(options.storePath)) {}

LocalUser GameServiceClient::localUser() const {
  std::lock_guard lock(mutex_);
  return user_;
}

void GameServiceClient::Answer(std::function<void()> answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(answer));
}

void GameServiceClient::Pump() {
  std::deque<std::function<void()>> due;
  {
    std::lock_guard lock(mutex_);
    // Taking the whole queue at once lets the answers run without the lock, so they may call this
    // client again. Answers they add wait for the next Pump. The caller must keep the client alive
    // until Pump returns, as some answers use it.
    due.swap(answers_);
  }
  for (auto& answer : due) {
    try {
      answer();
    } catch (const std::exception& e) {
      // One failing callback is logged and the answers after it still run.
      Log::Error(std::string("Exception in game service callback: ") + e.what());
    }
  }
}

// Answers that a running Pump has already taken are not counted.
size_t GameServiceClient::PendingAnswers() const {
  std::lock_guard lock(mutex_);
  return answers_.size();
}

void GameServiceClient::Authenticate(std::function<void(SignInStatus)> callback) {
  LocalUser user = LocalAccount::Current();
  bool ok = store_->RememberUser(user.id, user.name);
  user.authenticated = ok;
  {
    std::lock_guard lock(mutex_);
    // Set during the call, not by Pump: requests made right after Authenticate already see the new
    // user. If the store refuses the user, the id and name are kept but `authenticated` is false.
    user_ = user;
  }
  Answer([callback = std::move(callback), ok] {
    if (callback) callback(ok ? SignInStatus::Success : SignInStatus::InternalError);
  });
}

// Joins the catalogue's definition with what the store holds for the user; nullopt means the
// catalogue has no such id. Sign-in is not checked here.
std::optional<AchievementRecord> GameServiceClient::Record(const std::string& id) const {
  const AchievementDef* def = catalogue_.FindAchievement(id);
  if (!def) return std::nullopt;
  auto stored = store_->Achievements(localUser().id);
  StoredAchievement s;
  // The starting state for an achievement the store has no entry for; a stored entry replaces it
  // whole.
  s.state = def->hidden ? AchievementState::Hidden : AchievementState::Revealed;
  if (auto it = stored.find(id); it != stored.end()) s = it->second;
  AchievementRecord r;
  r.id = def->id;
  r.title = catalogue_.Text(def->name, language_);
  r.description = catalogue_.Text(def->description, language_);
  r.icon = def->icon;
  r.points = def->points;
  r.incremental = def->incremental();
  r.completed = s.state == AchievementState::Unlocked;
  r.hidden = s.state == AchievementState::Hidden;
  r.totalSteps = def->incremental() ? def->steps : 1;
  r.currentSteps = def->incremental() ? s.steps : (r.completed ? 1 : 0);
  // 3 of 8 steps give 37.5. An achievement without steps counts as 0 or 1 of 1, so it shows 0 or
  // 100.
  r.percentComplete = r.totalSteps > 0 ? 100.0 * r.currentSteps / r.totalSteps : 0;
  r.lastModified = s.updated;
  return r;
}

std::vector<AchievementRecord> GameServiceClient::Achievements() const {
  std::vector<AchievementRecord> out;
  for (auto& def : catalogue_.achievements)
    if (auto r = Record(def.id)) out.push_back(*r);
  return out;
}

// The list is a snapshot taken now, so changes made before the next Pump do not show in it.
// Without sign-in the callback gets false and an empty list.
void GameServiceClient::LoadAchievements(
    std::function<void(bool, std::vector<AchievementRecord>)> callback) {
  bool ok = localUser().authenticated;
  std::vector<AchievementRecord> list;
  if (ok) list = Achievements();
  Answer([callback = std::move(callback), ok, list = std::move(list)]() mutable {
    if (callback) callback(ok, std::move(list));
  });
}

// Loads the stored state, lets `change` edit a copy, applies the step rules and saves. False means
// no sign-in, an unknown id, a refusal by `change` or a failed save; after a refusal nothing is
// written. `unlockedNow` is reset first, so early returns leave it false.
bool GameServiceClient::Change(
    const std::string& id,
    const std::function<bool(const AchievementDef&, StoredAchievement&)>& change,
    bool& unlockedNow) {
  unlockedNow = false;
  LocalUser user = localUser();
  const AchievementDef* def = catalogue_.FindAchievement(id);
  if (!user.authenticated || !def) return false;
  auto stored = store_->Achievements(user.id);
  StoredAchievement s;
  s.state = def->hidden ? AchievementState::Hidden : AchievementState::Revealed;
  if (auto it = stored.find(id); it != stored.end()) s = it->second;
  StoredAchievement before = s;
  if (!change(*def, s)) return false;
  if (def->incremental()) {
    // With 10 steps and 8 stored, adding 5 gives 13, cut to 10, which unlocks. Adding 5 again
    // gives 15, cut to 10 once more, so nothing differs from before and the save is skipped. The
    // clamp must precede that comparison.
    s.steps = std::clamp(s.steps, 0, def->steps);
    if (s.steps >= def->steps) s.state = AchievementState::Unlocked;
  }
  unlockedNow = before.state != AchievementState::Unlocked && s.state == AchievementState::Unlocked;
  if (s.state == before.state && s.steps == before.steps) return true;  // nothing changes
  // Reached only for a real change, so repeated reports do not move the time shown as
  // `lastModified`.
  s.updated = ServiceStore::NowMillis();
  return store_->SaveAchievement(user.id, id, s);
}

void GameServiceClient::AnswerAchievement(const std::string& id, bool ok, bool unlockedNow,
                                          std::function<void(bool, AchievementRecord)> callback) {
  // Read after Change, so the record shows the new state. An unknown id gives a blank record, not
  // a missing answer.
  AchievementRecord record = Record(id).value_or(AchievementRecord{});
  Answer([this, callback = std::move(callback), ok, unlockedNow, record] {
    // Listeners hear of the unlock before the caller's own callback runs.
    if (unlockedNow) OnUnlocked.Invoke(record);
    if (callback) callback(ok, record);
  });
}

void GameServiceClient::IncrementAchievement(
    const std::string& id, int steps, std::function<void(bool, AchievementRecord)> callback) {
  bool unlockedNow = false;
  // A negative count is refused before the store is touched. Zero is accepted and changes nothing.
  bool ok = steps >= 0 && Change(
                              id,
                              [steps](const AchievementDef& def, StoredAchievement& s) {
                                if (!def.incremental()) return false;
                                s.steps += steps;
                                return true;
                              },
                              unlockedNow);
  AnswerAchievement(id, ok, unlockedNow, std::move(callback));
}

void GameServiceClient::SetStepsAtLeast(const std::string& id, int steps,
                                        std::function<void(bool, AchievementRecord)> callback) {
  bool unlockedNow = false;
  bool ok = Change(
      id,
      [steps](const AchievementDef& def, StoredAchievement& s) {
        if (!def.incremental()) return false;
        // Progress only rises here: with 7 stored, a report of 5 leaves 7, so late or repeated
        // reports do no harm.
        s.steps = std::max(s.steps, steps);
        return true;
      },
      unlockedNow);
  AnswerAchievement(id, ok, unlockedNow, std::move(callback));
}

void GameServiceClient::ReportProgress(const std::string& id, double percent,
                                       std::function<void(bool, AchievementRecord)> callback) {
  bool unlockedNow = false;
  // Tested first because NaN or infinity has no meaningful conversion to a step count.
  bool ok = std::isfinite(percent) &&
            Change(
                id,
                [percent](const AchievementDef& def, StoredAchievement& s) {
                  if (def.incremental()) {
                    // Part steps round up: 25 percent of 10 is 2.5 and becomes 3. The small
                    // subtraction keeps a product that lands a hair above a whole number from
                    // gaining an extra step.
                    int steps = static_cast<int>(std::ceil(def.steps * percent / 100.0 - 1e-9));
                    s.steps = std::max(s.steps, steps);
                  } else if (percent >= 100.0) {
                    // Without steps there is no partial progress to store; a lower percentage can
                    // only reveal.
                    s.state = AchievementState::Unlocked;
                  } else if (s.state == AchievementState::Hidden) {
                    s.state = AchievementState::Revealed;  // progress shows a hidden one
                  }
                  return true;
                },
                unlockedNow);
  AnswerAchievement(id, ok, unlockedNow, std::move(callback));
}

// For an achievement with steps, 100 percent asks for all of them and Change then unlocks it. One
// already unlocked still answers true.
void GameServiceClient::UnlockAchievement(const std::string& id,
                                          std::function<void(bool)> callback) {
  ReportProgress(id, 100.0, [callback = std::move(callback)](bool ok, const AchievementRecord&) {
    if (callback) callback(ok);
  });
}

void GameServiceClient::RevealAchievement(const std::string& id,
                                          std::function<void(bool)> callback) {
  bool unlockedNow = false;
  bool ok = Change(
      id,
      [](const AchievementDef&, StoredAchievement& s) {
        // A revealed or unlocked achievement is left alone and the call still succeeds, so
        // revealing twice is harmless.
        if (s.state == AchievementState::Hidden) s.state = AchievementState::Revealed;
        return true;
      },
      unlockedNow);
  AnswerAchievement(id, ok, false, [callback = std::move(callback)](bool ok, AchievementRecord) {
    if (callback) callback(ok);
  });
}

// `success` is set only for a signed-in user and a known leaderboard; otherwise the callback gets
// the answer without scores.
void GameServiceClient::LoadScores(const std::string& leaderboardId, const ScoreQuery& query,
                                   std::function<void(ScoresAnswer)> callback) {
  ScoresAnswer answer;
  LocalUser user = localUser();
  const LeaderboardDef* def = catalogue_.FindLeaderboard(leaderboardId);
  if (user.authenticated && def) {
    answer.success = true;
    answer.title = catalogue_.Text(def->name, language_);
    auto all = store_->Scores(leaderboardId);
    // Counts the whole board, before the user filter and the page are applied.
    answer.maxRange = static_cast<int>(all.size());
    std::vector<ScoreRecord> picked;
    for (auto& s : all) {
      ScoreRecord r{leaderboardId,          s.user, s.userName, s.value, s.rank, s.updated,
                    std::to_string(s.value)};
      // Copied before `r` is moved away below, and before the filter, so the player's own score
      // arrives even when it is not among the wanted users.
      if (s.user == user.id) answer.localUserScore = r;
      bool wanted = query.userIds.empty() || std::find(query.userIds.begin(), query.userIds.end(),
                                                       s.user) != query.userIds.end();
      if (wanted) picked.push_back(std::move(r));
    }
    // The page is cut from the filtered list: with 4 picked, `first` 2 and `count` 3 return
    // entries 2 and 3. Negative values count as 0, and ranks stay those of the full board.
    int first = std::max(0, query.first);
    int count = std::max(0, query.count);
    for (int i = first; i < static_cast<int>(picked.size()) && i < first + count; ++i)
      answer.scores.push_back(picked[static_cast<size_t>(i)]);
  }
  Answer([callback = std::move(callback), answer = std::move(answer)]() mutable {
    if (callback) callback(std::move(answer));
  });
}

void GameServiceClient::ReportScore(const std::string& leaderboardId, int64_t value,
                                    std::function<void(bool)> callback) {
  LocalUser user = localUser();
  // The store is asked only once sign-in and leaderboard have passed.
  bool ok = user.authenticated && catalogue_.FindLeaderboard(leaderboardId) &&
            store_->SubmitScore(user.id, leaderboardId, value);
  Answer([callback = std::move(callback), ok] {
    if (callback) callback(ok);
  });
}

// Only raises an event at the next Pump; drawing the screen is up to its listeners. Sign-in is not
// required.
void GameServiceClient::ShowAchievements() {
  Answer([this] { OnShowScreen.Invoke(ServiceScreen::Achievements, std::string()); });
}

// The id is copied into the queued answer and passed on without a catalogue check.
void GameServiceClient::ShowLeaderboards(const std::string& leaderboardId) {
  Answer(
      [this, leaderboardId] { OnShowScreen.Invoke(ServiceScreen::Leaderboards, leaderboardId); });
}

}  // namespace engine::services
