#pragma once
// A list that scrolls: a window over its rows that shows as many as fit and moves the rest into
// view by a drag (mouse or finger, with a fling that runs on, and a band that lets the rows go a
// little past an end and springs them back), the mouse wheel, or the keyboard
// (the row that takes the focus is brought into view; Up and Down that move no focus scroll, Page
// Up and Page Down scroll a window's height, Home and End go to the ends; the focus on a row
// follows those jumps). The rows live under `content`, laid out
// from its top; the list works out their height from where they are, so a stack of rows and a
// grid of buttons scroll the same way. A bar (a track with a thumb, when given) shows where the
// window is. A `RectMask` on the same object clips the rows to the window.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/UI.h"

namespace engine::ui {

class ScrollRect : public Behaviour,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  // The rows' parent: anchored across the window's top, moved up as the list scrolls down.
  RectTransform* content = nullptr;
  // The bar's track (hidden while everything fits) and its thumb.
  GameObject* track = nullptr;
  RectTransform* thumb = nullptr;
  // Canvas units one notch of the wheel scrolls, and one press of Up or Down that moved no focus.
  float wheelStep = 120;
  float keyStep = 80;
  // Room kept under the last row (canvas units).
  float bottomPadding = 8;
  // How fast a fling slows down (its speed falls by e^−rate a second).
  float flingDamping = 4;
  // Dragged past an end, the rows move this fraction of the pointer's way (at most a quarter of
  // the window), and spring back on release (the distance left falls by e^−rate a second).
  float overscrollResistance = 0.35f;
  float springRate = 14;

  // Canvas units scrolled down from the top (0 … MaxOffset(); past an end only while dragged or
  // springing back).
  float offset() const { return offset_; }
  float ViewHeight() const;
  // From the content's top to the bottom of its lowest active row, with the padding.
  float ContentHeight() const;
  float MaxOffset() const;
  // Scrolls to `offset` (clamped to the list), stopping a fling.
  void ScrollTo(float offset);
  // Scrolls the least that puts the row (any widget under `content`) wholly in the window.
  void ShowRow(const RectTransform& row);
  bool IsDragging() const { return dragging_; }

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;
  void LateUpdate() override;

 private:
  // Pixels per canvas unit along the list.
  float UnitPixels() const;
  // How far past an end a drag or a fling can take the rows.
  float OverscrollReach() const;
  void Apply();
  void FollowFocus();
  // Up and Down that moved no focus, Home, End, Page Up and Page Down, while this list is on the
  // keyboard's canvas.
  void TakeKeys();
  void FocusInView(const std::vector<Selectable*>& reach, int to);
  void ShowBar();

  float offset_ = 0;
  float velocity_ = 0;         // units a second of a fling
  bool overscrolled_ = false;  // past an end, until the rows are back at it
  bool dragging_ = false;
  const Selectable* lastFocus_ = nullptr;
};

}  // namespace engine::ui
