#pragma once
// Layout that follows the window: a widget scaled down to stay whole inside its canvas, and a
// block of panels that stand side by side in a landscape window and one above the other in a
// portrait one. Both lay out again every frame, so a window that changes size (a drag of its edge,
// full screen on or off) is laid out in the frame the new size arrives.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine::ui {
class RectTransform;
}

namespace com::quennerbolt::morvantis::display {

// The scale (at most 1) at which `rect`, scaled about its pivot, lies inside its canvas less
// `margin` canvas units at the top and bottom and `side` units left and right (`side` < 0: the
// same as `margin`). 1 when it already fits or cannot be fitted by scaling (its pivot outside
// that part of the canvas).
float ScaleToFitCanvas(const engine::ui::RectTransform& rect, float margin, float side = -1);

// Scales its rectangle down (never up) so that it lies whole inside its canvas, less `margin`
// canvas units on every side: a panel made for a landscape window stays whole in a portrait or a
// short one. `side` (and `sideInPortrait` for a portrait window), when set, is the margin left
// and right instead: room kept for a corner button.
class FitToCanvas : public engine::Behaviour {
 public:
  float margin = 24;
  float side = -1;
  float sideInPortrait = -1;
  void LateUpdate() override;
};

// Places `items` (rectangles under this one) in a row, centred, `spacing` apart, when the window is
// landscape, and in a column from the top when it is portrait (or always a row / a column). Its
// own rectangle takes the block's size plus `padding` (sides, top, bottom: room for a title and a
// button anchored to its edges), then it scales down as FitToCanvas does.
class FlowLayout : public engine::Behaviour {
 public:
  enum class Direction { RowInLandscape, Row, Column };
  std::vector<engine::ui::RectTransform*> items;
  float spacing = 40;
  Direction direction = Direction::RowInLandscape;
  float paddingSide = 0, paddingTop = 0, paddingBottom = 0;
  // The top padding in a column, when it differs (a title that moves down out of a corner's way).
  float paddingTopInColumn = -1;
  float margin = 24;
  // Whether the last layout was a column.
  bool column = false;
  void LateUpdate() override;
  void Layout();
};

}  // namespace com::quennerbolt::morvantis::display
