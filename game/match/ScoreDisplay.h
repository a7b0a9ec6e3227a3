#pragma once
// The two score labels.
#include <array>

#include "engine/core/GameObject.h"
#include "game/events/EventQueue.h"
#include "game/match/MatchDisplayLink.h"

namespace engine::ui {
class Text;
}

namespace com::quennerbolt::morvantis {

class ScoreDisplay : public engine::Behaviour, public IEventSubscriber {
 public:
  std::array<engine::ui::Text*, 2> scoreText{};  // player 0 and player 1
  BaseMatchController* matchController = nullptr;

  void Awake() override;
  void OnDestroy() override;
  void Listen(const GameEventPtr& data) override;

 private:
  void ShowTotalScore();
  void ShowGoals();
  MainLoopLink link_;
};

}  // namespace com::quennerbolt::morvantis
