/*
 * The turn's length arrives with the kick-off event and is stored atomically, while Update polls
 * the match's stopwatch against it and rewrites the label when the whole second changes.
 */
#include "game/match/TurnTimer.h"

#include <string>

#include "engine/ui/UI.h"
#include "game/match/BaseMatchController.h"
#include "game/match/MatchDisplayFormat.h"
#include "game/match/MatchDisplayLink.h"

namespace com::quennerbolt::morvantis {

void TurnTimer::Awake() {
  text = GetComponentInChildren<engine::ui::Text>(true);
  MatchDisplayWidget::Awake();
}

void TurnTimer::OnMatchEvent(const MatchEvent& e) {
  if (e.EventType() == MatchEventType::MatchStarted) turnTime.store(e.TurnTimer);
}

void TurnTimer::Update() {
  auto state = State();
  if (!state) return;
  const int s = RoundHalfToEven(state->TurnTimer().Remaining(static_cast<float>(turnTime.load())));
  // Past the end the last number stays: -0.4 still rounds to 0, but -1 is skipped.
  if (s < 0 || s == secRemaining) return;
  secRemaining = s;
  if (!text) return;
  text->text = std::to_string(s);
  const int who = playerColor == -1 ? static_cast<int>(state->CurrentPlayer()) : playerColor;
  if (const ui::ColorTemplate* colors = ColorsOf(*state, who)) text->color = colors->textColor;
}

}  // namespace com::quennerbolt::morvantis
