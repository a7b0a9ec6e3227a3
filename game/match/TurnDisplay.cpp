#include "game/match/TurnDisplay.h"

#include "engine/ui/UI.h"
#include "game/match/BaseMatchController.h"

namespace com::quennerbolt::morvantis {

void TurnDisplay::Awake() {
  if (!image) image = GetComponent<engine::ui::Image>();
  MatchDisplayWidget::Awake();
}

void TurnDisplay::OnMatchEvent(const MatchEvent& e) {
  if (e.EventType() != MatchEventType::TurnStarted) return;
  const int player = e.PlayerId;
  Post([this, player] {
    auto state = State();
    if (!state || !image || player < 0 || player > 1) return;
    // The players' own colours (in a one-person tie-breaker they can differ from PlayerColors).
    if (auto p = state->Players()[player])
      if (const ui::ColorTemplate* c = p->color()) image->color = c->imageColor;
  });
}

}  // namespace com::quennerbolt::morvantis
