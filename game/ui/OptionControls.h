#pragma once
// The option controls of the settings and menu screens, each over a widget of the kit and most
// bound to one stored key: the star slider (one of a fixed list of values), the volume slider
// (also the master volume), the icon button and its group (one integer), the option toggle, the
// text field setting (a name), the guard against double presses and the quit button.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "game/match/Setting.h"

namespace engine {
class AudioSource;
class AudioClip;
namespace ui {
class Button;
class Image;
class InputField;
class Text;
}  // namespace ui
}  // namespace engine

namespace com::quennerbolt::morvantis::ui {

class Slider;
class Toggle;

// A slider over `values`, bound to the integer stored under `property`. Shows the stored value's
// step (the key's default when nothing is stored; `defaultIndex` when the value is not among the
// values, storing nothing until the user changes it); a change by the user stores the value and
// raises `changed`. The label on it shows the localised description of the value when
// `descriptions` are given, else the value, put into the localised `format` when there is one.
class StarSlider : public engine::Behaviour {
 public:
  bool allowText = true;
  bool iterate = false;
  bool hasZero = true;
  int defaultIndex = 0;
  std::vector<int> values;
  std::vector<std::string> descriptions;
  engine::ui::Text* fillText = nullptr;
  std::string format;
  engine::ui::Image* fillImage = nullptr;
  IntSetting property{"", 0, 0, 0};
  engine::Event<> changed;

  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

  int StartingIndex() const;
  virtual void SetIndex(int index, bool update);
  void Increment();
  void Decrement();
  Slider* slider() const { return slider_; }

 protected:
  Slider* slider_ = nullptr;
  int languageVersion_ = -1;
  int shown_ = 0;
};

// The volume slider: also sets the master volume to the stored value ÷ 10 (default 9); every
// change after the first plays `soundOnChange` on `source` (at normal time scale).
class VolumeSetting : public StarSlider {
 public:
  engine::AudioSource* source = nullptr;
  std::shared_ptr<engine::AudioClip> soundOnChange;
  bool first = true;
  void SetIndex(int index, bool update) override;
};

// A button of a group: selected it shows `selectedText` on its label and `imgSelectedColor` on its
// face and cannot be pressed; `dataLink` names the screen it opens from the main menu.
class IconButton : public engine::Behaviour {
 public:
  int groupValue = 0;
  bool selectable = true;
  std::string dataLink;
  engine::Color selectedColor{1, 0, 0, 1};
  engine::Color imgSelectedColor{1, 1, 1, 1};
  engine::Color imgStandardColor{0.5f, 0.5f, 0.5f, 1};
  engine::Color selectedText{1, 0, 0, 1};
  engine::Color unselectedText{1, 1, 1, 1};
  engine::ui::Button* button = nullptr;
  engine::ui::Text* textField = nullptr;
  engine::ui::Image* background = nullptr;

  bool Selected() const { return selected_; }
  void Selected(bool value);
  void Awake() override;
  void Refresh();

 private:
  bool selected_ = false;
};

// The icon buttons below it (or those given in `buttons`) pick one integer stored under
// `property`.
class IconButtonGroup : public engine::Behaviour {
 public:
  IntSetting property{"", 0, 0, 0};
  std::vector<IconButton*> buttons;
  // Raised after the user picked a value.
  engine::Event<int> changed;
  void Awake() override;
  void OnEnable() override;
  void SetValue(int v);
};

// A toggle bound to the flag stored under `property` (1 on, 0 off; absent: the key's default).
class OptionToggle : public engine::Behaviour {
 public:
  IntSetting property{"", 0, 0, 0};
  engine::Event<bool> OnChange;
  // Shows the stored flag every frame, for a flag also changed elsewhere (full screen by F11).
  bool followStored = false;
  bool Selected() const;
  void Selected(bool value);
  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  Toggle* toggle_ = nullptr;
};

// A text field bound to the text stored under `property`: every change is stored at once.
class InputFieldSetting : public engine::Behaviour {
 public:
  TextSetting property{"", "", 0};
  engine::ui::InputField* field = nullptr;
  void Awake() override;
  void OnEnable() override;
};

// A press makes the button unpressable for 0.2 s of real time.
class PreventDoubleClick : public engine::Behaviour {
 public:
  engine::ui::Button* button = nullptr;
  void Awake() override;

 private:
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// A press quits the application.
class ExitButton : public engine::Behaviour {
 public:
  engine::ui::Button* bt = nullptr;
  void Awake() override;
};

}  // namespace com::quennerbolt::morvantis::ui
