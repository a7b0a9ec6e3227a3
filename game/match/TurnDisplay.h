#pragma once
// The turn colour marker: an image in the colour of the player in charge.
#include "game/match/MatchDisplayLink.h"

namespace engine::ui {
class Image;
}

namespace com::quennerbolt::morvantis {

class TurnDisplay : public MatchDisplayWidget {
 public:
  engine::ui::Image* image = nullptr;

  void Awake() override;

 protected:
  void OnMatchEvent(const MatchEvent& e) override;
};

}  // namespace com::quennerbolt::morvantis
