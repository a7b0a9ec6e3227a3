#pragma once
// Runs the interface each frame: pointer events from engine::Input (mouse, or touches when there
// are any) raycast to the topmost widget; keys to the focused input field; then draws every
// canvas with Dear ImGui draw lists when a GPU is present.
#include <map>
#include <memory>
#include <vector>

#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/ui/UI.h"

namespace engine::ui {

class UIRenderer;
class InterfaceCache;

class UISystem : public Subsystem {
 public:
  // `gpu` false: headless (events and layout, no drawing).
  explicit UISystem(Engine& engine, bool gpu = false);
  ~UISystem() override;
  static UISystem* Current() { return current_; }

  // Raycast targets under a screen point, topmost first.
  std::vector<Graphic*> RaycastAll(Vector2 screen) const;
  GameObject* Raycast(Vector2 screen) const;
  // Whether the pointer (-1 the mouse, else a finger id) is over a widget that takes raycasts.
  bool IsPointerOverGameObject(int pointerId = -1) const;
  static bool IsPointerOverUI(int pointerId = -1) {
    return current_ && current_->IsPointerOverGameObject(pointerId);
  }
  // Pixels a press must move before a drag begins.
  float dragThreshold = 10;
  InputField* focusedField() const;

  // ---- the keyboard ----
  // The control the keyboard works on: Tab (Shift+Tab back) and the arrows move it among the
  // reachable controls, Enter or Space submits it. A pointer press takes it away (it shows only
  // while the keyboard is used). nullptr: none.
  Selectable* keyboardFocus() const;
  void SetKeyboardFocus(Selectable* s);
  // The controls the keyboard can reach now, in reading order (top to bottom, then left to right):
  // active, interactable and navigable, on the topmost canvas that holds any.
  std::vector<Selectable*> Reachable() const;
  // Whether a key went down this frame and the interface did not use it (the arrows that moved the
  // focus, Escape that ended the editing of a field). Screens take their keys through this.
  static bool KeyFree(Key key);
  // Marks a key of this frame as used (a popup that closed on Escape).
  static void ClaimKey(Key key);

  void BeginFrame() override;
  void Render() override;

  // Canvases in drawing order and their graphics in drawing order (for the painter and tests).
  std::vector<Canvas*> SortedCanvases() const;
  std::vector<Graphic*> DrawList(Canvas* canvas) const;

 private:
  struct PointerState {
    PointerEventData data;
    Component* hovered = nullptr;  // RectTransform of the object under the pointer
    Component* press = nullptr;
    Component* drag = nullptr;
    bool down = false;
  };
  bool Alive(Component* c) const;
  void ProcessPointer(int id, Vector2 pos, bool pressed, bool released, bool present);
  void Draw();
  void ProcessKeyboard(bool editing);

  static inline UISystem* current_ = nullptr;
  Engine& engine_;
  bool gpu_;
  std::unique_ptr<UIRenderer> renderer_;
  std::unique_ptr<InterfaceCache> cache_;
  std::map<int, PointerState> pointers_;
  InputField* focused_ = nullptr;
  Selectable* keyboardFocus_ = nullptr;
  std::vector<Key> claimed_;
};

}  // namespace engine::ui
