#pragma once
// The teams' colours on the board: every nail's base disc wears the image colour of the player
// whose nail it is, as the match shows that player (the goal posts wear the attacker's colour
// through the game bar).
//
// Must: follow the current match's colours (they change at every start, and a tie-breaker shows
// the drawn match's) and nails built again by a board refresh. Assumes: the match controller is
// found through the `Controller` facade; without a match the discs stay neutral.
#include <array>

#include "engine/core/GameObject.h"
#include "game/board/Catalogue.h"

namespace com::quennerbolt::morvantis {

namespace ui {
struct ColorTemplate;
}

class TeamColours : public engine::Behaviour {
 public:
  void LateUpdate() override;
  // Set by a screen that shows the players' colours on the board outside a match (the
  // customisation screen, and its colour popups while a scheme is pointed at); while set, a
  // team's discs wear it instead of the match's colour.
  std::array<const ui::ColorTemplate*, 2> preview{nullptr, nullptr};
  // The material a team's discs wear now (nullptr before the first match).
  MaterialPtr TeamMaterial(int team) const { return materials_[static_cast<size_t>(team & 1)]; }

 private:
  std::array<const ui::ColorTemplate*, 2> shown_{nullptr, nullptr};
  std::array<MaterialPtr, 2> materials_;
};

}  // namespace com::quennerbolt::morvantis
