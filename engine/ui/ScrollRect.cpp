#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/UISystem.h"

namespace engine::ui {

float ScrollRect::UnitPixels() const {
  auto* rt = GetComponent<RectTransform>();
  const float s = rt ? std::abs(rt->pixelScale().y) : 1.0f;
  return s > 1e-6f ? s : 1.0f;
}

float ScrollRect::ViewHeight() const {
  auto* rt = GetComponent<RectTransform>();
  return rt ? rt->screenRect().height / UnitPixels() : 0.0f;
}

float ScrollRect::ContentHeight() const {
  if (!content) return 0;
  const ScreenRect c = content->screenRect();
  const float top = c.y + c.height;
  float lowest = 0;
  for (engine::Transform* child : content->transform().children()) {
    if (!child->gameObject().activeSelf()) continue;
    auto* rt = child->gameObject().GetComponent<RectTransform>();
    if (!rt) continue;
    lowest = std::max(lowest, top - rt->screenRect().y);
  }
  return lowest / UnitPixels() + (lowest > 0 ? bottomPadding : 0.0f);
}

float ScrollRect::MaxOffset() const { return std::max(0.0f, ContentHeight() - ViewHeight()); }

void ScrollRect::ScrollTo(float offset) {
  velocity_ = 0;
  overscrolled_ = false;
  offset_ = std::clamp(offset, 0.0f, MaxOffset());
  Apply();
}

void ScrollRect::ShowRow(const RectTransform& row) {
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return;
  const ScreenRect view = rt->screenRect();
  const ScreenRect r = row.screenRect();
  const float unit = UnitPixels();
  float offset = offset_;
  if (r.y + r.height > view.y + view.height)
    offset -= (r.y + r.height - (view.y + view.height)) / unit;
  else if (r.y < view.y)
    offset += (view.y - r.y) / unit;
  if (offset != offset_) ScrollTo(offset);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  dragging_ = true;
  velocity_ = 0;
  // A drag that starts on a row scrolls the list; the row is not pressed.
  e.eligibleForClick = false;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  float moved = e.delta.y / UnitPixels();
  const float before = offset_;
  const float max = MaxOffset();
  // Past an end the rows follow the finger at a fraction of its pace, as far as a quarter window.
  if (offset_ + moved < 0 || offset_ + moved > max) moved *= overscrollResistance;
  const float reach = OverscrollReach();
  offset_ = std::clamp(offset_ + moved, -reach, max + reach);
  const float dt = std::max(1e-3f, engine::Time::unscaledDeltaTime());
  // The fling carries on at the speed of the last moves.
  velocity_ = 0.5f * velocity_ + 0.5f * (offset_ - before) / dt;
  Apply();
  e.Use();
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
  ScrollTo(offset_ - e.scrollDelta * wheelStep);
  e.Use();
}

void ScrollRect::FollowFocus() {
  auto* system = UISystem::Current();
  const Selectable* focus = system ? system->keyboardFocus() : nullptr;
  if (focus == lastFocus_) return;
  lastFocus_ = focus;
  if (!focus || !content) return;
  for (const engine::Transform* t = &focus->transform(); t; t = t->parent())
    if (t == &content->transform()) {
      if (auto* rt = focus->GetComponent<RectTransform>()) ShowRow(*rt);
      return;
    }
}

void ScrollRect::TakeKeys() {
  const bool up = UISystem::KeyFree(Key::Up), down = UISystem::KeyFree(Key::Down);
  const bool home = UISystem::KeyFree(Key::Home), end = UISystem::KeyFree(Key::End);
  const bool pageUp = UISystem::KeyFree(Key::PageUp);
  const bool pageDown = UISystem::KeyFree(Key::PageDown);
  if (!up && !down && !home && !end && !pageUp && !pageDown) return;
  auto* system = UISystem::Current();
  auto* own = GetComponent<RectTransform>();
  Canvas* mine = own ? own->canvas() : nullptr;
  if (!system || !mine) return;
  // Only the list on top: not one under a popup or a screen that has the keyboard.
  const auto reach = system->Reachable();
  if (!reach.empty()) {
    Canvas* top = reach.front()->GetComponent<RectTransform>()->canvas();
    if (top && top->sortingOrder > mine->sortingOrder) return;
  }
  // A page keeps one step of the window in sight.
  const float page = std::max(keyStep, ViewHeight() - keyStep);
  if (up) ScrollTo(offset_ - keyStep);
  if (down) ScrollTo(offset_ + keyStep);
  if (pageUp) ScrollTo(offset_ - page);
  if (pageDown) ScrollTo(offset_ + page);
  if (home) ScrollTo(0);
  if (end) ScrollTo(MaxOffset());
  if (home || end || pageUp || pageDown) FocusInView(reach, home ? -1 : end ? 1 : 0);
}

// The keyboard's focus on a row of this list follows a jump: to the first or last row (`to` −1
// or 1), or, after a page, to the nearest row wholly in the window when it has left it.
void ScrollRect::FocusInView(const std::vector<Selectable*>& reach, int to) {
  auto* system = UISystem::Current();
  auto* own = GetComponent<RectTransform>();
  Selectable* focus = system ? system->keyboardFocus() : nullptr;
  if (!focus || !own || !content) return;
  auto inList = [this](const Selectable* s) {
    for (const engine::Transform* t = &s->transform(); t; t = t->parent())
      if (t == &content->transform()) return true;
    return false;
  };
  if (!inList(focus)) return;
  const ScreenRect view = own->screenRect();
  auto inView = [&view](const Selectable* s) {
    const ScreenRect r = s->GetComponent<RectTransform>()->screenRect();
    return r.y >= view.y - 0.5f && r.y + r.height <= view.y + view.height + 0.5f;
  };
  std::vector<Selectable*> rows;
  for (Selectable* s : reach)
    if (inList(s) && s->GetComponent<RectTransform>()) rows.push_back(s);
  if (rows.empty()) return;
  Selectable* next = focus;
  if (to < 0) next = rows.front();
  if (to > 0) next = rows.back();
  if (to == 0 && !inView(focus)) {
    const float y = focus->GetComponent<RectTransform>()->screenRect().center().y;
    float best = 0;
    for (Selectable* s : rows) {
      if (!inView(s)) continue;
      const float d = std::abs(s->GetComponent<RectTransform>()->screenRect().center().y - y);
      if (next == focus || d < best) next = s, best = d;
    }
  }
  if (next == focus) return;
  system->SetKeyboardFocus(next);
  lastFocus_ = next;
  ShowRow(*next->GetComponent<RectTransform>());
}

float ScrollRect::OverscrollReach() const { return ViewHeight() * 0.25f; }

void ScrollRect::LateUpdate() {
  const float dt = engine::Time::unscaledDeltaTime();
  const float max = MaxOffset();
  if (!dragging_ && velocity_ != 0) {
    offset_ += velocity_ * dt;
    // A fling runs on past an end only a little: the band stops it quickly.
    const bool past = offset_ < 0 || offset_ > max;
    velocity_ *= std::exp(-(past ? 6 * springRate : flingDamping) * dt);
    if (past) {
      const float reach = OverscrollReach();
      offset_ = std::clamp(offset_, -reach, max + reach);
      overscrolled_ = true;
    }
    if (std::abs(velocity_) < 20) velocity_ = 0;
  }
  if (dragging_ && (offset_ < 0 || offset_ > max)) overscrolled_ = true;
  if (!dragging_ && velocity_ == 0 && overscrolled_) {
    // Released past an end: the rows spring back to it.
    const float end = std::clamp(offset_, 0.0f, max);
    offset_ = end + (offset_ - end) * std::exp(-springRate * dt);
    if (std::abs(offset_ - end) < 0.5f) {
      offset_ = end;
      overscrolled_ = false;
    }
  }
  // Rows may have gone (a filter): the window never stays past the end.
  if (!overscrolled_) offset_ = std::clamp(offset_, 0.0f, max);
  Apply();
  FollowFocus();
  TakeKeys();
  ShowBar();
}

void ScrollRect::Apply() {
  if (content) content->anchoredPosition = {content->anchoredPosition.x, offset_};
}

void ScrollRect::ShowBar() {
  const float max = MaxOffset();
  const bool needed = max > 0.5f;
  if (track && track->activeSelf() != needed) track->SetActive(needed);
  if (!needed || !thumb || !track) return;
  auto* trackRect = track->GetComponent<RectTransform>();
  if (!trackRect) return;
  const float length = trackRect->size().y;
  const float h = std::clamp(length * ViewHeight() / std::max(1.0f, ContentHeight()), 40.0f,
                             std::max(40.0f, length));
  thumb->sizeDelta = {thumb->sizeDelta.x, h};
  thumb->anchoredPosition = {0, -(length - h) * std::clamp(offset_ / max, 0.0f, 1.0f)};
}

}  // namespace engine::ui
