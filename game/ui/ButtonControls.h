#pragma once
// Small button helpers: a button that opens an address in the browser (`LinkButton`), a button
// with two states that colours its picture by the state (`ToogleImageButton`), and the pointer's
// press and drag as callback lists (`ClickTrigger`).
#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UI.h"

namespace com::quennerbolt::morvantis::ui {

class LinkButton : public engine::Behaviour {
 public:
  std::string url;
  engine::ui::Button* bt = nullptr;
  // How the address is opened (the platform's browser unless a test sets it); true: opened.
  static inline std::function<bool(const std::string&)> open;
  void Awake() override;
  // What a press does: opens `url`, unless it is empty.
  void Open();
};

// The pointer's press and drag on its object, as callback lists.
class ClickTrigger : public engine::Behaviour {
 public:
  engine::Event<engine::ui::PointerEventData&> OnClick;
  engine::Event<engine::ui::PointerEventData&> OnDrag;
  engine::ui::PointerEvents* trigger = nullptr;
  void Awake() override;
};

}  // namespace com::quennerbolt::morvantis::ui

namespace com::quennerbolt::morvantis {

// Each press flips `selected`, colours `image` with `selectedColor` (selected) or `color`, and
// raises OnChange with the new state.
class ToogleImageButton : public engine::Behaviour {
 public:
  engine::Event<bool> OnChange;
  bool selected = false;
  engine::ui::Image* image = nullptr;
  engine::Color selectedColor{0, 1, 0, 1};
  engine::Color color{1, 1, 1, 1};
  engine::ui::Button* button = nullptr;

  bool interactable() const;
  void interactable(bool value);
  // Sets the state without raising OnChange.
  void SetSelected(bool value);
  void Awake() override;

 private:
  void Recolour();
};

}  // namespace com::quennerbolt::morvantis
