/*
 * Turns bus records and recorded moves into one player's tally for a match. OnMatch and OnCoin
 * keep flags on the current turn and shot, and OnGoal and OnVictory read them to choose the awards
 * that go to the match points. Moves and goals are a separate path: Move, Score and FreeScore
 * write them under mutex_, which the flags do not use.
 */
#include "game/achievements/PlayerStats.h"

#include <glm/geometric.hpp>

#include "game/board/CoinContainer.h"
#include "game/events/GameEvent.h"
#include "game/events/Invoker.h"
#include "game/match/BaseMatchController.h"
#include "game/match/IMatchState.h"
#include "game/match/Player.h"
#include "game/social/ISocialPlatform.h"

namespace com::quennerbolt::morvantis {

PlayerStats::PlayerStats(std::shared_ptr<morvantis::Player> player, IMatchState* parent)
    : player_(std::move(player)),
      parent_(parent),
      matchPoints_(std::make_unique<morvantis::MatchPoints>(player_)) {}

std::vector<Stats> PlayerStats::Moves() const {
  std::lock_guard lock(mutex_);
  return moves_;
}

int32_t PlayerStats::Goals() const {
  std::lock_guard lock(mutex_);
  return goals_;
}

int32_t PlayerStats::multiplier() const {
  // Awards are scaled by this value: level 3 gives 3, while a head-to-head match or a missing
  // parent gives 1.
  return parent_ && parent_->SinglePlayer() ? parent_->CpuLevel() : 1;
}

int PlayerStats::Id() const { return player_ ? player_->id : 0; }

void PlayerStats::Move(int rebounds, float time) {
  std::lock_guard lock(mutex_);
  moveCounter += 1;
  reboundCounter += rebounds;
  moves_.push_back(Stats{1, rebounds, time, false});
}

// After two moves with 1 and 2 rebounds, a goal is recorded with 2 moves and 3 rebounds, and both
// counters restart. A goal straight after another records 0 and 0.
void PlayerStats::Score(int rebounds, float time) {
  std::lock_guard lock(mutex_);
  goals_ += 1;
  // The counters as they stood before this move; its own rebounds are not added.
  moves_.push_back(Stats{moveCounter, reboundCounter, time, true});
  moveCounter = 0;
  reboundCounter = 0;
}

// Counts the goal without a move entry and leaves the counters alone, so the next scored move
// still includes the earlier moves.
void PlayerStats::FreeScore(float time) {
  std::lock_guard lock(mutex_);
  goals_ += 1;
}

void PlayerStats::Award(PointsType type) { matchPoints_->Add(Points(type, true, multiplier())); }

void PlayerStats::Listen(const GameEventPtr& data) {
  if (!data) return;
  switch (data->type) {
    case GameEventType::MatchEvent:
      if (auto* e = dynamic_cast<const MatchEvent*>(data.get())) OnMatch(*e);
      break;
    case GameEventType::CoinEvent:
      if (auto* e = dynamic_cast<const CoinEvent*>(data.get())) OnCoin(*e);
      break;
    case GameEventType::Achievement:
      // An achievement brings its own points, so the multiplier is not applied.
      if (auto* e = dynamic_cast<const AchievementEvent*>(data.get()); e && e->achievement)
        matchPoints_->Add(
            Points(PointsType::Achievement, int32_t{1}, int64_t{e->achievement->points()}));
      break;
    default:
      break;
  }
}

void PlayerStats::OnCoin(const CoinEvent& e) {
  if (e.EventType() == CoinEventType::HitPin) {
    // Pin hits earn points only during this player's own turn.
    if (isPlayer) Award(PointsType::Pin);
  } else if (e.EventType() == CoinEventType::HitWall) {
    wall = true;
  }
}

void PlayerStats::OnMatch(const MatchEvent& e) {
  switch (e.EventType()) {
    case MatchEventType::Action:
      // The wall flag thus covers only hits since the latest Action record.
      wall = false;
      break;
    case MatchEventType::MatchStarted:
      mode = e.MatchMode;
      break;
    case MatchEventType::MatchEnded:
      OnVictory(e);
      break;
    case MatchEventType::TurnStarted:
      isPlayer = e.PlayerId == Id();
      if (isPlayer) {
        // The coin's distance from the goal is measured on the main loop.
        auto flag = longshot;
        // The action holds the shared flag instead of this, so it may run after the tally is gone.
        // Without a controller or coin the flag keeps its earlier value.
        I::Add([flag] {
          auto* controller = BaseMatchController::Instance;
          if (!controller || !controller->CurrentCoin()) return;
          auto coin = controller->CurrentCoin()->transform().position();
          float distance = glm::length(coin - controller->GoalPosition());
          // Exactly 12 units is not a long shot; 12.5 is.
          flag->store(distance > LongShotDistance);
        });
      }
      break;
    case MatchEventType::TurnEnded:
      center = false;
      break;
    case MatchEventType::BallToCenter:
      center = true;
      break;
    case MatchEventType::Scored:
      OnGoal(e);
      break;
    default:
      break;
  }
}

void PlayerStats::OnGoal(const MatchEvent& e) {
  if (e.GoalId == Id()) return;  // into this player's own goal
  Award(PointsType::Goal);
  if (!isPlayer) return;  // an own goal of the opponent
  // The extras add up: a long shot off the wall earns Goal, LongShot and Wall.
  if (longshot->load()) Award(PointsType::LongShot);
  if (center && mode == MatchMode::Match) Award(PointsType::FromCenter);
  if (wall) Award(PointsType::Wall);
}

void PlayerStats::OnVictory(const MatchEvent& e) {
  if (e.Winner != Id() || e.Terminated) return;
  Award(PointsType::Victory);
  auto* controller = BaseMatchController::Instance;
  auto state = controller ? controller->MatchState() : nullptr;
  // The two ids are 0 and 1, so 1 - Id() is the opponent's index. Flawless needs the opponent at 0
  // and comes on top of Victory.
  if (state && state->TotalScore()[static_cast<size_t>(1 - Id())] == 0) Award(PointsType::Flawless);
}

}  // namespace com::quennerbolt::morvantis
