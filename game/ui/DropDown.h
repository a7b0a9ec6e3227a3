#pragma once
// Drop-down menus. `DropDownButton` opens and closes a list of buttons through its animator's
// "DropDown" trigger (states "Idle" and "DropDown"): every button it knows fires the trigger, and
// its own button first closes the linked drop-downs that are open. `DropDown` is the kit's choice
// list built on it (MakeDropDown): a button that shows the chosen option and, pressed, lists the
// options under itself (or over itself when there is no room below) on a layer above the screen;
// a pick, a press beside the list or Escape closes it. Long lists scroll.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UI.h"
#include "game/match/Setting.h"

namespace engine {
class Scene;
}

namespace com::quennerbolt::morvantis::ui {

class ListScroll;
struct Place;

namespace dropdown {
inline constexpr const char* kTrigger = "DropDown";
inline constexpr const char* kOpen = "DropDown";
inline constexpr const char* kIdle = "Idle";
}  // namespace dropdown

class DropDownButton : public engine::Behaviour {
 public:
  // Drop-downs that close when this one opens (a row of menus where one is open at a time).
  std::vector<DropDownButton*> linked;
  engine::Animator* anim = nullptr;
  // Its own button: opens and closes it.
  engine::ui::Button* button = nullptr;
  // Every button that opens or closes it (its own and those of its list).
  std::vector<engine::ui::Button*> buttons;

  // Makes a press of `b` open or close the drop-down (its own button also closes the linked ones).
  void AddButton(engine::ui::Button* b);
  // Opens it when closed, closes it when open.
  void Toggle();
  // Closes it if it is open.
  void CloseDropdown();
  // Whether its animator is in "DropDown" (or the trigger is set to take it there).
  bool IsOpen() const;

  void Awake() override;
  // The buttons below its object that were added after it are taken in too.
  void Start() override;

 private:
  void Pressed(engine::ui::Button* b);
};

// The kit's choice list: `AddOption` adds the options (each a named control), `SetIndex` chooses.
class DropDown : public DropDownButton {
 public:
  // The chosen option's index (−1: none yet) and a change by the user.
  int index() const { return index_; }
  engine::Event<int> onChanged;
  // Rows shown at most before the list scrolls.
  int maxRows = 6;

  // A row of the list: pressing it chooses it and closes the list. Its label may be localised.
  engine::ui::Button* AddOption(const std::string& control, const std::string& text);
  const std::vector<engine::ui::Button*>& options() const { return options_; }
  // Shows option `i` as chosen (clamped); raises onChanged when `notify` and it changed.
  void SetIndex(int i, bool notify = false);
  // The list's layer (a canvas of its own, shown while open), its box and its scroll.
  engine::GameObject* layer() const { return layer_; }
  ListScroll* scroll() const { return scroll_; }

  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend DropDown* MakeDropDown(engine::Scene& scene, engine::Transform* parent,
                                const std::string& control, const Place& place);
  void Opened();
  void Closed();
  void PlaceBox();

  std::vector<engine::ui::Button*> options_;
  int index_ = -1;
  bool shown_ = false;
  engine::GameObject* layer_ = nullptr;
  engine::ui::RectTransform* box_ = nullptr;
  ListScroll* scroll_ = nullptr;
  engine::ui::Text* label_ = nullptr;
};

// Binds a drop-down to a stored integer: option i stands for `values[i]` (0, 1, 2… when empty).
// Shown, it chooses the stored value's option (the first when the value is not among them);
// a pick by the user stores its value.
class DropDownSetting : public engine::Behaviour {
 public:
  DropDown* list = nullptr;
  IntSetting property{"", 0, 0, 0};
  std::vector<int> values;
  engine::Event<int> changed;  // the value stored by a pick
  // Wires the list (call once its options are added).
  void Bind(DropDown* dropDown);
  void OnEnable() override;
  void Show();
};

// A drop-down named `control` in `place`: its button shows the chosen option with an arrow.
DropDown* MakeDropDown(engine::Scene& scene, engine::Transform* parent, const std::string& control,
                       const Place& place);

}  // namespace com::quennerbolt::morvantis::ui
