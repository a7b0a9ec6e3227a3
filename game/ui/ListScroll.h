#pragma once
// A list that scrolls: a window over its rows that shows as many as fit and moves the rest into
// view by a drag (mouse or finger, with a fling that runs on), the mouse wheel, or the keyboard
// (the row that takes the focus is brought into view). The rows live under `content`, laid out
// from its top; the list works out their height from where they are, so a stack of rows and a
// grid of buttons scroll the same way. A thin bar on the right shows where the window is.
#include "engine/core/GameObject.h"
#include "engine/ui/UI.h"

namespace com::quennerbolt::morvantis::ui {

class ListScroll : public engine::Behaviour,
                   public engine::ui::IBeginDragHandler,
                   public engine::ui::IDragHandler,
                   public engine::ui::IEndDragHandler,
                   public engine::ui::IScrollHandler {
 public:
  // The rows' parent: anchored across the window's top, moved up as the list scrolls down.
  engine::ui::RectTransform* content = nullptr;
  // The bar's track (hidden while everything fits) and its thumb.
  engine::GameObject* track = nullptr;
  engine::ui::RectTransform* thumb = nullptr;
  // Canvas units one notch of the wheel scrolls.
  float wheelStep = 120;
  // Room kept under the last row (canvas units).
  float bottomPadding = 8;
  // How fast a fling slows down (its speed falls by e^−rate a second).
  float flingDamping = 4;

  // Canvas units scrolled down from the top (0 … MaxOffset()).
  float offset() const { return offset_; }
  float ViewHeight() const;
  // From the content's top to the bottom of its lowest active row, with the padding.
  float ContentHeight() const;
  float MaxOffset() const;
  // Scrolls to `offset` (clamped to the list), stopping a fling.
  void ScrollTo(float offset);
  // Scrolls the least that puts the row (any widget under `content`) wholly in the window.
  void ShowRow(const engine::ui::RectTransform& row);
  bool IsDragging() const { return dragging_; }

  void OnBeginDrag(engine::ui::PointerEventData& e) override;
  void OnDrag(engine::ui::PointerEventData& e) override;
  void OnEndDrag(engine::ui::PointerEventData& e) override;
  void OnScroll(engine::ui::PointerEventData& e) override;
  void LateUpdate() override;

 private:
  // Pixels per canvas unit along the list.
  float UnitPixels() const;
  void Apply();
  void FollowFocus();
  void ShowBar();

  float offset_ = 0;
  float velocity_ = 0;  // units a second of a fling
  bool dragging_ = false;
  const engine::ui::Selectable* lastFocus_ = nullptr;
};

}  // namespace com::quennerbolt::morvantis::ui
