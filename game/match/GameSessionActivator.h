#pragma once
// Switches scene objects with the state of play: some shown only in play, others only outside it.
#include <vector>

#include "engine/core/GameObject.h"
#include "game/events/EventQueue.h"
#include "game/match/MatchDisplayLink.h"

namespace com::quennerbolt::morvantis {

class GameSessionActivator : public engine::Behaviour, public IEventSubscriber {
 public:
  std::vector<engine::GameObject*> objectsActiveInPlay;
  std::vector<engine::GameObject*> objectsInactiveInPlay;

  void Awake() override;
  void OnDestroy() override;
  void Listen(const GameEventPtr& data) override;
  void Activate(bool inPlay);

 private:
  MainLoopLink link_;
};

}  // namespace com::quennerbolt::morvantis
