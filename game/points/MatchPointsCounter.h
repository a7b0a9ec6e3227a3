#pragma once
// A text label that shows a points number in plain decimal digits.
#include <cstdint>

#include "engine/core/GameObject.h"

namespace engine::ui {
class Text;
}

namespace com::quennerbolt::morvantis {

class MatchPointsCounter : public engine::Behaviour {
 public:
  int64_t Points() const { return points_; }
  // Main loop: stores the value and writes it to the label, when there is one.
  void SetPoints(int64_t value);
  // Finds the label on its own object.
  void Awake() override;

 private:
  int64_t points_ = 0;
  engine::ui::Text* label_ = nullptr;
};

}  // namespace com::quennerbolt::morvantis
