#include "game/match/GameSessionActivator.h"

namespace com::quennerbolt::morvantis {

void GameSessionActivator::OnMatchEvent(const MatchEvent& e) {
  // Unscaled time: the switch also happens while play is paused or slowed down.
  if (e.EventType() == MatchEventType::MatchStarted)
    Post([this] { Activate(true); }, true);
  else if (e.EventType() == MatchEventType::MatchEnded)
    Post([this] { Activate(false); }, true);
}

void GameSessionActivator::Activate(bool inPlay) {
  for (auto* o : objectsActiveInPlay)
    if (o) o->SetActive(inPlay);
  for (auto* o : objectsInactiveInPlay)
    if (o) o->SetActive(!inPlay);
}

}  // namespace com::quennerbolt::morvantis
