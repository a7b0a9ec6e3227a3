#pragma once
// The turn colour marker: an image in the colour of the player in charge.
#include "engine/core/GameObject.h"
#include "game/events/EventQueue.h"
#include "game/match/MatchDisplayLink.h"

namespace engine::ui {
class Image;
}

namespace com::quennerbolt::morvantis {

class TurnDisplay : public engine::Behaviour, public IEventSubscriber {
 public:
  engine::ui::Image* image = nullptr;

  void Awake() override;
  void OnDestroy() override;
  void Listen(const GameEventPtr& data) override;

 private:
  BaseMatchController* controller_ = nullptr;
  MainLoopLink link_;
};

}  // namespace com::quennerbolt::morvantis
