#pragma once
// The widget kit's test fixture: a headless world with the interface, keys and the focus, and a
// small screen of named buttons.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/UISystem.h"
#include "game/ui/Widgets.h"
#include "support/World.h"

namespace kit_test {

namespace ui = com::quennerbolt::morvantis::ui;
namespace eui = engine::ui;

struct KitWorld {
  KitWorld() { system = std::make_unique<eui::UISystem>(world.engine(), false); }
  ~KitWorld() {
    world.scene().Clear();
    system.reset();
  }
  engine::Scene& scene() { return world.scene(); }
  void Key(engine::Key k) {
    world.input().KeyPress(k);
    world.Frames(2);
  }
  std::string Focus() {
    auto* f = system->keyboardFocus();
    return f ? f->controlName : "";
  }
  // A screen with a column of three buttons and a row of two under them; counts the presses.
  engine::GameObject* Screen(int order = 20) {
    engine::GameObject* root = ui::MakeScreen(scene(), "Screen", order);
    for (int i = 0; i < 3; ++i) {
      auto* b = ui::MakeButton(scene(), &root->transform(), "B" + std::to_string(i), "b",
                               ui::Place::At({0, 300.0f - 150 * i}, {300, 90}));
      b->onClick += [this, i] { presses.push_back("B" + std::to_string(i)); };
    }
    for (int i = 0; i < 2; ++i)
      ui::MakeButton(scene(), &root->transform(), i == 0 ? "Left" : "Right", "r",
                     ui::Place::At({i == 0 ? -200.0f : 200.0f, -200}, {300, 90}));
    world.Frames(1);
    return root;
  }
  testing_support::World world;
  std::unique_ptr<eui::UISystem> system;
  std::vector<std::string> presses;
};

}  // namespace kit_test
