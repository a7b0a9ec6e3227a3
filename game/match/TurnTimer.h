#pragma once
// The turn clock: whole seconds left of the turn, in the colour of the player in charge (or of a
// fixed player).
#include <atomic>

#include "game/match/MatchDisplayLink.h"

namespace engine::ui {
class Text;
}

namespace com::quennerbolt::morvantis {

class TurnTimer : public MatchDisplayWidget {
 public:
  int playerColor = -1;  // −1 = the colour of the player in charge
  engine::ui::Text* text = nullptr;
  // Seconds of one turn, from the last kick-off record (written on the bus worker).
  std::atomic<int> turnTime{100};
  int secRemaining = 0;  // last shown value

  void Awake() override;
  void Update() override;

 protected:
  void OnMatchEvent(const MatchEvent& e) override;
};

}  // namespace com::quennerbolt::morvantis
