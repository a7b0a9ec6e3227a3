#include "game/match/GameSessionActivator.h"

namespace com::quennerbolt::morvantis {

void GameSessionActivator::Awake() { Q::Subscribe(this, {GameEventType::MatchEvent}); }

void GameSessionActivator::OnDestroy() { Q::Unsubscribe(this); }

void GameSessionActivator::Listen(const GameEventPtr& data) {
  auto* e = dynamic_cast<const MatchEvent*>(data.get());
  if (!e) return;
  // Unscaled time: the switch also happens while play is paused or slowed down.
  if (e->EventType() == MatchEventType::MatchStarted)
    link_.Post([this] { Activate(true); }, true);
  else if (e->EventType() == MatchEventType::MatchEnded)
    link_.Post([this] { Activate(false); }, true);
}

void GameSessionActivator::Activate(bool inPlay) {
  for (auto* o : objectsActiveInPlay)
    if (o) o->SetActive(inPlay);
  for (auto* o : objectsInactiveInPlay)
    if (o) o->SetActive(!inPlay);
}

}  // namespace com::quennerbolt::morvantis
