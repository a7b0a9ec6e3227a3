// Tab groups (one page at a time, back on the default tab when shown again, the header follows the
// chosen tab), link buttons, the two-state image button, a drop-down bound to a stored key and the
// coin that turns over at a random pace,
// through real frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KitWorld.h"
#include "game/locale/LocalizedText.h"
#include "game/match/Setting.h"
#include "game/ui/ButtonControls.h"
#include "game/ui/CoinAnimation.h"
#include "game/ui/DropDown.h"
#include "game/ui/OptionControls.h"
#include "game/ui/TabGroup.h"

namespace m = com::quennerbolt::morvantis;
namespace ui = m::ui;
namespace eui = engine::ui;
using kit_test::KitWorld;

namespace {

// A screen with three tabs, built once per test. `buttons` and `pages` run in parallel: entry i of
// one belongs to entry i of the other, and `selected` collects the indices that the group reports.
// The handler captures `this`, so a TabWorld has to stay where it was constructed.
struct TabWorld : KitWorld {
  TabWorld() {
    root = ui::MakeScreen(scene(), "Screen", 20);
    engine::GameObject* holder =
        ui::MakeNode(scene(), &root->transform(), "Tabs", ui::Place::Fill());
    header = ui::MakeLabel(scene(), &root->transform(), "Header", "",
                           ui::Place::At({0, 450}, {600, 80}), 40);
    const char* names[] = {"Boards", "Coins", "Nails"};
    for (int i = 0; i < 3; ++i) {
      // The centres lie at x = -400, 0 and 400 with a width of 300, which leaves gaps of 100, so a
      // click at the centre of one button cannot land on its neighbour.
      auto* b = ui::MakeButton(scene(), &holder->transform(), std::string("Tab/") + names[i],
                               names[i], ui::Place::At({-400.0f + 400 * i, 300}, {300, 80}));
      buttons.push_back(b->gameObject().AddComponent<ui::IconButton>());
      pages.push_back(ui::MakeNode(scene(), &holder->transform(), std::string(names[i]) + "Page",
                                   ui::Place::Fill()));
    }
    tabs = holder->AddComponent<ui::TabButtonGroup>();
    tabs->header = header;
    tabs->tabs = pages;
    tabs->buttons = buttons;
    // The default is the middle tab, so opening on it cannot be mistaken for simply falling back
    // to index 0.
    tabs->defaultTab = pages[1];
    tabs->onSelected += [this](int i) { selected.push_back(i); };
    // The group was added to a holder that was already active, before its fields were filled.
    // Switching the holder off and on gives it a fresh start with the header, pages, buttons and
    // default in place.
    holder->SetActive(false);
    holder->SetActive(true);  // shown: it opens on its default tab
    world.Frames(1);
  }
  // Reads each page's own active flag, not that of its parents, so the result tells what the group
  // chose for the page.
  std::vector<bool> Shown() {
    std::vector<bool> out;
    for (auto* p : pages) out.push_back(p->activeSelf());
    return out;
  }
  // Presses through simulated mouse input at the centre of the control's screen rectangle instead
  // of calling Press(). A missing control fails the ASSERT, which leaves only this helper; the
  // calling test goes on with its next line.
  void Click(const std::string& n) {
    auto* c = ui::FindControl(scene(), n);
    ASSERT_NE(c, nullptr) << n;
    const auto at = c->GetComponent<eui::RectTransform>()->screenRect().center();
    world.input().MouseDown(at);
    world.input().MouseUp(at);
    world.Frames(3);
  }
  engine::GameObject* root = nullptr;
  eui::Text* header = nullptr;
  std::vector<ui::IconButton*> buttons;
  std::vector<engine::GameObject*> pages;
  ui::TabButtonGroup* tabs = nullptr;
  std::vector<int> selected;
};

}  // namespace

TEST(TabButtonGroup, ShowsOnePageAtATimeAndReopensOnItsDefaultTab) {
  TabWorld w;
  EXPECT_EQ(w.Shown(), (std::vector<bool>{false, true, false})) << "the default tab first";
  EXPECT_EQ(w.tabs->CurrentButton(), w.buttons[1]);
  EXPECT_EQ(w.header->text, "Coins");
  // FindControl gives null for a control that cannot be pressed, so a null result here means that
  // the tab is locked, not that its button is gone.
  EXPECT_FALSE(ui::FindControl(w.scene(), "Tab/Coins")) << "the chosen tab cannot be pressed";
  w.Click("Tab/Nails");
  EXPECT_EQ(w.Shown(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(w.header->text, "Nails");
  EXPECT_TRUE(w.buttons[2]->Selected());
  EXPECT_FALSE(w.buttons[1]->Selected());
  EXPECT_TRUE(ui::FindControl(w.scene(), "Tab/Coins"));
  // Hidden and shown again, it is back on its default tab.
  w.tabs->gameObject().SetActive(false);
  w.tabs->gameObject().SetActive(true);
  w.world.Frames(1);
  EXPECT_EQ(w.Shown(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(w.header->text, "Coins");
  // Reopening is reported through onSelected as well: without that, the last entry would still be
  // 2 from the click on Nails.
  EXPECT_EQ(w.selected.back(), 1);
}

TEST(LinkButton, OpensItsAddressUnlessItHasNone) {
  KitWorld w;
  std::vector<std::string> opened;
  // `open` belongs to the class, not to one button, so this replacement serves every LinkButton.
  // It records the address instead of opening it.
  ui::LinkButton::open = [&](const std::string& url) {
    opened.push_back(url);
    return true;
  };
  engine::GameObject* root = ui::MakeScreen(w.scene(), "Screen", 20);
  auto* site = ui::MakeButton(w.scene(), &root->transform(), "Site", "site",
                              ui::Place::At({0, 0}, {300, 80}));
  auto* none = ui::MakeButton(w.scene(), &root->transform(), "None", "none",
                              ui::Place::At({0, 200}, {300, 80}));
  site->gameObject().AddComponent<ui::LinkButton>()->url = "https://quennerbolt.example/morvantis";
  // No url is set on this one, so its press must not reach `open`; the expected list holds a
  // single entry.
  none->gameObject().AddComponent<ui::LinkButton>();
  site->Press();
  none->Press();
  // The replacement refers to the local `opened`, so it has to be removed before that vector goes
  // out of scope.
  ui::LinkButton::open = nullptr;
  EXPECT_EQ(opened, (std::vector<std::string>{"https://quennerbolt.example/morvantis"}));
}

TEST(ToogleImageButton, EachPressFlipsItsStateAndColour) {
  KitWorld w;
  engine::GameObject* root = ui::MakeScreen(w.scene(), "Screen", 20);
  auto* b = ui::MakeButton(w.scene(), &root->transform(), "Ready", "ready",
                           ui::Place::At({0, 0}, {300, 80}));
  auto* toggle = b->gameObject().AddComponent<m::ToogleImageButton>();
  std::vector<bool> changes;
  toggle->OnChange += [&](bool on) { changes.push_back(on); };
  EXPECT_EQ(toggle->image->color.g, toggle->color.g);
  b->Press();
  EXPECT_TRUE(toggle->selected);
  EXPECT_EQ(toggle->image->color.r, toggle->selectedColor.r);
  b->Press();
  // The handler receives the state after the flip: on after the first press, off after the second.
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  // Locking the toggle has to reach the button on the same object, since that is what takes the
  // press.
  toggle->interactable(false);
  EXPECT_FALSE(b->interactable());
}

TEST(DropDownSetting, ShowsTheStoredValueAndStoresAPick) {
  KitWorld w;
  const m::IntSetting key{"DropDownTest", 5, 0, 10};
  // Stored before Bind, so index 2 below shows that binding reads the stored value; 5 would have
  // given index 1.
  m::Setting::Set(key, 10);
  engine::GameObject* root = ui::MakeScreen(w.scene(), "Screen", 20);
  ui::DropDown* list =
      ui::MakeDropDown(w.scene(), &root->transform(), "Choice", ui::Place::At({0, 0}, {300, 80}));
  for (const char* n : {"Choice/0", "Choice/5", "Choice/10"}) list->AddOption(n, n);
  auto* setting = root->AddComponent<ui::DropDownSetting>();
  setting->property = key;
  // Parallel to the options added above: option i stands for values[i], so picking option 1 stores
  // 5.
  setting->values = {0, 5, 10};
  setting->Bind(list);
  EXPECT_EQ(list->index(), 2);
  // The list is opened through its own button and given two frames before an option is pressed, in
  // the order a player would do it.
  list->button->Press();
  w.world.Frames(2);
  list->options()[1]->Press();
  EXPECT_EQ(m::Setting::Get(key), 5);
  // A stored value that is no option shows the first one and stores nothing.
  m::Setting::Set(key, 3);
  setting->Show();
  EXPECT_EQ(list->index(), 0);
  EXPECT_EQ(m::Setting::Get(key), 3);
}

TEST(CoinUIAnimation, EachCoinTurnsOverAtItsOwnRandomPace) {
  KitWorld w;
  engine::GameObject* root = ui::MakeScreen(w.scene(), "Screen", 20);
  std::vector<engine::GameObject*> coins;
  for (int i = 0; i < 4; ++i)
    coins.push_back(ui::MakeSpinningCoin(w.scene(), &root->transform(),
                                         ui::Place::At({100.0f * i, 0}, {40, 40})));
  std::vector<float> speeds;
  for (auto* c : coins) {
    auto* spin = c->GetComponent<m::CoinUIAnimation>();
    EXPECT_FALSE(spin->enabled()) << "it switches itself off once the speed is set";
    const float speed = spin->animator->GetFloat("Speed");
    EXPECT_GE(speed, spin->minSpeed);
    EXPECT_LE(speed, spin->maxSpeed);
    speeds.push_back(speed);
  }
  // Exact comparison is enough here, as two separate random floats from the range practically
  // never coincide.
  EXPECT_NE(speeds[0], speeds[1]);
  // Within one turn at the slowest pace (2.4 s / 0.7) the coin narrows to its edge and is whole
  // again at the end.
  float narrowest = 1;
  // The frame on which the coin stands edge-on depends on its random pace, so the smallest width
  // over the whole stretch is kept. It starts at 1, so a coin that never narrows fails the check.
  for (int f = 0; f < 175; ++f) {
    w.world.Frame();
    narrowest = std::min(narrowest, coins[0]->transform().localScale().x);
  }
  EXPECT_LT(narrowest, 0.2f);
  // And again in the next turn (the turn loops).
  narrowest = 1;
  // `narrowest` had to be reset first, or the low value from the first turn would satisfy this
  // check even if the coin had stopped.
  for (int f = 0; f < 175; ++f) {
    w.world.Frame();
    narrowest = std::min(narrowest, coins[0]->transform().localScale().x);
  }
  EXPECT_LT(narrowest, 0.2f);
  // Switched on again, it draws a new pace after `randomizerTime`.
  auto* spin = coins[0]->GetComponent<m::CoinUIAnimation>();
  // Enabling starts the wait again. The extra 0.2 s below makes sure that the draw has happened
  // before the speed is read.
  spin->SetEnabled(true);
  w.world.RunFor(spin->randomizerTime + 0.2f);
  EXPECT_NE(spin->animator->GetFloat("Speed"), speeds[0]);
}
