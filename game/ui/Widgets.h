#pragma once
// The game's widget kit: every screen (the menus, the settings, the match display, popups) is
// built from these, in one look: dark panels with a cream border, a bevel lip and a faint gloss;
// bold text with an outline and a drop shadow; bevelled buttons that click. Sizes and positions are
// canvas units of the 1920 × 1080 reference canvas.
//
// Every pressable control carries a stable control name (`Selectable::controlName`, also the name
// of its object) that scripts and tests press it by, and a focus ring that shows while the
// keyboard's focus is on it (Tab and the arrows move it, Enter or Space presses).
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/UI.h"
#include "game/ui/Controls.h"

namespace engine {
class Scene;
}

namespace com::quennerbolt::morvantis::ui {

class ListScroll;
class DropDown;

// The colours of our look.
namespace palette {
inline const engine::Color kPanel{0.10f, 0.09f, 0.12f, 0.92f};
inline const engine::Color kPanelBorder{1.0f, 0.96f, 0.86f, 0.85f};
inline const engine::Color kOutline{0.06f, 0.05f, 0.08f, 0.9f};
inline const engine::Color kCream{1.0f, 0.97f, 0.90f, 1.0f};
inline const engine::Color kGold{1.0f, 0.84f, 0.3f, 1.0f};
inline const engine::Color kMuted{0.8f, 0.82f, 0.86f, 1.0f};
inline const engine::Color kGreen{0.2f, 0.62f, 0.3f, 1.0f};
inline const engine::Color kBlue{0.17f, 0.45f, 0.8f, 1.0f};
inline const engine::Color kOrange{0.85f, 0.45f, 0.12f, 1.0f};
inline const engine::Color kRed{0.7f, 0.2f, 0.18f, 1.0f};
inline const engine::Color kGrey{0.3f, 0.32f, 0.38f, 1.0f};
inline const engine::Color kAmber{0.95f, 0.72f, 0.25f, 1.0f};
inline const engine::Color kVeil{0.02f, 0.03f, 0.05f, 0.5f};
inline const engine::Color kFocus{1.0f, 0.84f, 0.3f, 1.0f};
}  // namespace palette

// Where a widget sits in its parent: `At` puts its centre `position` away from the parent's
// centre; `Anchored` puts the same point of the widget `position` away from the `anchor` point of
// the parent ((0,0) bottom-left … (1,1) top-right: Anchored({1,1}, {-20,-20}, size) has its
// top-right corner 20 units in from the parent's); or it is stretched over the whole parent.
struct Place {
  engine::Vector2 anchor{0.5f, 0.5f};
  engine::Vector2 position{0, 0};
  engine::Vector2 size{100, 100};
  bool fill = false;

  // Centred on the parent's centre.
  static Place At(engine::Vector2 position, engine::Vector2 size) {
    return {{0.5f, 0.5f}, position, size, false};
  }
  static Place Anchored(engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size) {
    return {anchor, position, size, false};
  }
  static Place Fill() { return {{0.5f, 0.5f}, {0, 0}, {0, 0}, true}; }
};

// How a panel is drawn.
struct PanelLook {
  float radius = 28;
  float bevel = 6;
  float gloss = 0;
  float border = 3;
  engine::Color borderColor = palette::kPanelBorder;
  bool dropShadow = false;
};

// Pictures for icon buttons, drawn from the font's symbols or from rounded shapes.
enum class Icon { Pause, Play, Camera, Replay, Back, Settings, Close, Star, Home, Check };

// A full-screen canvas at `order` (higher draws above, gets the pointer and the keyboard first).
engine::GameObject* MakeScreen(engine::Scene& scene, const std::string& name, int order,
                               engine::Transform* parent = nullptr);
// An empty widget (a rectangle to hang others on).
engine::GameObject* MakeNode(engine::Scene& scene, engine::Transform* parent,
                             const std::string& name, const Place& place);
// A see-through colour over the whole parent (takes presses when `blocks`).
engine::GameObject* MakeVeil(engine::Scene& scene, engine::Transform* parent,
                             engine::Color color = palette::kVeil, bool blocks = true);
// The wait spinner: a ring of twelve dots of `dotSize` at `ringRadius` that fill and empty in turn.
engine::GameObject* MakeWaitSpinner(engine::Scene& scene, engine::Transform* parent,
                                    const Place& place, float ringRadius, float dotSize);
engine::GameObject* MakePanel(engine::Scene& scene, engine::Transform* parent,
                              const std::string& name, const Place& place,
                              engine::Color color = palette::kPanel, const PanelLook& look = {});
// Bold outlined text that shrinks to fit its place (down to half its size).
engine::ui::Text* MakeLabel(engine::Scene& scene, engine::Transform* parent,
                            const std::string& name, const std::string& text, const Place& place,
                            float fontSize, engine::Color color = palette::kCream,
                            engine::ui::TextAnchor alignment = engine::ui::TextAnchor::MiddleCenter,
                            float outline = 3);
// A button with a text label (the label is its child "Label"); `control` names it.
engine::ui::Button* MakeButton(engine::Scene& scene, engine::Transform* parent,
                               const std::string& control, const std::string& text,
                               const Place& place, engine::Color color = palette::kBlue);
// A round button with a picture (child "Icon").
engine::ui::Button* MakeIconButton(engine::Scene& scene, engine::Transform* parent,
                                   const std::string& control, Icon icon, const Place& place,
                                   engine::Color color = palette::kAmber);
// Changes the picture of an icon button (a pause button that becomes a play button).
void SetIcon(engine::ui::Button* button, Icon icon);
// A slider of `count` steps with its value written on it (child "Value").
Slider* MakeSlider(engine::Scene& scene, engine::Transform* parent, const std::string& control,
                   int count, const Place& place);
// An on/off switch with a caption on its left (the caption fills the place left of the switch).
Toggle* MakeToggle(engine::Scene& scene, engine::Transform* parent, const std::string& control,
                   const std::string& caption, const Place& place);
// A one-line text field (children "Text" and "Placeholder").
engine::ui::InputField* MakeTextField(engine::Scene& scene, engine::Transform* parent,
                                      const std::string& control, const Place& place,
                                      const std::string& placeholder = "");
// A column that stacks its rows from the top.
ListLayout* MakeList(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                     const Place& place, float spacing = 16);
// A list that scrolls inside `place` (drag, wheel, keyboard; a bar on its right while it
// overflows): put its rows under `scroll->content`, which stacks them from the top `spacing` apart
// when `stack` (else place them yourself from the content's top). Built in game/ui/ListScroll.cpp.
ListScroll* MakeScrollList(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                           const Place& place, float spacing = 16, bool stack = true);
// A popup on its own canvas (`order`), hidden; put its controls under `popup->content`.
Popup* MakePopup(engine::Scene& scene, const std::string& name, engine::Vector2 size,
                 int order = 60);

// The label of a button made by MakeButton (its first text).
engine::ui::Text* ButtonLabel(engine::ui::Button* button);

// Controls a person could press now: active, interactable, not faded out, with an area on screen
// and not covered by another widget at their centre.
bool IsPressable(const engine::ui::Selectable& control);
// The named controls that are pressable now (in reading order, the topmost canvas's first).
std::vector<engine::ui::Selectable*> PressableControls(engine::Scene& scene);
// The pressable control of that name (nullptr: none on screen).
engine::ui::Selectable* FindControl(engine::Scene& scene, const std::string& name);
// For a control of that name inside a closed popup: the pressable control that opens the popup
// (nullptr: none).
engine::ui::Selectable* FindOpener(engine::Scene& scene, const std::string& name);

}  // namespace com::quennerbolt::morvantis::ui
