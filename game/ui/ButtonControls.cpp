/*
 * Connects buttons and pointer events to callbacks, for opening an address, passing on presses and
 * drags, and flipping a two-state picture button. The subscriptions are made in Awake with lambdas
 * that capture the component, and missing buttons or images are tolerated.
 */
#include "game/ui/ButtonControls.h"

#include "engine/platform/Platform.h"

namespace com::quennerbolt::morvantis::ui {

namespace eui = engine::ui;

void LinkButton::Awake() {
  if (!bt) bt = GetComponent<eui::Button>();
  if (bt) bt->onClick += [this] { Open(); };
}

void LinkButton::Open() {
  if (url.empty()) return;
  if (open)
    open(url);
  else
    engine::Platform::OpenURL(url);
}

void ClickTrigger::Awake() {
  trigger = GetComponent<eui::PointerEvents>();
  // The event source is added when the object has none, so both subscriptions below always have a
  // target.
  if (!trigger) trigger = gameObject().AddComponent<eui::PointerEvents>();
  trigger->onPointerDown += [this](eui::PointerEventData& e) { OnClick.Invoke(e); };
  trigger->onDrag += [this](eui::PointerEventData& e) { OnDrag.Invoke(e); };
}

}  // namespace com::quennerbolt::morvantis::ui

namespace com::quennerbolt::morvantis {

namespace eui = engine::ui;

void ToogleImageButton::Awake() {
  if (!button) button = GetComponent<eui::Button>();
  if (!image) image = GetComponent<eui::Image>();
  Recolour();
  if (button)
    button->onClick += [this] {
      // State and colour change before OnChange is raised, so a listener that reads `selected`
      // sees the new value.
      selected = !selected;
      Recolour();
      OnChange.Invoke(selected);
    };
}

bool ToogleImageButton::interactable() const { return button && button->interactable(); }

void ToogleImageButton::interactable(bool value) {
  if (button) button->SetInteractable(value);
}

void ToogleImageButton::SetSelected(bool value) {
  selected = value;
  Recolour();
}

void ToogleImageButton::Recolour() {
  if (image) image->color = selected ? selectedColor : color;
}

}  // namespace com::quennerbolt::morvantis
