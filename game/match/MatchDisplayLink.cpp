/*
 * Ties match widgets to the match controller and the event bus. Waking looks the controller up
 * before joining, and the bus then feeds Listen, which hands match records to the widget's own
 * handler.
 */
#include "game/match/MatchDisplayLink.h"

#include "engine/core/Scene.h"
#include "game/match/BaseMatchController.h"

namespace com::quennerbolt::morvantis {

const ui::ColorTemplate* ColorsOf(const IMatchState& state, int player) {
  // Tested while still signed, since -1 cast to size_t would be a huge index.
  if (player < 0 || player > 1) return nullptr;
  return state.PlayerColors()[static_cast<size_t>(player)];
}

std::string NameOf(const IMatchState& state, int player) {
  if (player < 0 || player > 1) return {};
  return state.PlayerNames()[static_cast<size_t>(player)];
}

BaseMatchController* FindMatchController(const engine::Component& from) {
  if (BaseMatchController::Instance && !BaseMatchController::Instance->destroyed())
    return BaseMatchController::Instance;
  return from.gameObject().scene().FindObjectOfType<BaseMatchController>(true);
}

std::shared_ptr<IMatchState> CurrentState(BaseMatchController*& controller,
                                          const engine::Component& from) {
  // Fills the caller's own pointer through the reference, so later calls skip the search.
  if (!controller) controller = FindMatchController(from);
  return controller ? controller->MatchState() : nullptr;
}

void MatchDisplayWidget::Awake() {
  if (!matchController) matchController = FindMatchController(*this);
  if (listens_) JoinBus();
}

void MatchDisplayWidget::JoinBus() {
  if (joined_) return;
  // Keeps an early JoinBus followed by Awake from subscribing twice.
  joined_ = true;
  Q::Subscribe(this, {GameEventType::MatchEvent});
}

void MatchDisplayWidget::OnDestroy() {
  if (joined_) Q::Unsubscribe(this);
}

void MatchDisplayWidget::Listen(const GameEventPtr& data) {
  // A null event or one of another type casts to null and is dropped.
  if (auto* e = dynamic_cast<const MatchEvent*>(data.get())) OnMatchEvent(*e);
}

}  // namespace com::quennerbolt::morvantis
