#include "game/match/ScoreDisplay.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/ui/UI.h"
#include "game/match/BaseMatchController.h"

namespace com::quennerbolt::morvantis {

void ScoreDisplay::Awake() {
  if (!matchController) matchController = FindMatchController(*this);
  for (auto* label : scoreText)
    if (label) label->text = "0";
  Q::Subscribe(this, {GameEventType::MatchEvent});
}

void ScoreDisplay::OnDestroy() { Q::Unsubscribe(this); }

void ScoreDisplay::Listen(const GameEventPtr& data) {
  auto* e = dynamic_cast<const MatchEvent*>(data.get());
  if (!e) return;
  if (e->EventType() == MatchEventType::MatchStarted) {
    engine::Log::Info("Match Started Event");
    link_.Post([this] { ShowTotalScore(); });
  } else if (e->EventType() == MatchEventType::Scored) {
    link_.Post([this] { ShowGoals(); });
  }
}

void ScoreDisplay::ShowTotalScore() {
  auto state = CurrentState(matchController, *this);
  if (!state) return;
  auto score = state->TotalScore();
  for (size_t i = 0; i < 2; ++i)
    if (scoreText[i]) scoreText[i]->text = std::to_string(score[i]);
}

void ScoreDisplay::ShowGoals() {
  auto state = CurrentState(matchController, *this);
  if (!state) return;
  auto stats = state->PlayerStats();
  for (size_t i = 0; i < 2; ++i)
    if (scoreText[i] && stats[i]) scoreText[i]->text = std::to_string(stats[i]->Goals());
}

}  // namespace com::quennerbolt::morvantis
