// The adapter's achievement and leaderboard handles.
#include <fmt/format.h>

#include <chrono>
#include <semaphore>

#include "engine/core/Log.h"
#include "game/events/Invoker.h"
#include "game/social/AndroidPlatform.h"

namespace com::quennerbolt::social {

namespace m = com::quennerbolt::morvantis;
using engine::Log;
using engine::services::AchievementRecord;

namespace {

// Call and wait: runs `call` on the main loop through the Invoker and blocks this background
// thread until `call` has released the semaphore it is given (from the service's callback). False
// when no answer came within the adapter's timeout.
bool CallAndWait(const std::function<void(std::function<void()> release)>& call) {
  // Shared rather than local, because the service may answer after this wait has given up; the
  // queued action and the callback then still release a living semaphore.
  auto done = std::make_shared<std::binary_semaphore>(0);
  m::I::Add([call, done] { call([done] { done->release(); }); }, 0, true);
  // Waits in short slices, so that a main loop that has ended (no Invoker left) ends the wait too.
  auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::milliseconds(static_cast<int>(AndroidPlatform::AnswerTimeout * 1000));
  // Each pass waits at most 20 ms, so an answer wakes the thread at once, while a vanished Invoker
  // is noticed about 20 ms later instead of after the full timeout.
  while (std::chrono::steady_clock::now() < deadline) {
    if (done->try_acquire_for(std::chrono::milliseconds(20))) return true;
    if (!m::Invoker::Instance()) return false;
  }
  return false;
}

}  // namespace

// ---- Achievement ----

Achievement::Achievement(std::shared_ptr<ServiceClient> client, AchievementRecord record)
    : client_(std::move(client)),
      record_(std::move(record)),
      number_(++count_),
      total_(record_.totalSteps),
      current_(record_.currentSteps) {}

// The record's text is copied out under the lock because OnReport can replace the whole record
// while another thread reads it.
std::string Achievement::id() const {
  std::lock_guard lock(mutex_);
  return record_.id;
}
void Achievement::SetId(std::string id) {
  std::lock_guard lock(mutex_);
  record_.id = std::move(id);
}
double Achievement::percentCompleted() const {
  std::lock_guard lock(mutex_);
  return record_.percentComplete;
}
// The service's own verdict comes first; otherwise the steps counted here decide. With a total of
// 10, 7 sent and 3 pending, an incremental achievement already counts as completed although the
// service has not confirmed it.
bool Achievement::completed() const {
  std::lock_guard lock(mutex_);
  if (record_.completed) return true;
  return record_.incremental && current_.load() + increment_.load() >= total_;
}
bool Achievement::hidden() const {
  std::lock_guard lock(mutex_);
  return record_.hidden;
}
int64_t Achievement::lastReportedDate() const {
  std::lock_guard lock(mutex_);
  return record_.lastModified;
}
void Achievement::ReportProgress(std::function<void(bool)> callback) {
  if (callback) callback(false);
}
std::string Achievement::title() const {
  std::lock_guard lock(mutex_);
  return record_.title;
}
std::string Achievement::image() const {
  std::lock_guard lock(mutex_);
  return record_.icon;
}
std::string Achievement::achievedDescription() const {
  std::lock_guard lock(mutex_);
  return record_.description;
}
int32_t Achievement::points() const {
  std::lock_guard lock(mutex_);
  return record_.points;
}
bool Achievement::incremental() const {
  std::lock_guard lock(mutex_);
  return record_.incremental;
}

// New steps go to the pending counter first. With total 5, 3 sent and 1 pending, Increment(1)
// makes 5 and sends at once; Increment(1) from 3 sent and none pending makes 4, which is only
// marked for the next Flush.
void Achievement::Increment(int amount) {
  increment_ += amount;
  if (current_.load() + increment_.load() == total_)
    SendProgress();
  else
    updated_ = true;
}

void Achievement::Flush() {
  if (updated_.load() && incremental()) SendProgress();
}

void Achievement::SendProgress() {
  // Cleared before the action is queued, so steps added after this point can set the mark again
  // and are not forgotten.
  updated_ = false;
  // Flush checks this beforehand, but Increment comes here directly, so the check has to stand
  // here too.
  if (!incremental()) {
    Log::Info("Attempt to increment non incremental achievement");
    return;
  }
  auto self = shared_from_this();
  m::I::Add(
      [self] {
        // Takes the pending steps when the action runs, not when it was queued, so steps added in
        // between go along and no step is taken twice. With 4 sent and 3 pending, the counters
        // become 7 and 0, and current() stays 7.
        int steps = self->increment_.exchange(0);
        self->current_ += steps;
        self->client_->IncrementAchievement(
            self->id(), steps, [self, steps](bool ok, const AchievementRecord& record) {
              self->OnReport(ok, record, steps);
            });
      },
      0, true);
}

// Completion shows locally before the service answers: an incremental achievement gets its current
// count raised to the total here. The report carries 0 as its step count, so a failure has no
// steps to give back.
void Achievement::Unlock() {
  auto self = shared_from_this();
  if (incremental()) current_ = total_;
  // An incremental one is completed as a whole (100 percent), not by the steps still pending.
  m::I::Add(
      [self] {
        self->client_->ReportProgress(
            self->id(), 100.0,
            [self](bool ok, const AchievementRecord& record) { self->OnReport(ok, record, 0); });
      },
      0, true);
}

// Runs when the service has answered, for steps as well as for an unlock. Success replaces the
// stored record but leaves the step counters as they are.
void Achievement::OnReport(bool ok, const AchievementRecord& record, int stepsSent) {
  if (!ok) {
    Log::Error("Failed to report achievement");
    // Keep the steps for the next Flush.
    current_ -= stepsSent;
    // Moves the steps back from sent to pending: after a failed send of 3 with 7 counted, 4 and 3
    // remain, so the sum that callers see is still 7.
    increment_ += stepsSent;
    updated_ = true;
    return;
  }
  {
    std::lock_guard lock(mutex_);
    record_ = record;
  }
  Log::Info(fmt::format("GPG Achievement: {}, incremental({}), completed({}), current({}), ",
                        record.title, record.incremental, record.completed, record.currentSteps) +
            fmt::format("percent({}), total({}), points({})", record.percentComplete,
                        record.totalSteps, record.points));
}

// ---- Leaderboard ----

Leaderboard::Leaderboard(std::shared_ptr<ServiceClient> client, std::string id)
    : client_(std::move(client)), id_(std::move(id)) {
  // Gives the board a title before any scores are loaded. An identifier the catalogue does not
  // know leaves it empty until a successful load brings one.
  if (auto* def = client_->catalogue().FindLeaderboard(id_))
    title_ = client_->catalogue().Text(def->name, client_->language());
}

std::vector<std::string> Leaderboard::userFilter() const {
  std::lock_guard lock(mutex_);
  return filter_;
}
void Leaderboard::SetUserFilter(std::vector<std::string> userIds) {
  std::lock_guard lock(mutex_);
  filter_ = std::move(userIds);
}
bool Leaderboard::loading() const {
  std::lock_guard lock(mutex_);
  return loading_;
}
std::string Leaderboard::id() const {
  std::lock_guard lock(mutex_);
  return id_;
}
void Leaderboard::SetId(std::string id) {
  std::lock_guard lock(mutex_);
  id_ = std::move(id);
}
Range Leaderboard::range() const {
  std::lock_guard lock(mutex_);
  return range_;
}
void Leaderboard::SetRange(Range range) {
  std::lock_guard lock(mutex_);
  range_ = range;
}
TimeScope Leaderboard::timeScope() const {
  std::lock_guard lock(mutex_);
  return scope_;
}
void Leaderboard::SetTimeScope(TimeScope scope) {
  std::lock_guard lock(mutex_);
  scope_ = scope;
}
std::optional<Score> Leaderboard::localUserScore() const {
  std::lock_guard lock(mutex_);
  return local_;
}
int Leaderboard::maxRange() const {
  std::lock_guard lock(mutex_);
  return maxRange_;
}
// Hands out a copy, so the caller can walk the list while a later load refills it.
std::vector<Score> Leaderboard::scores() const {
  std::lock_guard lock(mutex_);
  return scores_;
}
std::string Leaderboard::title() const {
  std::lock_guard lock(mutex_);
  return title_;
}

// Copies filter, range, scope and identifier under one lock, so the query is consistent even if a
// setter runs meanwhile. The lock ends before the client is called because the callback takes the
// same non-recursive mutex.
void Leaderboard::LoadScores(std::function<void(bool)> callback) {
  engine::services::ScoreQuery query;
  std::string board;
  {
    std::lock_guard lock(mutex_);
    query.userIds = filter_;
    query.first = range_.from;
    query.count = range_.count;
    query.timeScope = scope_ == TimeScope::Today  ? engine::services::TimeScope::Today
                      : scope_ == TimeScope::Week ? engine::services::TimeScope::Week
                                                  : engine::services::TimeScope::AllTime;
    board = id_;
    loading_ = true;
  }
  auto self = shared_from_this();
  client_->LoadScores(board, query, [self, callback](engine::services::ScoresAnswer answer) {
    {
      std::lock_guard lock(self->mutex_);
      self->loading_ = false;
      // A refused load changes only the loading flag; title, scores and local score stay from the
      // last successful one.
      if (answer.success) {
        self->title_ = answer.title;
        self->maxRange_ = answer.maxRange;
        self->scores_.clear();
        for (auto& s : answer.scores)
          self->scores_.push_back(Score{s.leaderboardId, s.value, s.date, s.formattedValue,
                                        s.userId, s.userName, s.rank});
        // Emptied first, so an answer without a score for the local user does not leave the
        // earlier one standing.
        self->local_.reset();
        if (auto& l = answer.localUserScore)
          self->local_ = Score{l->leaderboardId, l->value,    l->date, l->formattedValue,
                               l->userId,        l->userName, l->rank};
      }
    }
    // Called after the lock has ended, since a callback may use the getters; the one from
    // LoadScoresNow reads title(), which locks again.
    if (callback) callback(answer.success);
  });
}

// Two trips to the main loop, in this order: the first narrows the filter to the local user, the
// second loads with it. Each may block for up to AnswerTimeout, so this must not run on the main
// loop itself, which has to execute both actions.
void Leaderboard::LoadCurrentNow() {
  std::lock_guard serial(loadOperations);
  auto self = shared_from_this();
  CallAndWait([self](std::function<void()> release) {
    self->SetUserFilter({self->client_->localUser().id});
    release();
  });
  CallAndWait([self](std::function<void()> release) {
    self->LoadScores([release](bool ok) {
      if (!ok) Log::Error("Failed to load scores");
      release();
    });
  });
}

engine::Task Leaderboard::LoadCurrent() {
  auto self = shared_from_this();
  return engine::Task::Run([self] { self->LoadCurrentNow(); });
}

// Background thread only, as it blocks until the main loop has answered. Holding loadOperations
// for the whole run keeps another load from changing filter, range or scope between the setters
// and the query.
std::vector<Score> Leaderboard::LoadScoresNow(std::optional<Range> range,
                                              std::optional<TimeScope> timeScope,
                                              std::vector<std::string> userIds) {
  std::lock_guard serial(loadOperations);
  try {
    SetUserFilter(std::move(userIds));
    // Without a given range the load starts at 0 and covers the largest range reported so far, but
    // at least 25: a maxRange() of 0 gives 25, one of 120 gives 120.
    SetRange(range.value_or(Range{0, std::max(maxRange(), 25)}));
    SetTimeScope(timeScope.value_or(TimeScope::AllTime));
    auto self = shared_from_this();
    m::I::Add(
        [self] {
          auto user = self->client_->localUser();
          if (!user.authenticated) return;
          self->LoadScores([self](bool ok) {
            if (!ok) Log::Error("Failed to load leaderboard: " + self->title());
            // Released on failure as well, so a refused load ends the wait early.
            self->loadSemaphore.release();
          });
        },
        0, true);
    auto wait = std::chrono::duration<float>(LoadScoresTimeout);
    (void)loadSemaphore.try_acquire_for(
        std::chrono::duration_cast<std::chrono::milliseconds>(wait));
    // Returns what is stored now: after a failed answer or a timeout, that is the result of the
    // last successful load.
    return scores();
  } catch (const std::exception& e) {
    Log::Error(std::string("Failed to load leaderboard: ") + e.what());
    return {};
  }
}

TaskOf<std::vector<Score>> Leaderboard::LoadScores(std::vector<std::string> userIds) {
  return LoadScores(std::nullopt, std::nullopt, std::move(userIds));
}

TaskOf<std::vector<Score>> Leaderboard::LoadScores(std::optional<Range> range,
                                                   std::optional<TimeScope> timeScope,
                                                   std::vector<std::string> userIds) {
  TaskOf<std::vector<Score>> out;
  auto self = shared_from_this();
  // The task and the returned object share this one result. The task fills it before completing,
  // which is why Result() waits for the task before reading.
  auto result = out.result;
  out.task = engine::Task::Run([self, result, range, timeScope, userIds = std::move(userIds)] {
    *result = self->LoadScoresNow(range, timeScope, userIds);
  });
  return out;
}

// Posts for one board go out one after the other. They have their own mutex, so a post need not
// wait for a running score load.
engine::Task Leaderboard::ReportScore(int64_t score) {
  auto self = shared_from_this();
  return engine::Task::Run([self, score] {
    std::lock_guard serial(self->reportOperations);
    bool answered = CallAndWait([self, score](std::function<void()> release) {
      self->client_->ReportScore(self->id(), score, [release](bool ok) {
        if (!ok) Log::Error("Failed to post score");
        release();
      });
    });
    // Reached without an answer only; a refusal is logged in the callback, which still releases
    // the wait, so each failure is logged once.
    if (!answered) Log::Error("Failed to post score");
  });
}

}  // namespace com::quennerbolt::social
