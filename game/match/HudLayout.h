#pragma once
// Lays out the play screen for the window's size, every frame (a resize or a switch to full screen
// is laid out in the frame it arrives):
// - wide windows: one top row, the pause button and the points on the left, the score bar in the
//   middle, the turn clock under the right end;
// - narrower ones (4:3, portrait): a top row of the pause button, the points, the stored coins and
//   the turn clock, and the score bar under it, scaled down to the window's width when needed.
// The turn marker sits under the bar's middle and each shootout tally under its player's panel,
// both following the bar's scale. Sizes are canvas units of the 1920 × 1080 reference canvas; the
// HUD and the in-game buttons are on canvases of the same scale.
#include <array>

#include "engine/core/GameObject.h"

namespace engine::ui {
class RectTransform;
}

namespace com::quennerbolt::morvantis {

class HudLayout : public engine::Behaviour {
 public:
  engine::ui::RectTransform* bar = nullptr;
  engine::ui::RectTransform* turnClock = nullptr;
  engine::ui::RectTransform* marker = nullptr;
  std::array<engine::ui::RectTransform*, 2> tallies{};
  engine::ui::RectTransform* turnPanel = nullptr;
  // The in-game buttons' canvas: the pause button, the points and the stored coins.
  engine::ui::RectTransform* pause = nullptr;
  engine::ui::RectTransform* points = nullptr;
  engine::ui::RectTransform* coins = nullptr;

  // The bar's width and its panels' centres (±), as built.
  float barWidth = 1240;
  float barHeight = 112;
  float panelOffset = 380;
  // Whether the last layout put the bar under a top row of its own.
  bool twoRows = false;
  // The bar's scale of the last layout.
  float barScale = 1;

  void LateUpdate() override;
  void Layout();

 private:
  bool started_ = false;
  float barTop_ = -24;  // as built, lowered by a screen cut-out (ScreenCutOuts moves the bar)
};

}  // namespace com::quennerbolt::morvantis
