#pragma once
// The two score labels.
#include <array>

#include "game/match/MatchDisplayLink.h"

namespace engine::ui {
class Text;
}

namespace com::quennerbolt::morvantis {

class ScoreDisplay : public MatchDisplayWidget {
 public:
  std::array<engine::ui::Text*, 2> scoreText{};  // player 0 and player 1

  void Awake() override;

 protected:
  void OnMatchEvent(const MatchEvent& e) override;

 private:
  void ShowTotalScore();
  void ShowGoals();
};

}  // namespace com::quennerbolt::morvantis
