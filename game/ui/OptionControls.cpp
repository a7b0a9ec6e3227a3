/*
 * Ties interface controls to stored settings. When enabled, a slider, button group, toggle or text
 * field shows the value held in Setting; when the player changes it, the new value is stored first
 * and listeners are told afterwards, where the control has an event for them. StarSlider keeps the
 * two directions apart with the update flag of SetIndex. The remaining components handle a
 * button's look, a short lock after a click, and quitting.
 */
#include "game/ui/OptionControls.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UI.h"
#include "game/events/Invoker.h"
#include "game/locale/LocaleManager.h"
#include "game/ui/Controls.h"

namespace com::quennerbolt::morvantis::ui {

namespace eui = engine::ui;

// ---- StarSlider

void StarSlider::Awake() {
  // Also called again by a builder that sets the values after creation.
  if (!slider_) {
    // Looked up and hooked only once, so a repeated Awake copies the settings below again without
    // adding a second handler.
    slider_ = GetComponent<Slider>();
    if (slider_) slider_->onChanged += [this](int i) { SetIndex(i, true); };
  }
  if (slider_) {
    slider_->count = static_cast<int>(values.size());
    slider_->hasZero = hasZero;
    slider_->iterate = iterate;
    if (!fillImage) fillImage = slider_->fill;
    if (!fillText) fillText = slider_->valueText;
  }
  if (!allowText && fillText) fillText->gameObject().SetActive(false);
}

int StarSlider::StartingIndex() const {
  // The setting holds the value, not its position: with values 5, 10, 20 a stored 10 gives index
  // 1, while a stored 7 is not listed and gives defaultIndex.
  const int stored = Setting::Get(property);
  auto it = std::find(values.begin(), values.end(), stored);
  if (it == values.end()) return defaultIndex;
  return static_cast<int>(it - values.begin());
}

// Only draws: a default shown for an unlisted value is not written to the setting.
void StarSlider::OnEnable() { SetIndex(StartingIndex(), false); }

void StarSlider::LateUpdate() {
  // The description follows the language.
  if (languageVersion_ != LocaleManager::LanguageVersion()) SetIndex(shown_, false);
}

void StarSlider::SetIndex(int index, bool update) {
  const int n = static_cast<int>(values.size());
  if (n == 0) return;
  index = std::clamp(index, 0, n - 1);
  // Picking the value already stored ends here, with no redraw, write or changed event.
  if (update && Setting::Get(property) == values[static_cast<size_t>(index)]) return;
  shown_ = index;
  languageVersion_ = LocaleManager::LanguageVersion();
  if (slider_) {
    slider_->hasZero = hasZero;
    slider_->SetIndex(index);
  }
  if (fillImage) {
    // With five values, index 2 fills 3/5 = 0.6 when hasZero is set and 2/4 = 0.5 when it is not.
    // A single value without hasZero fills the bar, which avoids dividing by zero.
    const float fill = hasZero ? static_cast<float>(index + 1) / static_cast<float>(n)
                       : n > 1 ? static_cast<float>(index) / static_cast<float>(n - 1)
                               : 1.0f;
    fillImage->SetFillAmount(fill);
  }
  if (fillText) {
    // Descriptions count only when there is one for each value; otherwise the number itself is
    // shown. A format then takes that text as its argument.
    std::string shown = descriptions.size() == values.size()
                            ? LocaleManager::Localized(descriptions[static_cast<size_t>(index)])
                            : std::to_string(values[static_cast<size_t>(index)]);
    if (!format.empty()) shown = LocaleManager::Localized(format, {shown});
    fillText->text = shown;
  }
  if (!update) return;
  Setting::Set(property, values[static_cast<size_t>(index)]);
  changed.Invoke();
}

// Steps from the stored value, not the shown one, and wraps: with five values, index 4 goes on to
// 0.
void StarSlider::Increment() {
  const int n = static_cast<int>(values.size());
  if (n) SetIndex((StartingIndex() + 1) % n, true);
}

void StarSlider::Decrement() {
  const int n = static_cast<int>(values.size());
  if (!n) return;
  const int i = StartingIndex() - 1;
  SetIndex(i < 0 ? n - 1 : i, true);
}

// ---- VolumeSetting

void VolumeSetting::SetIndex(int index, bool update) {
  StarSlider::SetIndex(index, update);
  // Taken from the setting, since the base call may have stored nothing. A stored 7 gives 0.7, and
  // this runs on a mere redraw too.
  engine::AudioListener::SetVolume(static_cast<float>(Setting::Get(property)) / 10.0f);
  // The first call sets the volume but stays silent, even if it is an update.
  if (first) {
    first = false;
    return;
  }
  if (!update || !source || !soundOnChange) return;
  const float scale = engine::Time::timeScale();
  // The time scale is 1 only while the sample is started; the saved scale is put back in the same
  // call, so a scale of 0 returns to 0.
  engine::Time::SetTimeScale(1);
  if (source->isPlaying()) source->Stop();
  source->PlayOneShot(soundOnChange);
  engine::Time::SetTimeScale(scale);
}

// ---- IconButton

void IconButton::Awake() {
  if (!button) button = GetComponent<eui::Button>();
  if (!textField) textField = GetComponentInChildren<eui::Text>(true);
  if (!background) background = GetComponent<eui::Image>();
  Refresh();
}

void IconButton::Selected(bool value) {
  selected_ = value;
  Refresh();
}

void IconButton::Refresh() {
  // A button that is not selectable takes the standard look here even when selected, and its
  // interactable state is left alone below.
  const bool shown = selectable && selected_;
  if (textField) textField->color = shown ? selectedText : unselectedText;
  if (background) {
    background->color = shown ? imgSelectedColor : imgStandardColor;
    // Our look: the chosen one also wears a ring.
    background->borderColor = shown ? selectedColor : engine::Color(1.0f, 0.96f, 0.86f, 0.85f);
    background->borderWidth = shown ? 6.0f : 3.0f;
  }
  if (button && selectable) {
    // The chosen button cannot be pressed again; picking another one in the group frees it.
    button->SetInteractable(!selected_);
    // Chosen is not disabled: it keeps its colours.
    button->disabledColor =
        shown ? engine::Color(1, 1, 1, 1) : engine::Color(0.6f, 0.6f, 0.6f, 0.5f);
  }
}

// ---- IconButtonGroup

void IconButtonGroup::Awake() {
  if (buttons.empty()) buttons = gameObject().GetComponentsInChildren<IconButton>(true);
  for (IconButton* b : buttons) {
    // Fetched here as well, so the group does not depend on the child's own Awake having run
    // first.
    if (!b->button) b->button = b->GetComponent<eui::Button>();
    if (b->button) {
      // The value is copied into the handler, so groupValue must be set before this runs.
      const int v = b->groupValue;
      b->button->onClick += [this, v] {
        SetValue(v);
        changed.Invoke(v);
      };
    }
  }
}

void IconButtonGroup::OnEnable() {
  const int stored = Setting::Get(property);
  // A stored value that matches no button leaves them all unselected.
  for (IconButton* b : buttons) b->Selected(b->groupValue == stored);
}

void IconButtonGroup::SetValue(int v) {
  Setting::Set(property, v);
  for (IconButton* b : buttons) b->Selected(b->groupValue == v);
}

// ---- OptionToggle

void OptionToggle::Awake() {
  toggle_ = GetComponent<Toggle>();
  if (toggle_)
    toggle_->onChange += [this](bool on) {
      // A toggle with no property name stores nothing and just raises OnChange.
      if (*property.name) Setting::Set(property, on ? 1 : 0);
      OnChange.Invoke(on);
    };
}

void OptionToggle::OnEnable() {
  if (!toggle_ || !*property.name) return;
  toggle_->SetOn(Setting::IsOn(property));
}

void OptionToggle::LateUpdate() {
  if (!followStored || !toggle_ || !*property.name) return;
  const bool on = Setting::IsOn(property);
  // Checked each frame, but the toggle is touched only when it differs from the setting.
  if (toggle_->isOn() != on) toggle_->SetOn(on);
}

bool OptionToggle::Selected() const { return toggle_ && toggle_->isOn(); }

void OptionToggle::Selected(bool value) {
  if (toggle_) toggle_->SetOn(value, true);
}

// ---- InputFieldSetting

void InputFieldSetting::Awake() {
  if (!field) field = GetComponent<eui::InputField>();
  if (field)
    field->onValueChanged += [this](const std::string& text) { Setting::Set(property, text); };
}

void InputFieldSetting::OnEnable() {
  if (field) field->SetText(Setting::Get(property));
}

// ---- PreventDoubleClick

void PreventDoubleClick::Awake() {
  if (!button) button = GetComponent<eui::Button>();
  if (!button) return;
  button->onClick += [this] {
    button->SetInteractable(false);
    // The delayed call may outlive this component. Once alive_ is gone the lock fails, and neither
    // this nor the button is used.
    std::weak_ptr<int> alive = alive_;
    I::Add(
        [this, alive] {
          if (alive.lock()) button->SetInteractable(true);
        },
        0.2f, true);
  };
}

// ---- ExitButton

void ExitButton::Awake() {
  if (!bt) bt = GetComponent<eui::Button>();
  if (bt) bt->onClick += [] { engine::Platform::Quit(); };
}

}  // namespace com::quennerbolt::morvantis::ui
