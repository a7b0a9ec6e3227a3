#pragma once
// The components of the widget kit (game/ui/Widgets.h builds them): the focus ring, the outline
// that keeps a label readable, the stepped slider, the on/off toggle, the list that stacks its
// rows, and the popup that keeps the keyboard to itself.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/UI.h"

namespace com::quennerbolt::morvantis::ui {

// Shows its ring (an outline a little larger than the control) while the keyboard's focus is on
// the control of the same object.
// A control that cannot be pressed also dims its labels.
class FocusFrame : public engine::Behaviour {
 public:
  engine::GameObject* ring = nullptr;
  void LateUpdate() override;

 private:
  bool dimmed_ = false;
};

// Keeps a label readable on any background: a dark outline around light text, a light one around
// dark text (the players' text colours can be either).
class ContrastOutline : public engine::Behaviour {
 public:
  void LateUpdate() override;
};

// A slider of `count` steps: a press or a drag picks the step under the pointer (the far right end
// picks the last one), Left and Right step while it has the keyboard's focus. With `iterate` a tap
// steps to the next value and wraps instead. The fill shows (index + 1) / count with `hasZero`,
// else index / (count − 1).
class Slider : public engine::ui::Selectable,
               public engine::ui::IDragHandler,
               public engine::ui::IBeginDragHandler {
 public:
  Slider() { pressedScale = 1; }
  int count = 10;
  bool hasZero = true;
  bool iterate = false;
  engine::ui::Image* fill = nullptr;
  engine::ui::Text* valueText = nullptr;
  // A step chosen by the user (press, drag, keys): its index.
  engine::Event<int> onChanged;

  int index() const { return index_; }
  // Shows step `i` (clamped to the steps); raises onChanged when `notify` and the step changed.
  void SetIndex(int i, bool notify = false);
  float FillAmount() const;
  // The step under a screen point (the pointer's place along the slider, clamped to 0..0.99).
  int IndexAt(engine::Vector2 screen) const;

  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnBeginDrag(engine::ui::PointerEventData& e) override;
  void OnDrag(engine::ui::PointerEventData& e) override;
  bool OnMove(engine::Vector2 direction) override;
  void OnSubmit() override;

 private:
  int index_ = 0;
};

// A two-state button: each press flips it and raises onChange with the new state. The knob sits
// right and wears `onColor` while on.
class Toggle : public engine::ui::Button {
 public:
  engine::ui::Image* track = nullptr;
  engine::ui::RectTransform* knob = nullptr;
  engine::Color onColor{0.25f, 0.66f, 0.32f, 1};
  engine::Color offColor{0.32f, 0.32f, 0.36f, 1};
  engine::Event<bool> onChange;

  bool isOn() const { return on_; }
  void SetOn(bool on, bool notify = false);
  void Awake() override;

 private:
  void Show();
  bool on_ = false;
};

// Stacks its active children from its top down, `spacing` apart, each at its own height,
// centred across.
class ListLayout : public engine::Behaviour {
 public:
  float spacing = 16;
  float padding = 0;
  void LateUpdate() override;
  // Places the rows now (also done every frame).
  void Arrange();
};

// A popup on its own canvas above the screens: a veil that takes every press, and a panel
// (`content`). While it shows, the keyboard reaches only its controls; Escape closes it when
// `closeOnEscape` (taking the key from the screens below).
class Popup : public engine::Behaviour {
 public:
  engine::Transform* content = nullptr;
  // The control whose press shows the popup (a script pressing a control inside the closed
  // popup presses this first, as a player would).
  engine::ui::Selectable* opener = nullptr;
  bool closeOnEscape = true;
  engine::Event<> onClosed;

  void Show();
  void Hide();
  bool IsShowing() const;
  void Update() override;
};

}  // namespace com::quennerbolt::morvantis::ui
