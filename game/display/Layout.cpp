/*
 * Lays out interface blocks against the current window size and shrinks them until they fit.
 * FlowLayout first places its items and sets its own size from them, then passes that rectangle to
 * the same fitting function FitToCanvas uses. The fit is measured in screen pixels and returned as
 * a scale, which the callers apply.
 */
#include "game/display/Layout.h"

#include <algorithm>

#include "engine/platform/Platform.h"
#include "engine/ui/UI.h"

namespace com::quennerbolt::morvantis::display {

using engine::Vector2;
namespace eui = engine::ui;

float ScaleToFitCanvas(const eui::RectTransform& rect, float margin, float side) {
  const eui::Canvas* canvas = rect.canvas();
  if (!canvas) return 1;
  const eui::RectTransform::Frame f = rect.ComputeFrame();
  const engine::Vector3 own = rect.transform().localScale();
  if (own.x == 0 || own.y == 0) return 1;
  // Pixels per unit of the parent: the frame's scale without this object's own.
  const Vector2 unit{std::abs(f.scale.x / own.x), std::abs(f.scale.y / own.y)};
  // Margins are given in canvas units, but the frame and the window are compared in pixels.
  const float m = margin * canvas->scaleFactor();
  const float ms = (side < 0 ? margin : side) * canvas->scaleFactor();
  const float width = static_cast<float>(engine::Platform::ScreenWidth());
  const float height = static_cast<float>(engine::Platform::ScreenHeight());
  const Vector2 p = f.origin;
  // Scaling leaves the pivot where it is, so no scale could bring a pivot outside these limits
  // within them.
  if (p.x < ms || p.x > width - ms || p.y < m || p.y > height - m) return 1;
  float s = 1;
  auto limit = [&s](float room, float extent) {
    if (extent > 0.5f) s = std::min(s, room / extent);
  };
  // Each side is limited by the room between pivot and margin. A centred pivot at 400 in an 800
  // pixel window, with a 24 pixel margin and a 1000 pixel width, gives 376 / 500 = 0.752.
  limit(p.x - ms, f.pivot.x * f.size.x * unit.x);
  limit(width - ms - p.x, (1 - f.pivot.x) * f.size.x * unit.x);
  limit(p.y - m, f.pivot.y * f.size.y * unit.y);
  limit(height - m - p.y, (1 - f.pivot.y) * f.size.y * unit.y);
  return std::max(s, 0.05f);
}

void FitToCanvas::LateUpdate() {
  auto* rt = GetComponent<eui::RectTransform>();
  if (!rt) return;
  const bool portrait = engine::Platform::ScreenWidth() < engine::Platform::ScreenHeight();
  // Measured at full size, so last frame's scale plays no part.
  transform().SetLocalScale({1, 1, 1});
  const float s =
      ScaleToFitCanvas(*rt, margin, portrait && sideInPortrait >= 0 ? sideInPortrait : side);
  transform().SetLocalScale({s, s, 1});
}

void FlowLayout::LateUpdate() { Layout(); }

void FlowLayout::Layout() {
  auto* rt = GetComponent<eui::RectTransform>();
  if (!rt) return;
  column = direction == Direction::Column ||
           (direction == Direction::RowInLandscape &&
            engine::Platform::ScreenWidth() < engine::Platform::ScreenHeight());
  // The block: the items' sizes along the flow, the largest across it.
  Vector2 block{0, 0};
  int shown = 0;
  for (auto* item : items) {
    if (!item || !item->gameObject().activeSelf()) continue;
    const Vector2 size = item->sizeDelta;
    if (column) {
      block.y += size.y + (shown > 0 ? spacing : 0);
      block.x = std::max(block.x, size.x);
    } else {
      block.x += size.x + (shown > 0 ? spacing : 0);
      block.y = std::max(block.y, size.y);
    }
    ++shown;
  }
  // Items are centred in the part of the rectangle between the padding.
  const float padTop = column && paddingTopInColumn >= 0 ? paddingTopInColumn : paddingTop;
  // Uneven padding moves the centre: 80 above and 20 below give -30.
  const float middle = (paddingBottom - padTop) / 2;
  // The leading edge of the block. Two items 100 wide, 40 apart, make 240, so the row starts at
  // -120 with centres at -70 and 70.
  float along = column ? block.y / 2 : -block.x / 2;
  for (auto* item : items) {
    if (!item || !item->gameObject().activeSelf()) continue;
    item->anchorMin = item->anchorMax = item->pivot = {0.5f, 0.5f};
    const Vector2 size = item->sizeDelta;
    if (column) {
      item->anchoredPosition = {0, middle + along - size.y / 2};
      along -= size.y + spacing;
    } else {
      item->anchoredPosition = {along + size.x / 2, middle};
      along += size.x + spacing;
    }
  }
  // Must precede the fit, which measures this size.
  rt->sizeDelta = {block.x + 2 * paddingSide, block.y + padTop + paddingBottom};
  transform().SetLocalScale({1, 1, 1});
  const float s = ScaleToFitCanvas(*rt, margin);
  transform().SetLocalScale({s, s, 1});
}

}  // namespace com::quennerbolt::morvantis::display
