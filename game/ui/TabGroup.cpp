/*
 * Keeps a row of buttons and a set of pages in step by index: page k belongs to button k. The
 * first enable with buttons present binds their presses, and every enable goes back to the default
 * tab. Presses and openings both run through SelectTab, which switches pages, buttons and header
 * before it raises the event.
 */
#include "game/ui/TabGroup.h"

#include <algorithm>

#include "game/locale/LocalizedText.h"
#include "game/ui/OptionControls.h"

namespace com::quennerbolt::morvantis::ui {

namespace eui = engine::ui;

int TabButtonGroup::CurrentIndex() const {
  auto it = std::find(buttons.begin(), buttons.end(), selectedButton);
  return it == buttons.end() ? -1 : static_cast<int>(it - buttons.begin());
}

void TabButtonGroup::Initialize() {
  // With no buttons yet the flag stays false, so a later enable can still do the binding.
  if (initialized || buttons.empty()) return;
  initialized = true;
  auto it = std::find(tabs.begin(), tabs.end(), defaultTab);
  defaultIndex = it == tabs.end() ? 0 : static_cast<int>(it - tabs.begin());
  text.clear();
  for (IconButton* b : buttons) {
    LocalizedText* caption = b ? b->GetComponentInChildren<LocalizedText>(true) : nullptr;
    // Null is stored too, so that text keeps the same indices as buttons.
    text.push_back(caption);
    eui::Button* press = b ? (b->button ? b->button : b->GetComponent<eui::Button>()) : nullptr;
    if (press) press->onClick += [this, b] { SelectTab(b); };
  }
  if (!buttons.empty())
    SelectTab(buttons[static_cast<size_t>(
        std::min<int>(defaultIndex, static_cast<int>(buttons.size()) - 1))]);
}

void TabButtonGroup::SelectTab(IconButton* button) {
  auto it = std::find(buttons.begin(), buttons.end(), button);
  if (it == buttons.end()) return;
  const size_t i = static_cast<size_t>(it - buttons.begin());
  for (size_t k = 0; k < tabs.size(); ++k)
    if (tabs[k]) tabs[k]->SetActive(k == i);
  for (size_t k = 0; k < buttons.size(); ++k)
    if (buttons[k]) buttons[k]->Selected(k == i);
  if (header) {
    // A localised header follows the language; a plain one takes the caption as it reads now.
    auto* localised = header->GetComponent<LocalizedText>();
    if (i < text.size() && text[i] && localised)
      localised->SetKey(text[i]->key, text[i]->parameters);
    else if (i < text.size() && text[i])
      header->text = text[i]->Localized();
    else if (button->textField)
      header->text = button->textField->text;
  }
  // Set before the event, so a handler that asks CurrentIndex gets the new tab.
  selectedButton = button;
  onSelected.Invoke(static_cast<int>(i));
}

void TabButtonGroup::OnEnable() {
  Initialize();
  // On the first enable Initialize has already selected this tab, so onSelected handlers must bear
  // the same index twice.
  if (!buttons.empty())
    SelectTab(buttons[static_cast<size_t>(
        std::clamp(defaultIndex, 0, static_cast<int>(buttons.size()) - 1))]);
}

}  // namespace com::quennerbolt::morvantis::ui
