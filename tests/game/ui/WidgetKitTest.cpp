// The widget kit through real frames: keyboard focus (Tab, arrows, Enter) over the controls of the
// topmost screen, the named controls a script can press, the slider, the toggle and the popup
// that keeps Escape and the keyboard to itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KitWorld.h"
#include "engine/ui/UISystem.h"
#include "game/ui/Widgets.h"
#include "support/World.h"

namespace ui = com::quennerbolt::morvantis::ui;
namespace eui = engine::ui;
using engine::Key;

using kit_test::KitWorld;

// The trace is Tab to B0, Down to B1, Tab to B2, Tab to Left, Right to Right, and Tab back to B0.
// The stop at B2 is passed without a check of its own.
TEST(WidgetKit, KeyboardFocusMovesInReadingOrderAndEnterPresses) {
  KitWorld w;
  w.Screen();
  EXPECT_EQ(w.Focus(), "") << "no focus ring until the keyboard is used";
  w.Key(Key::Tab);
  EXPECT_EQ(w.Focus(), "B0");
  w.Key(Key::Down);
  EXPECT_EQ(w.Focus(), "B1");
  w.Key(Key::Tab);
  w.Key(Key::Tab);
  EXPECT_EQ(w.Focus(), "Left") << "rows top to bottom, then left to right";
  w.Key(Key::Right);
  EXPECT_EQ(w.Focus(), "Right");
  w.Key(Key::Tab);
  EXPECT_EQ(w.Focus(), "B0") << "Tab wraps";
  w.Key(Key::Enter);
  ASSERT_EQ(w.presses.size(), 1u);
  EXPECT_EQ(w.presses[0], "B0");
  // The focused control shows its ring; a press of the mouse hides it.
  auto* b0 = dynamic_cast<eui::Button*>(ui::FindControl(w.scene(), "B0"));
  ASSERT_NE(b0, nullptr);
  // The ring is a child named "Focus" of the button, shown and hidden through its own active flag.
  EXPECT_TRUE(b0->transform().Find("Focus")->gameObject().activeSelf());
  w.world.input().MouseDown({5, 5});
  w.world.input().MouseUp({5, 5});
  w.world.Frames(2);
  EXPECT_EQ(w.Focus(), "");
  EXPECT_FALSE(b0->transform().Find("Focus")->gameObject().activeSelf());
}

TEST(WidgetKit, DisabledAndHiddenControlsAreNeitherReachedNorPressable) {
  KitWorld w;
  w.Screen();
  auto* b1 = dynamic_cast<eui::Button*>(ui::FindControl(w.scene(), "B1"));
  ASSERT_NE(b1, nullptr);
  // Two different ways to drop out: B1 stays visible but takes no press, while the object of Left
  // is switched off. B1 is looked up before it is disabled because FindControl would not return it
  // afterwards.
  b1->SetInteractable(false);
  ui::FindControl(w.scene(), "Left")->gameObject().SetActive(false);
  w.world.Frames(1);
  std::vector<std::string> names;
  for (auto* c : ui::PressableControls(w.scene())) names.push_back(c->controlName);
  EXPECT_EQ(names, (std::vector<std::string>{"B0", "B2", "Right"}));
  // Tab lands on B0, and Down would normally go to B1, so reaching B2 shows the skip.
  w.Key(Key::Tab);
  w.Key(Key::Down);
  EXPECT_EQ(w.Focus(), "B2") << "the disabled button is skipped";
}

TEST(WidgetKit, PopupKeepsTheKeyboardAndEscapeToItself) {
  KitWorld w;
  w.Screen();
  ui::Popup* popup = ui::MakePopup(w.scene(), "Popup", {600, 400});
  auto* ok =
      ui::MakeButton(w.scene(), popup->content, "Ok", "ok", ui::Place::At({0, 0}, {200, 80}));
  int closed = 0;
  popup->onClosed += [&] { ++closed; };
  popup->Show();
  w.world.Frames(1);
  std::vector<std::string> names;
  for (auto* c : ui::PressableControls(w.scene())) names.push_back(c->controlName);
  EXPECT_EQ(names, (std::vector<std::string>{"Ok"})) << "the veil covers the screen below";
  w.Key(Key::Tab);
  EXPECT_EQ(w.Focus(), "Ok");
  w.Key(Key::Down);
  EXPECT_EQ(w.Focus(), "Ok") << "the arrows stay inside the popup";
  // Escape closes the popup, and the screens below do not see it.
  bool escapeSeen = false;
  // Samples KeyFree in every LateUpdate and only ever sets the flag, so a single frame in which
  // Escape was left to others is remembered until the test looks.
  struct Watch : engine::Behaviour {
    bool* seen = nullptr;
    void LateUpdate() override {
      if (eui::UISystem::KeyFree(Key::Escape)) *seen = true;
    }
  };
  // LateUpdate writes through `seen` without checking it, so the pointer has to be set before the
  // next frame runs.
  w.scene().CreateObject("Watch")->AddComponent<Watch>()->seen = &escapeSeen;
  w.Key(Key::Escape);
  EXPECT_FALSE(popup->IsShowing());
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(escapeSeen);
  // The second press also proves the watcher: it does notice a free Escape, so the false above was
  // no accident.
  w.Key(Key::Escape);
  EXPECT_TRUE(escapeSeen) << "with the popup closed the screen gets Escape";
  (void)ok;
}

TEST(WidgetKit, SliderPicksTheStepUnderThePointerAndStepsWithTheArrows) {
  KitWorld w;
  engine::GameObject* root = ui::MakeScreen(w.scene(), "Screen", 20);
  ui::Slider* slider =
      ui::MakeSlider(w.scene(), &root->transform(), "Volume", 4, ui::Place::At({0, 0}, {800, 80}));
  std::vector<int> changes;
  slider->onChanged += [&](int i) { changes.push_back(i); };
  w.world.Frames(1);
  // Pointer positions are taken from the laid-out screen rectangle and not from the 800 by 80
  // given at creation, which need not be screen pixels.
  const eui::ScreenRect r = slider->GetComponent<eui::RectTransform>()->screenRect();
  struct Case {
    float at;  // fraction of the width
    int index;
  };
  // Each of the four steps covers a quarter of the width: 0.6 × 4 = 2.4 picks index 2. At the
  // right edge 1.0 × 4 = 4 would be past the end, so it is held at the last index, 3.
  for (Case c : {Case{0.6f, 2}, Case{1.0f, 3}, Case{0.0f, 0}}) {
    engine::Vector2 p{r.x + r.width * c.at, r.center().y};
    w.world.input().MouseDown(p);
    w.world.input().MouseUp(p);
    w.world.Frames(2);
    EXPECT_EQ(slider->index(), c.index) << "pressed at " << c.at;
  }
  EXPECT_EQ(changes, (std::vector<int>{2, 3, 0}));
  // At index 0 the fill is one step of four, 0.25, until hasZero is turned off, which leaves the
  // first step empty.
  EXPECT_FLOAT_EQ(slider->FillAmount(), 0.25f);
  slider->hasZero = false;
  EXPECT_FLOAT_EQ(slider->FillAmount(), 0.0f);
  // A drag follows the pointer.
  w.world.input().Drag({r.x + 5, r.center().y}, {r.x + r.width * 0.8f, r.center().y}, 6);
  w.world.Frames(10);
  // The drag ends at 0.8 of the width, inside the last quarter (0.8 × 4 = 3.2), hence index 3.
  EXPECT_EQ(slider->index(), 3);
  // Left and Right step while it has the focus; Up and Down move the focus on.
  w.Key(Key::Tab);
  // Left changes the value from 3 to 2 and must not also move the focus, which the last check
  // confirms.
  w.Key(Key::Left);
  EXPECT_EQ(slider->index(), 2);
  EXPECT_EQ(w.Focus(), "Volume");
}

TEST(WidgetKit, ToggleFlipsOnEveryPressAndReportsItsState) {
  KitWorld w;
  engine::GameObject* root = ui::MakeScreen(w.scene(), "Screen", 20);
  ui::Toggle* toggle = ui::MakeToggle(w.scene(), &root->transform(), "Vibration", "Vibration",
                                      ui::Place::At({0, 0}, {600, 80}));
  std::vector<bool> states;
  toggle->onChange += [&](bool on) { states.push_back(on); };
  w.world.Frames(1);
  toggle->Press();
  toggle->Press();
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
  // Two presses have left the toggle off, so this is a real change of state, and still the handler
  // must not run.
  toggle->SetOn(true);
  EXPECT_TRUE(toggle->isOn());
  EXPECT_EQ(states.size(), 2u) << "setting from code is no change by the user";
}

TEST(WidgetKit, TextFieldEditsFromTheKeyboardWithoutMovingTheFocus) {
  KitWorld w;
  engine::GameObject* root = ui::MakeScreen(w.scene(), "Screen", 20);
  eui::InputField* field =
      ui::MakeTextField(w.scene(), &root->transform(), "Name", ui::Place::At({0, 100}, {600, 80}));
  // Gives Down somewhere to go. With the field as the only control, the focus could not move and
  // the check during editing would prove nothing.
  ui::MakeButton(w.scene(), &root->transform(), "Below", "b", ui::Place::At({0, -100}, {300, 80}));
  w.world.Frames(1);
  w.Key(Key::Tab);
  ASSERT_EQ(w.Focus(), "Name");
  // Tab only puts the focus on the field. The first Enter begins editing and the second ends it,
  // keeping the typed text.
  w.Key(Key::Enter);
  ASSERT_TRUE(field->isFocused()) << "Enter starts editing";
  w.world.input().Type("Ana");
  w.world.Frames(1);
  w.Key(Key::Down);
  EXPECT_EQ(w.Focus(), "Name") << "arrows do not move the focus while editing";
  w.Key(Key::Enter);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(field->text(), "Ana");
}
