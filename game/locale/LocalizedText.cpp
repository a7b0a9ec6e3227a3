/*
 * Fills UI labels with texts from the localisation table and keeps them current after a language
 * switch. The two localised components remember the language version they last used and compare it
 * in LateUpdate, refilling their label when it differs. Their RefreshLocale methods instead look
 * texts up through displayLanguage and leave that version alone. The remaining components work on
 * a label directly, and Localize attaches a localised component to an existing label from code.
 */
#include "game/locale/LocalizedText.h"

#include <algorithm>

#include "engine/ui/UI.h"
#include "game/locale/LocaleManager.h"

namespace com::quennerbolt::morvantis::ui {

namespace {
LocaleParameters Params(const std::vector<std::string>& values) { return LocaleParameters(values); }
std::string KnownLanguage(const std::string& lang) {
  const auto known = LocaleManager::Locale().Languages();
  return std::find(known.begin(), known.end(), lang) == known.end() ? std::string("en") : lang;
}
}  // namespace

// ---- LocalizedText

void LocalizedText::FindLabel() {
  // A label set from outside or found earlier is kept, so the search is not repeated.
  if (text) return;
  text = GetComponent<engine::ui::Text>();
  if (!text) text = GetComponentInChildren<engine::ui::Text>(true);
}

std::string LocalizedText::Localized() const {
  return LocaleManager::Localized(key, Params(parameters));
}

void LocalizedText::Refresh() {
  FindLabel();
  // Noted before the text is read: if a switch falls in between, the version is already outdated
  // and LateUpdate refreshes again. It is noted even without a key or label, which avoids a retry
  // every frame.
  version_ = LocaleManager::LanguageVersion();
  if (text && !key.empty()) text->text = Localized();
}

void LocalizedText::RefreshLocale() {
  if (key.empty()) return;
  displayLanguage = KnownLanguage(displayLanguage);
  FindLabel();
  if (text) text->text = LocaleManager::LocalizedLanguage(displayLanguage, key, Params(parameters));
}

// Omitting the parameters clears the earlier ones instead of keeping them.
void LocalizedText::SetKey(const std::string& newKey, std::vector<std::string> newParameters) {
  key = newKey;
  parameters = std::move(newParameters);
  Refresh();
}

void LocalizedText::Awake() { Refresh(); }

void LocalizedText::LateUpdate() {
  if (version_ != LocaleManager::LanguageVersion()) Refresh();
}

// ---- ContextualText

engine::ui::Text* ContextualText::TextComponent() const { return GetComponent<engine::ui::Text>(); }

void ContextualText::Label(const std::string& key) {
  // Shown at once with whatever parameter is set; while there is none, a "{0}" in the text appears
  // literally until Parameter is called.
  contextualText = key;
  SetText();
}

void ContextualText::Parameter(const std::string& key) {
  parameterLabel = key;
  SetText();
}

void ContextualText::SetText() {
  // Recorded ahead of the early return, so an empty key or missing label does not cause another
  // attempt each frame.
  version_ = LocaleManager::LanguageVersion();
  auto* label = TextComponent();
  if (contextualText.empty() || !label) return;
  LocaleParameters params;
  // The parameter is itself a key: its translation is looked up first and then placed into the
  // main text.
  if (!parameterLabel.empty()) params = {LocaleManager::Localized(parameterLabel)};
  label->text = LocaleManager::Localized(contextualText, params);
}

void ContextualText::RefreshLocale() {
  auto* label = TextComponent();
  if (contextualText.empty() || !label) return;
  displayLanguage = KnownLanguage(displayLanguage);
  LocaleParameters params;
  if (!parameterLabel.empty())
    params = {LocaleManager::LocalizedLanguage(displayLanguage, parameterLabel)};
  label->text = LocaleManager::LocalizedLanguage(displayLanguage, contextualText, params);
}

void ContextualText::Awake() { SetText(); }

void ContextualText::LateUpdate() {
  if (version_ != LocaleManager::LanguageVersion()) SetText();
}

// ---- TextControl

void TextControl::Awake() {
  if (!textControl) textControl = GetComponent<engine::ui::Text>();
}
std::string TextControl::text() const { return textControl ? textControl->text : std::string(); }
void TextControl::text(const std::string& value) {
  if (textControl) textControl->text = value;
}
engine::Color TextControl::color() const {
  // Without a label, reading gives opaque white and writing does nothing.
  return textControl ? textControl->color : engine::Color(1, 1, 1, 1);
}
void TextControl::color(engine::Color value) {
  if (textControl) textControl->color = value;
}

// ---- SetText

void SetText::Start() {
  if (!textField) textField = GetComponentInChildren<engine::ui::Text>(true);
  SetEnabled(false);  // the game runs: nothing to copy
}

void SetText::Update() {
  if (textField) textField->text = text;
}

// ----

LocalizedText* Localize(engine::ui::Text* label, const std::string& key,
                        std::vector<std::string> parameters) {
  if (!label) return nullptr;
  // Reusing the component keeps a second call from leaving two of them writing to one label.
  auto* lt = label->gameObject().GetComponent<LocalizedText>();
  if (!lt) lt = label->gameObject().AddComponent<LocalizedText>();
  // Must precede SetKey, which refreshes at once and would otherwise search for a label itself.
  lt->text = label;
  lt->SetKey(key, std::move(parameters));
  return lt;
}

}  // namespace com::quennerbolt::morvantis::ui
