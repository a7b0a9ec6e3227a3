#include "game/match/TurnTimer.h"

#include <string>

#include "engine/ui/UI.h"
#include "game/match/BaseMatchController.h"
#include "game/match/MatchDisplayFormat.h"
#include "game/match/MatchDisplayLink.h"

namespace com::quennerbolt::morvantis {

void TurnTimer::Awake() {
  text = GetComponentInChildren<engine::ui::Text>(true);
  controller = FindMatchController(*this);
  Q::Subscribe(this, {GameEventType::MatchEvent});
}

void TurnTimer::OnDestroy() { Q::Unsubscribe(this); }

void TurnTimer::Listen(const GameEventPtr& data) {
  auto* e = dynamic_cast<const MatchEvent*>(data.get());
  if (e && e->EventType() == MatchEventType::MatchStarted) turnTime.store(e->TurnTimer);
}

void TurnTimer::Update() {
  auto state = CurrentState(controller, *this);
  if (!state) return;
  const int s = RoundHalfToEven(state->TurnTimer().Remaining(static_cast<float>(turnTime.load())));
  if (s < 0 || s == secRemaining) return;
  secRemaining = s;
  if (!text) return;
  text->text = std::to_string(s);
  const int who = playerColor == -1 ? static_cast<int>(state->CurrentPlayer()) : playerColor;
  if (const ui::ColorTemplate* colors = ColorsOf(*state, who)) text->color = colors->textColor;
}

}  // namespace com::quennerbolt::morvantis
