#include "game/ui/ListScroll.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/UISystem.h"
#include "game/ui/Widgets.h"

namespace com::quennerbolt::morvantis::ui {

namespace eui = engine::ui;

float ListScroll::UnitPixels() const {
  auto* rt = GetComponent<eui::RectTransform>();
  const float s = rt ? std::abs(rt->pixelScale().y) : 1.0f;
  return s > 1e-6f ? s : 1.0f;
}

float ListScroll::ViewHeight() const {
  auto* rt = GetComponent<eui::RectTransform>();
  return rt ? rt->screenRect().height / UnitPixels() : 0.0f;
}

float ListScroll::ContentHeight() const {
  if (!content) return 0;
  const eui::ScreenRect c = content->screenRect();
  const float top = c.y + c.height;
  float lowest = 0;
  for (engine::Transform* child : content->transform().children()) {
    if (!child->gameObject().activeSelf()) continue;
    auto* rt = child->gameObject().GetComponent<eui::RectTransform>();
    if (!rt) continue;
    lowest = std::max(lowest, top - rt->screenRect().y);
  }
  return lowest / UnitPixels() + (lowest > 0 ? bottomPadding : 0.0f);
}

float ListScroll::MaxOffset() const { return std::max(0.0f, ContentHeight() - ViewHeight()); }

void ListScroll::ScrollTo(float offset) {
  velocity_ = 0;
  offset_ = std::clamp(offset, 0.0f, MaxOffset());
  Apply();
}

void ListScroll::ShowRow(const eui::RectTransform& row) {
  auto* rt = GetComponent<eui::RectTransform>();
  if (!rt) return;
  const eui::ScreenRect view = rt->screenRect();
  const eui::ScreenRect r = row.screenRect();
  const float unit = UnitPixels();
  float offset = offset_;
  if (r.y + r.height > view.y + view.height)
    offset -= (r.y + r.height - (view.y + view.height)) / unit;
  else if (r.y < view.y)
    offset += (view.y - r.y) / unit;
  if (offset != offset_) ScrollTo(offset);
}

void ListScroll::OnBeginDrag(eui::PointerEventData& e) {
  dragging_ = true;
  velocity_ = 0;
  // A drag that starts on a row scrolls the list; the row is not pressed.
  e.eligibleForClick = false;
}

void ListScroll::OnDrag(eui::PointerEventData& e) {
  const float moved = e.delta.y / UnitPixels();
  const float before = offset_;
  offset_ = std::clamp(offset_ + moved, 0.0f, MaxOffset());
  const float dt = std::max(1e-3f, engine::Time::unscaledDeltaTime());
  // The fling carries on at the speed of the last moves.
  velocity_ = 0.5f * velocity_ + 0.5f * (offset_ - before) / dt;
  Apply();
  e.Use();
}

void ListScroll::OnEndDrag(eui::PointerEventData&) { dragging_ = false; }

void ListScroll::OnScroll(eui::PointerEventData& e) {
  ScrollTo(offset_ - e.scrollDelta * wheelStep);
  e.Use();
}

void ListScroll::FollowFocus() {
  auto* system = eui::UISystem::Current();
  const eui::Selectable* focus = system ? system->keyboardFocus() : nullptr;
  if (focus == lastFocus_) return;
  lastFocus_ = focus;
  if (!focus || !content) return;
  for (const engine::Transform* t = &focus->transform(); t; t = t->parent())
    if (t == &content->transform()) {
      if (auto* rt = focus->GetComponent<eui::RectTransform>()) ShowRow(*rt);
      return;
    }
}

void ListScroll::LateUpdate() {
  if (!dragging_ && velocity_ != 0) {
    const float dt = engine::Time::unscaledDeltaTime();
    offset_ += velocity_ * dt;
    velocity_ *= std::exp(-flingDamping * dt);
    if (std::abs(velocity_) < 20 || offset_ <= 0 || offset_ >= MaxOffset()) velocity_ = 0;
  }
  // Rows may have gone (a filter): the window never stays past the end.
  offset_ = std::clamp(offset_, 0.0f, MaxOffset());
  Apply();
  FollowFocus();
  ShowBar();
}

void ListScroll::Apply() {
  if (content) content->anchoredPosition = {content->anchoredPosition.x, offset_};
}

void ListScroll::ShowBar() {
  const float max = MaxOffset();
  const bool needed = max > 0.5f;
  if (track && track->activeSelf() != needed) track->SetActive(needed);
  if (!needed || !thumb || !track) return;
  auto* trackRect = track->GetComponent<eui::RectTransform>();
  if (!trackRect) return;
  const float length = trackRect->size().y;
  const float h = std::clamp(length * ViewHeight() / std::max(1.0f, ContentHeight()), 40.0f,
                             std::max(40.0f, length));
  thumb->sizeDelta = {thumb->sizeDelta.x, h};
  thumb->anchoredPosition = {0, -(length - h) * offset_ / max};
}

ListScroll* MakeScrollList(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                           const Place& place, float spacing, bool stack) {
  engine::GameObject* go = MakeNode(scene, parent, name, place);
  go->AddComponent<eui::RectMask>();
  // Invisible, but it takes the drags and the wheel between the rows.
  go->AddComponent<eui::Image>()->color = engine::Color(0, 0, 0, 0);
  auto* scroll = go->AddComponent<ListScroll>();
  engine::GameObject* content = scene.CreateObject("Content", &go->transform());
  auto* rt = content->AddComponent<eui::RectTransform>();
  rt->anchorMin = {0, 1};
  rt->anchorMax = {1, 1};
  rt->pivot = {0.5f, 1};
  rt->anchoredPosition = {0, 0};
  // Room on the right for the bar.
  rt->sizeDelta = {-28, place.fill ? 0 : place.size.y};
  if (stack) content->AddComponent<ListLayout>()->spacing = spacing;
  scroll->content = rt;
  engine::GameObject* track = MakeNode(scene, &go->transform(), "Track", Place::Fill());
  auto* trackRect = track->GetComponent<eui::RectTransform>();
  trackRect->anchorMin = {1, 0};
  trackRect->anchorMax = {1, 1};
  trackRect->pivot = {1, 0.5f};
  trackRect->anchoredPosition = {-4, 0};
  trackRect->sizeDelta = {12, -16};
  auto* trackImage = track->AddComponent<eui::Image>();
  trackImage->color = engine::Color(1, 1, 1, 0.12f);
  trackImage->cornerRadius = 6;
  trackImage->raycastTarget = false;
  engine::GameObject* thumb =
      MakeNode(scene, &track->transform(), "Thumb", Place::Anchored({0.5f, 1}, {0, 0}, {12, 60}));
  auto* thumbImage = thumb->AddComponent<eui::Image>();
  thumbImage->color = palette::kGold;
  thumbImage->cornerRadius = 6;
  thumbImage->raycastTarget = false;
  scroll->track = track;
  scroll->thumb = thumb->GetComponent<eui::RectTransform>();
  return scroll;
}

}  // namespace com::quennerbolt::morvantis::ui
