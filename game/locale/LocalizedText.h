#pragma once
// Labels that take their words from the localisation table: `LocalizedText` shows one key (with
// fixed parameters), `ContextualText` a key whose one parameter is itself a key, both changeable
// from code. Both take their text again when the language is switched, so every screen re-labels
// at once. `TextControl` is a plain handle on a label's text and colour; `SetText` copies a fixed
// text into a label while screens are edited and does nothing in play.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine::ui {
class Text;
}

namespace com::quennerbolt::morvantis::ui {

class LocalizedText : public engine::Behaviour {
 public:
  // The label to fill: when not set, the label on the same object, else the first one below it.
  engine::ui::Text* text = nullptr;
  std::string key;
  std::vector<std::string> parameters;
  std::string displayLanguage = "en";

  // The key's current text, formatted with the parameters.
  std::string Localized() const;
  // Shows the key's text now (also done at creation and when the language changes).
  void Refresh();
  // The editor preview: the text through `displayLanguage` (set to "en" first when it is not one
  // of the table's languages).
  void RefreshLocale();
  // Shows another key (and parameters).
  void SetKey(const std::string& newKey, std::vector<std::string> newParameters = {});

  void Awake() override;
  void LateUpdate() override;

 private:
  void FindLabel();
  int version_ = -1;
};

class ContextualText : public engine::Behaviour {
 public:
  std::string contextualText;  // the key (property Label)
  std::string parameterLabel;  // the key of the one parameter (property Parameter); may be empty
  std::string displayLanguage = "en";

  engine::ui::Text* TextComponent() const;
  const std::string& Label() const { return contextualText; }
  void Label(const std::string& key);
  const std::string& Parameter() const { return parameterLabel; }
  void Parameter(const std::string& key);
  // Fills the label (nothing when the key is empty).
  void SetText();
  void RefreshLocale();

  void Awake() override;
  void LateUpdate() override;

 private:
  int version_ = -1;
};

class TextControl : public engine::Behaviour {
 public:
  engine::ui::Text* textControl = nullptr;
  void Awake() override;
  std::string text() const;
  void text(const std::string& value);
  engine::Color color() const;
  void color(engine::Color value);
};

class SetText : public engine::Behaviour {
 public:
  std::string text;
  engine::ui::Text* textField = nullptr;
  // In play it switches itself off at its first frame.
  void Start() override;
  void Update() override;
};

// Puts a LocalizedText with `key` on the object of `label` (and shows it now); returns it.
LocalizedText* Localize(engine::ui::Text* label, const std::string& key,
                        std::vector<std::string> parameters = {});

}  // namespace com::quennerbolt::morvantis::ui
