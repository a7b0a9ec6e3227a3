/*
 * Runs the kit's controls: per-frame upkeep of focus rings, label outlines and stacked rows, and
 * the input handling of sliders, toggles and popups. User input on a slider or toggle ends in
 * SetIndex or SetOn with notify set, which update the picture first and raise the event only if
 * the value changed.
 */
#include "game/ui/Controls.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UISystem.h"

namespace com::quennerbolt::morvantis::ui {

namespace eui = engine::ui;
using engine::Color;
using engine::Vector2;

// ---- FocusFrame

void FocusFrame::LateUpdate() {
  auto* control = GetComponent<eui::Selectable>();
  if (!control) return;
  const bool focused = control->hasKeyboardFocus();
  if (ring && ring->activeSelf() != focused) ring->SetActive(focused);
  // A control that cannot be pressed dims its label too (unless its look says otherwise).
  const bool dim = !control->IsInteractable() && control->disabledColor.a < 1;
  // Labels are touched only when the dimmed state flips, so a tint set elsewhere survives until
  // the next flip.
  if (dim == dimmed_) return;
  dimmed_ = dim;
  for (auto* text : control->gameObject().GetComponentsInChildren<eui::Text>(true))
    text->tint = dim ? engine::Color(0.7f, 0.7f, 0.7f, 0.55f) : engine::Color(1, 1, 1, 1);
}

// ---- ContrastOutline

void ContrastOutline::LateUpdate() {
  auto* text = GetComponent<eui::Text>();
  auto* outline = GetComponent<eui::Outline>();
  if (!text || !outline) return;
  const Color c = text->color;
  // Green weighs most and blue least: white text gives 1 and gets the dark outline, while pure
  // blue gives 0.114 and gets the light one.
  const float luminance = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  outline->effectColor =
      luminance > 0.5f ? Color(0.06f, 0.05f, 0.08f, 0.9f) : Color(1.0f, 0.97f, 0.90f, 0.9f);
}

// ---- Slider

float Slider::FillAmount() const {
  // With 5 steps at index 2, `hasZero` gives 3/5 = 0.6 and the other form 2/4 = 0.5. A count below
  // 1 is treated as 1, which avoids a division by zero.
  const int n = std::max(1, count);
  if (hasZero) return static_cast<float>(index_ + 1) / static_cast<float>(n);
  return n > 1 ? static_cast<float>(index_) / static_cast<float>(n - 1) : 1.0f;
}

void Slider::SetIndex(int i, bool notify) {
  // The inner max keeps the upper bound from falling below 0 when `count` is 0, as std::clamp
  // needs ordered bounds.
  i = std::clamp(i, 0, std::max(0, count - 1));
  const bool changed = i != index_;
  index_ = i;
  if (fill) fill->SetFillAmount(FillAmount());
  if (notify && changed) onChanged.Invoke(index_);
}

int Slider::IndexAt(Vector2 screen) const {
  auto* rt = GetComponent<eui::RectTransform>();
  if (!rt) return index_;
  eui::ScreenRect r = rt->screenRect();
  if (r.width <= 0) return index_;
  // Stopping short of 1 keeps the right edge on a real step: with 10 steps, 0.99 gives 9.9 and so
  // index 9, where 1.0 would give 10.
  const float x = std::clamp((screen.x - r.x) / r.width, 0.0f, 0.99f);
  return static_cast<int>(std::floor(static_cast<float>(std::max(1, count)) * x));
}

void Slider::OnPointerDown(eui::PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (e.button != 0 || !IsInteractable()) return;
  if (iterate)
    SetIndex((index_ + 1) % std::max(1, count), true);
  else
    SetIndex(IndexAt(e.position), true);
  e.Use();
}

void Slider::OnBeginDrag(eui::PointerEventData&) {}

void Slider::OnDrag(eui::PointerEventData& e) {
  if (!IsInteractable() || iterate) return;
  SetIndex(IndexAt(e.position), true);
  e.Use();
}

bool Slider::OnMove(Vector2 direction) {
  if (direction.x == 0) return false;
  // SetIndex clamps, so a step past either end changes nothing and raises no event, yet the move
  // still counts as handled.
  SetIndex(index_ + (direction.x > 0 ? 1 : -1), true);
  return true;
}

void Slider::OnSubmit() {
  if (iterate) SetIndex((index_ + 1) % std::max(1, count), true);
}

// ---- Toggle

void Toggle::Awake() {
  Button::Awake();
  onClick += [this] { SetOn(!on_, true); };
  Show();
}

void Toggle::SetOn(bool on, bool notify) {
  const bool changed = on != on_;
  on_ = on;
  Show();
  if (notify && changed) onChange.Invoke(on_);
}

void Toggle::Show() {
  if (track) track->color = on_ ? onColor : offColor;
  if (knob) {
    // Anchor and pivot share the same x, so the knob's edge meets the track's end whatever its
    // width.
    knob->anchorMin = knob->anchorMax = {on_ ? 1.0f : 0.0f, 0.5f};
    knob->pivot = {on_ ? 1.0f : 0.0f, 0.5f};
  }
}

// ---- ListLayout

void ListLayout::Arrange() {
  // y runs downwards from the top edge: with no padding, spacing 16 and rows 80 high, the rows
  // land at 0, -96 and -192. Inactive children take no space.
  float y = -padding;
  for (engine::Transform* child : transform().children()) {
    if (!child->gameObject().activeSelf()) continue;
    auto* rt = child->gameObject().GetComponent<eui::RectTransform>();
    if (!rt) continue;
    rt->anchorMin = rt->anchorMax = {0.5f, 1.0f};
    rt->pivot = {0.5f, 1.0f};
    rt->anchoredPosition = {rt->anchoredPosition.x, y};
    y -= rt->sizeDelta.y + spacing;
  }
}

void ListLayout::LateUpdate() { Arrange(); }

// ---- Popup

void Popup::Show() { gameObject().SetActive(true); }

void Popup::Hide() {
  // A second Hide stops here, so onClosed is raised once per closing.
  if (!IsShowing()) return;
  gameObject().SetActive(false);
  onClosed.Invoke();
}

bool Popup::IsShowing() const { return gameObject().activeSelf(); }

void Popup::Update() {
  if (!closeOnEscape || !eui::UISystem::KeyFree(engine::Key::Escape)) return;
  eui::UISystem::ClaimKey(engine::Key::Escape);
  Hide();
}

}  // namespace com::quennerbolt::morvantis::ui
