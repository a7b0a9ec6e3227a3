#include "game/match/HudLayout.h"

#include <algorithm>

#include "engine/ui/UI.h"

namespace com::quennerbolt::morvantis {

namespace eui = engine::ui;
using engine::Vector2;

namespace {

constexpr float kMargin = 24;
constexpr float kPauseLeft = 40;
constexpr float kColumnWidth = 260;  // the points and the coins under the pause button
constexpr float kGap = 16;
constexpr float kTopRow = 120;  // the tallest of the top row (the turn clock)
constexpr float kSmallestOneRowScale = 0.85f;

void Put(eui::RectTransform* rt, Vector2 anchor, Vector2 position, float scale = 1) {
  if (!rt) return;
  rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
  rt->anchoredPosition = position;
  rt->transform().SetLocalScale({scale, scale, 1});
}

}  // namespace

void HudLayout::LateUpdate() { Layout(); }

void HudLayout::Layout() {
  if (!bar) return;
  const eui::Canvas* canvas = bar->canvas();
  if (!canvas) return;
  if (!started_) {
    started_ = true;
    barTop_ = bar->anchoredPosition.y;
  }
  const float shift = barTop_ + 24;  // ≤ 0: a cut-out lowers the bar
  const float width = canvas->size().x;
  // One row while the bar fits between the left column and the same room on the right at no
  // less than 85 % of its size.
  const float leftRoom = kPauseLeft + kColumnWidth + 20;
  const float oneRowScale = std::min(1.0f, (width - 2 * leftRoom) / barWidth);
  twoRows = oneRowScale < kSmallestOneRowScale;
  float top = barTop_;
  if (!twoRows) {
    barScale = oneRowScale;
    Put(turnClock, {1, 1}, {-110, -80 + shift});
    Put(points, {0, 1}, {kPauseLeft, -150});
    Put(coins, {0, 1}, {kPauseLeft, -226});
  } else {
    barScale = std::min(1.0f, (width - 2 * kMargin) / barWidth);
    Put(turnClock, {1, 1}, {-kMargin, -20 + shift});
    const float pointsLeft = kPauseLeft + 110 + 20;
    Put(points, {0, 1}, {pointsLeft, -24});
    Put(coins, {0, 1}, {pointsLeft + kColumnWidth + kGap, -28});
    top = -24 - kTopRow - kGap + shift;
  }
  Put(pause, {0, 1}, {kPauseLeft, -24});
  const float s = barScale;
  Put(bar, {0.5f, 1}, {0, top}, s);
  const float bottom = top - barHeight * s;
  Put(marker, {0.5f, 1}, {0, bottom - 14 * s}, s);
  for (size_t i = 0; i < tallies.size(); ++i)
    Put(tallies[i], {0.5f, 1}, {(i == 0 ? -1.0f : 1.0f) * panelOffset * s, bottom - 12 * s}, s);
  // The announcement banner keeps its height place (moved out of the coin's way) and its width
  // within the window.
  if (turnPanel) {
    const float w = turnPanel->sizeDelta.x;
    const float k = w > 0 ? std::min(1.0f, (width - 2 * kMargin) / w) : 1.0f;
    turnPanel->transform().SetLocalScale({k, k, 1});
  }
}

}  // namespace com::quennerbolt::morvantis
