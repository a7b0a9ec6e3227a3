#pragma once
// The match clock: minutes, seconds and tenths left of the match ("03:00.0").
#include <string>

#include "game/match/MatchDisplayLink.h"

namespace engine::ui {
class Text;
}

namespace com::quennerbolt::morvantis::ui {

class Chronometer : public MatchDisplayWidget {
 public:
  Chronometer() : MatchDisplayWidget(false) {}
  int playerColor = 0;  // whose text colour to use
  engine::ui::Text* text = nullptr;
  std::string textWrap = "00:00.0";
  int minRemaining = 0;
  int secRemaining = 0;
  int msRemaining = 0;  // tenths

  void Awake() override;
  void Update() override;
};

}  // namespace com::quennerbolt::morvantis::ui
