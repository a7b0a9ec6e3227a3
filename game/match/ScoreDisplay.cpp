/*
 * Writes the two score labels: zeros on waking, the state's total at kick-off, and the players'
 * goal statistics after each goal. Labels left unset are skipped.
 */
#include "game/match/ScoreDisplay.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/ui/UI.h"
#include "game/match/BaseMatchController.h"

namespace com::quennerbolt::morvantis {

void ScoreDisplay::Awake() {
  for (auto* label : scoreText)
    if (label) label->text = "0";
  MatchDisplayWidget::Awake();
}

void ScoreDisplay::OnMatchEvent(const MatchEvent& e) {
  if (e.EventType() == MatchEventType::MatchStarted) {
    engine::Log::Info("Match Started Event");
    Post([this] { ShowTotalScore(); });
  } else if (e.EventType() == MatchEventType::Scored) {
    Post([this] { ShowGoals(); });
  }
}

// A shootout's total starts from the drawn match's score, so after a 1:1 draw both labels open at
// 1, not 0.
void ScoreDisplay::ShowTotalScore() {
  auto state = State();
  if (!state) return;
  auto score = state->TotalScore();
  for (size_t i = 0; i < 2; ++i)
    if (scoreText[i]) scoreText[i]->text = std::to_string(score[i]);
}

void ScoreDisplay::ShowGoals() {
  auto state = State();
  if (!state) return;
  auto stats = state->PlayerStats();
  for (size_t i = 0; i < 2; ++i)
    if (scoreText[i] && stats[i]) scoreText[i]->text = std::to_string(stats[i]->Goals());
}

}  // namespace com::quennerbolt::morvantis
