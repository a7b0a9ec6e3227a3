/*
 * Keeps one match's score from bus records and turns it into cumulative totals that are reported
 * to the leaderboards. A MatchStarted record resets the score and fixes the player, mode and
 * level; later points records add to it, and Post adds the result to the totals that LoadPlayer
 * fetched. Post reports nothing until a load has succeeded, so new totals build on the service's
 * values. The match values are separate atomics, while boards and totals are replaced together
 * under the mutex in boards_.
 */
#include "game/achievements/LeaderboardManager.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "game/achievements/LeaderboardId.h"
#include "game/events/GameEvent.h"
#include "game/match/BaseMatchController.h"
#include "game/match/Player.h"
#include "game/social/ISocialPlatform.h"

namespace com::quennerbolt::morvantis {

namespace {
std::atomic<LeaderboardManager*> instance{nullptr};
}

LeaderboardManager* LeaderboardManager::Instance() { return instance.load(); }

void LeaderboardManager::Awake() {
  instance.store(this);
  Q::Subscribe(this, {GameEventType::MatchEvent, GameEventType::PointsEvent});
}

void LeaderboardManager::OnDestroy() {
  Q::Unsubscribe(this);
  LeaderboardManager* self = this;
  // Clears the pointer only if it still names this manager, so a newer one that has already taken
  // its place stays registered.
  instance.compare_exchange_strong(self, nullptr);
}

void LeaderboardManager::Listen(const GameEventPtr& data) {
  if (!data) return;
  if (auto* points = dynamic_cast<const PointsEvent*>(data.get())) {
    if (points->Player() && points->Player()->id == playerId.load())
      currentScore_ += points->Points().points * points->Points().count;
  } else if (auto* match = dynamic_cast<const MatchEvent*>(data.get())) {
    if (match->EventType() != MatchEventType::MatchStarted || !social::PlatformSelector::Active())
      return;
    currentScore_ = 0;
    playerId = match->PlayerId;
    playerMode = match->PlayerMode;
    cpuLevel = match->CpuLevel;
  }
}

engine::Task LeaderboardManager::LoadPlayer() {
  // The task captures the shared struct instead of this, so it can finish after the component is
  // destroyed.
  auto loaded = boards_;
  return engine::Task::Run([loaded] {
    std::shared_ptr<social::ISocialPlatform> p;
    {
      std::lock_guard lock(loaded->mutex);
      if (!loaded->platform) loaded->platform = social::PlatformSelector::Instance();
      // The copy lets the lock go before the wait below; Post and the read-outs are not held up by
      // the service.
      p = loaded->platform;
    }
    if (!p) throw std::runtime_error("no platform");
    p->LoadLeaderboards({LeaderboardId::SinglePlayerScore, LeaderboardId::SinglePlayerVictories,
                         LeaderboardId::Head2HeadScore, LeaderboardId::Head2HeadVictories})
        .Wait();
    auto& boards = p->Leaderboards();
    for (auto& board : boards.Values()) {
      auto score = board->localUserScore();
      engine::Log::Info(
          fmt::format("LB[{}] ==> user score: {}", board->title(), score ? score->value : 0));
    }
    std::array<std::shared_ptr<social::ILeaderboard>, 2> single = {
        boards.At(LeaderboardId::SinglePlayerScore),
        boards.At(LeaderboardId::SinglePlayerVictories)};
    std::array<std::shared_ptr<social::ILeaderboard>, 2> two = {
        boards.At(LeaderboardId::Head2HeadScore), boards.At(LeaderboardId::Head2HeadVictories)};
    // The order is single-player points and victories, then head-to-head points and victories;
    // Post relies on it for its indices 0 to 3.
    auto totals = std::make_shared<std::array<int64_t, 4>>();
    std::array<std::shared_ptr<social::ILeaderboard>, 4> all = {single[0], single[1], two[0],
                                                                two[1]};
    for (size_t i = 0; i < 4; ++i) {
      auto score = all[i]->localUserScore();
      (*totals)[i] = score ? score->value : 0;
    }
    // Everything is stored in one step after all the reads, so a load that throws earlier leaves
    // the previous boards and totals in place.
    std::lock_guard lock(loaded->mutex);
    loaded->singlePlayerBoards = single;
    loaded->twoPlayerBoards = two;
    loaded->userScore = totals;
  });
}

bool LeaderboardManager::Loaded() const {
  std::lock_guard lock(boards_->mutex);
  return boards_->userScore != nullptr;
}

std::array<int64_t, 4> LeaderboardManager::userScore() const {
  std::lock_guard lock(boards_->mutex);
  return boards_->userScore ? *boards_->userScore : std::array<int64_t, 4>{};
}

std::vector<engine::Task> LeaderboardManager::Post() {
  std::vector<engine::Task> posts;
  int id = playerId.load();
  // An id of -1 means that no match has started yet.
  if (id < 0 || !social::PlatformSelector::Active()) return posts;
  std::lock_guard lock(boards_->mutex);
  if (!boards_->userScore) return posts;
  int64_t score = currentScore_.load();
  if (score <= 0) return posts;  // a match without points posts nothing, not even a victory
  bool single = playerMode.load() == PlayerMode::SinglePlayer;
  auto& boards = single ? boards_->singlePlayerBoards : boards_->twoPlayerBoards;
  // These are references into the stored totals, so the next match builds on this one without
  // another load. With 1200 stored and a score of 300, 1500 is stored and reported. The score is
  // not reset here, hence one call per match.
  int64_t& points = (*boards_->userScore)[single ? 0 : 2];
  int64_t& victories = (*boards_->userScore)[single ? 1 : 3];
  points += score;
  posts.push_back(boards[0]->ReportScore(points));
  auto* controller = BaseMatchController::Instance;
  auto state = controller ? controller->MatchState() : nullptr;
  // Only a won match adds its weight (the computer's level, or 1 head to head); a match the user
  // ended is no win, even with the player ahead (the tallies give it no victory either).
  if (state && state->Winner() == id && !controller->Terminated()) {
    // A win against level 3 with 10 stored reports 13; head to head it would report 11.
    victories += single ? cpuLevel.load() : 1;
    posts.push_back(boards[1]->ReportScore(victories));
  }
  return posts;
}

}  // namespace com::quennerbolt::morvantis
