#pragma once
// A row of tab buttons over a set of pages: exactly one page shows, its button is the chosen one
// (it cannot be pressed, it wears the ring) and the header, when there is one, reads its caption.
// The group opens on its default tab every time it is shown.
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UI.h"

namespace com::quennerbolt::morvantis::ui {

class IconButton;
class LocalizedText;

class TabButtonGroup : public engine::Behaviour {
 public:
  // Shows the chosen tab's caption (may be null).
  engine::ui::Text* header = nullptr;
  // The page shown when the group opens (one of `tabs`; null: the first).
  engine::GameObject* defaultTab = nullptr;
  std::vector<engine::GameObject*> tabs;
  // One per tab, in the same order.
  std::vector<IconButton*> buttons;
  IconButton* selectedButton = nullptr;
  bool initialized = false;
  int defaultIndex = 0;
  // The caption of each button (its localised text, or null).
  std::vector<LocalizedText*> text;
  // A tab was chosen (by a press or on opening): its index.
  engine::Event<int> onSelected;

  IconButton* CurrentButton() const { return selectedButton; }
  int CurrentIndex() const;
  // Takes the default tab's place and the buttons' captions and binds each button's press to
  // SelectTab (once).
  void Initialize();
  // Shows the tab of `button` alone and makes it the chosen one.
  void SelectTab(IconButton* button);

  void OnEnable() override;
};

}  // namespace com::quennerbolt::morvantis::ui
