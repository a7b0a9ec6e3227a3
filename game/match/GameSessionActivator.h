#pragma once
// Switches scene objects with the state of play: some shown only in play, others only outside it.
#include <vector>

#include "game/match/MatchDisplayLink.h"

namespace com::quennerbolt::morvantis {

class GameSessionActivator : public MatchDisplayWidget {
 public:
  std::vector<engine::GameObject*> objectsActiveInPlay;
  std::vector<engine::GameObject*> objectsInactiveInPlay;

  void Activate(bool inPlay);

 protected:
  void OnMatchEvent(const MatchEvent& e) override;
};

}  // namespace com::quennerbolt::morvantis
