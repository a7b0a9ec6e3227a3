// Drop-downs through real frames: a pick chooses and closes, Escape or a press beside the list
// closes without choosing, the keyboard opens on the chosen option and comes back to the button,
// opening one closes its linked ones, and a long list scrolls to its last option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KitWorld.h"
#include "game/locale/LocaleManager.h"
#include "game/locale/LocalizedText.h"
#include "game/ui/DropDown.h"
#include "game/ui/ListScroll.h"

namespace ui = com::quennerbolt::morvantis::ui;
namespace eui = engine::ui;
using engine::Key;
using engine::Vector2;
using kit_test::KitWorld;

namespace {

// A screen with one drop-down, "Colour", of three options. Each change is noted as name and index,
// for example "Colour:1", so that a test can check both which list changed and how often.
struct DropWorld : KitWorld {
  DropWorld() {
    root = ui::MakeScreen(scene(), "Screen", 20);
    drop = Make("Colour", {0, 300}, {"Red", "Green", "Blue"});
    world.Frames(2);
  }
  ui::DropDown* Make(const std::string& name, Vector2 at, const std::vector<std::string>& names) {
    ui::DropDown* d =
        ui::MakeDropDown(scene(), &root->transform(), name, ui::Place::At(at, {360, 80}));
    // Options carry the list's name as a prefix, so "Colour/Green" can be looked up without
    // meeting an option of another list.
    for (const auto& n : names) d->AddOption(name + "/" + n, n);
    // The handler is added after the options, so the log starts with what the test itself does. It
    // captures this and its own copy of the name.
    d->onChanged += [this, name](int i) { changes.push_back(name + ":" + std::to_string(i)); };
    return d;
  }
  bool Pressable(const std::string& n) { return ui::FindControl(scene(), n) != nullptr; }
  // Presses through the pointer at the control's centre, so whatever lies on top there takes it.
  // The assertion leaves only this helper when the control is missing; the calling test goes on.
  void Click(const std::string& n) {
    auto* c = ui::FindControl(scene(), n);
    ASSERT_NE(c, nullptr) << n << " is not on screen";
    At(c->GetComponent<eui::RectTransform>()->screenRect().center());
  }
  // Moves, presses and releases at one point, then runs three frames so that the press is handled
  // and an opened or closed list is laid out before anything is read.
  void At(Vector2 p) {
    world.input().MouseMove(p);
    world.input().MouseDown(p);
    world.input().MouseUp(p);
    world.Frames(3);
  }
  std::string Shown() { return ui::ButtonLabel(drop->button)->text; }
  engine::GameObject* root = nullptr;
  ui::DropDown* drop = nullptr;
  std::vector<std::string> changes;
};

}  // namespace

TEST(DropDown, APickChoosesAndCloses) {
  DropWorld w;
  EXPECT_EQ(w.drop->index(), 0);
  EXPECT_EQ(w.Shown(), "Red");
  EXPECT_FALSE(w.Pressable("Colour/Green")) << "closed: its options are not on screen";
  w.Click("Colour");
  EXPECT_TRUE(w.drop->IsOpen());
  EXPECT_TRUE(w.Pressable("Colour/Green"));
  EXPECT_FALSE(w.Pressable("Colour")) << "the open list covers the screen";
  // The list hangs under the button.
  const eui::ScreenRect head = w.drop->GetComponent<eui::RectTransform>()->screenRect();
  const auto* green = ui::FindControl(w.scene(), "Colour/Green");
  ASSERT_NE(green, nullptr);
  // Screen heights grow upwards and a rectangle's y is its lower edge, so a smaller y than the
  // button's means below it.
  EXPECT_LT(green->GetComponent<eui::RectTransform>()->screenRect().center().y, head.y);
  w.Click("Colour/Green");
  EXPECT_EQ(w.drop->index(), 1);
  EXPECT_EQ(w.changes, (std::vector<std::string>{"Colour:1"}));
  EXPECT_FALSE(w.drop->IsOpen());
  EXPECT_FALSE(w.drop->layer()->activeSelf());
  EXPECT_EQ(w.Shown(), "Green");
  EXPECT_TRUE(w.Pressable("Colour"));
}

TEST(DropDown, EscapeOrAPressBesideTheListClosesItWithoutChoosing) {
  struct Case {
    const char* name;
    bool escape;
  };
  for (const Case c : {Case{"escape", true}, Case{"press beside", false}}) {
    SCOPED_TRACE(c.name);
    // A fresh world for each case: the first case's closed list and its log must not help the
    // second one pass.
    DropWorld w;
    // The screen below takes Escape only when nothing above used it.
    bool escapeSeen = false;
    // Stands in for a screen that reacts to Escape. It asks in LateUpdate, after the frame's
    // updates, whether the key is still unused.
    struct Watch : engine::Behaviour {
      bool* seen = nullptr;
      void LateUpdate() override {
        if (eui::UISystem::KeyFree(Key::Escape)) *seen = true;
      }
    };
    w.root->AddComponent<Watch>()->seen = &escapeSeen;
    w.Click("Colour");
    ASSERT_TRUE(w.drop->layer()->activeSelf());
    if (c.escape)
      w.Key(Key::Escape);
    else
      w.At({20, 20});
    w.world.Frames(1);
    EXPECT_FALSE(w.drop->layer()->activeSelf());
    EXPECT_EQ(w.drop->index(), 0);
    EXPECT_TRUE(w.changes.empty());
    EXPECT_FALSE(escapeSeen) << "the screen below never saw the Escape that closed the list";
    EXPECT_TRUE(w.Pressable("Colour"));
  }
}

TEST(DropDown, TheKeyboardOpensOnTheChosenOptionAndComesBackToTheButton) {
  DropWorld w;
  // Index 1 is set while the list is closed, so a focus that merely started at the first option
  // would show as "Colour/Red".
  w.drop->SetIndex(1);
  w.Key(Key::Tab);
  ASSERT_EQ(w.Focus(), "Colour");
  w.Key(Key::Enter);
  w.world.Frames(1);
  ASSERT_TRUE(w.drop->layer()->activeSelf());
  EXPECT_EQ(w.Focus(), "Colour/Green") << "the chosen option has the focus";
  w.Key(Key::Down);
  EXPECT_EQ(w.Focus(), "Colour/Blue");
  // Blue is the last of the three options: a second Down neither wraps to Red nor leaves the list,
  // and Enter below therefore picks index 2.
  w.Key(Key::Down);
  EXPECT_EQ(w.Focus(), "Colour/Blue") << "the keys stay in the list";
  w.Key(Key::Enter);
  w.world.Frames(1);
  EXPECT_EQ(w.drop->index(), 2);
  EXPECT_FALSE(w.drop->layer()->activeSelf());
  EXPECT_EQ(w.Focus(), "Colour") << "the focus is back on the button";
}

TEST(DropDown, OpeningOneClosesItsLinkedDropDowns) {
  DropWorld w;
  ui::DropDown* other = w.Make("Size", {0, -300}, {"Small", "Large"});
  // Linking is set on each side separately. The test opens "Size" and then "Colour", so it is the
  // list held by "Colour" that closes the other.
  w.drop->linked = {other};
  other->linked = {w.drop};
  w.world.Frames(1);
  w.Click("Size");
  ASSERT_TRUE(other->IsOpen());
  // Opened from code (a press on the button would land on the other list's veil).
  w.drop->button->Press();
  w.world.Frames(2);
  EXPECT_TRUE(w.drop->IsOpen());
  EXPECT_FALSE(other->IsOpen());
  EXPECT_FALSE(other->layer()->activeSelf());
}

TEST(DropDown, ALongListOpensWhereThereIsRoomAndScrollsToItsLastOption) {
  DropWorld w;
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back("N" + std::to_string(i));
  // Near the bottom of the screen: the list opens upwards.
  ui::DropDown* low = w.Make("Long", {0, -440}, names);
  w.world.Frames(1);
  w.Click("Long");
  const eui::ScreenRect head = low->GetComponent<eui::RectTransform>()->screenRect();
  const auto* first = ui::FindControl(w.scene(), "Long/N0");
  ASSERT_NE(first, nullptr);
  // The first option's lower edge lies above the button's upper edge, so the whole option is over
  // the button.
  EXPECT_GT(first->GetComponent<eui::RectTransform>()->screenRect().y, head.y + head.height);
  EXPECT_FALSE(w.Pressable("Long/N29"));
  const Vector2 middle = low->scroll()->GetComponent<eui::RectTransform>()->screenRect().center();
  // Far more notches than thirty options need: the scroll stops at its end, which brings the last
  // option into the window.
  w.world.input().Scroll(middle, -100);
  w.world.Frames(2);
  ASSERT_TRUE(w.Pressable("Long/N29"));
  w.Click("Long/N29");
  EXPECT_EQ(low->index(), 29);
  EXPECT_FALSE(low->IsOpen());
}

TEST(DropDown, AClosedListsButtonFollowsALanguageSwitch) {
  DropWorld w;
  ui::LocaleManager::SwitchLanguage("en");
  // Made without options: they are added below with empty labels, and Localize then gives each its
  // text by key.
  ui::DropDown* quality = w.Make("Quality", {0, -200}, {});
  for (const char* key : {"label-quality-auto", "label-quality-low"})
    ui::Localize(ui::ButtonLabel(quality->AddOption(std::string("Quality/") + key, "")), key);
  w.world.Frames(2);
  EXPECT_EQ(ui::ButtonLabel(quality->button)->text,
            ui::LocaleManager::Localized("label-quality-auto"));
  ui::LocaleManager::SwitchLanguage("es");
  w.world.Frames(2);
  const std::string spanish = ui::LocaleManager::Localized("label-quality-auto");
  // The language is shared by all tests, so it returns to English here. No frame runs before the
  // last check, so the button still shows what it took during the Spanish frames.
  ui::LocaleManager::SwitchLanguage("en");
  // If both languages had the same text, the next check would pass without any switch being
  // followed.
  EXPECT_NE(spanish, ui::LocaleManager::Localized("label-quality-auto"));
  EXPECT_EQ(ui::ButtonLabel(quality->button)->text, spanish) << "the list was never opened";
}
