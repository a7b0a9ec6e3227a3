#pragma once
// The localisation table and its access point. Every text the player reads is looked up by key in
// one table loaded once per run from the text resource "localization" (assets/localization.json):
//
//   { "languages": ["en", "es", "pt"],
//     "strings": [ { "id": "label-goal", "description": "…",
//                    "languages": [ { "lang": "en", "value": "Goal!" }, … ] }, … ],
//     "cpuNames": [ { "lang": "en", "names": "Rusty\nPebbles\n…" }, … ] }
//
// The run's language is the stored "CurrentLanguage", or on first run the system language
// (Spanish "es", Portuguese "pt", anything else "en"), stored at once. The table keeps only the
// run's language. Texts are formatted with .NET composite formatting (LocaleFormat.h).
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/locale/LocaleFormat.h"
#include "game/match/Setting.h"

namespace com::quennerbolt::morvantis {

// The localisation document could not be read (not JSON, a required member missing or of the
// wrong type, a duplicate key or translation), or a table operation was asked for something
// absent (a key, a language's translation, a language's computer names).
class LocaleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One translation.
class Locale {
 public:
  std::string lang;
  std::string value;

  Locale() = default;
  Locale(std::string lang, std::string value) : lang(std::move(lang)), value(std::move(value)) {}

  // `value` formatted with the parameters (unchanged when there are none). Throws FormatError.
  std::string Localized(const LocaleParameters& parameters = {}) const;
};

// One key's entry: its translations by language code.
class LocaleData {
 public:
  std::string id;
  std::string description;
  std::map<std::string, morvantis::Locale> locales;

  LocaleData() = default;
  explicit LocaleData(std::string id, std::string description = {})
      : id(std::move(id)), description(std::move(description)) {}

  bool Contains(const std::string& lang) const { return locales.count(lang) != 0; }
  // The translation's value; throws LocaleError when there is none for lang.
  const std::string& operator[](const std::string& lang) const;
  // Stores a new translation for lang.
  void Set(const std::string& lang, const std::string& value);
  // The translation for lang, or `id` when there is none, formatted with the parameters.
  std::string Localized(const std::string& lang, const LocaleParameters& parameters = {}) const;
  // The translation for lang, or nullptr.
  const morvantis::Locale* Locale(const std::string& lang) const;
  // The value for lang, or the empty text.
  std::string Translation(const std::string& lang) const;
  void RemoveLanguage(const std::string& lang) { locales.erase(lang); }
};

// The table: entries by key, the declared languages and the computer names of each language.
class LocaleSet {
 public:
  static constexpr const char* defaultLang = "en";
  static constexpr const char* resourceName = "localization";
  static constexpr const char* filename = "/Resources/localization.json";

  std::map<std::string, LocaleData> data;
  std::map<std::string, std::vector<std::string>> names;

  // An empty table that is not loaded (tests, tools).
  LocaleSet() = default;
  // An empty table loaded for lang (all languages when lang is absent). Throws LocaleError.
  explicit LocaleSet(const std::optional<std::string>& lang);

  // Logs "Load data from text" and returns the text of the resource "localization", if any.
  static std::optional<std::string> LoadData();
  // (Re)fills the table from the resource. Without a resource the table keeps what it had.
  // A document that cannot be read throws LocaleError and leaves the table as it was.
  void LoadLocale(const std::optional<std::string>& lang);
  // The same from a given document text (what LoadLocale does after LoadData). Failures read
  // "localization.json: FIELD: PROBLEM".
  void LoadLocaleFromText(std::string_view text, const std::optional<std::string>& lang);
  // The whole document, every language, as a program needs it at start-up: unlike LoadLocale a
  // missing, unreadable or folder "localization.json" fails, and so does a document without
  // languages or without computer names for one of them. Throws LocaleError.
  static LocaleSet LoadRequired();
  LocaleSet& Refresh(const std::optional<std::string>& lang);

  // The key itself (unformatted) when there is no entry; otherwise the entry's Localized.
  std::string Localized(const std::string& lang, const std::string& key,
                        const LocaleParameters& parameters = {}) const;
  // A random computer name of lang other than player (three picks at most).
  // Throws LocaleError when lang has no name list or an empty one.
  std::string RandomName(const std::string& lang, const std::string& player) const;

  bool Contains(const std::string& key) const { return data.count(key) != 0; }
  std::vector<std::string> Keys() const;
  const std::vector<std::string>& Languages() const { return languages_; }
  const std::map<std::string, std::string>& CpuNames() const { return cpuNames_; }

  // The entry of a key; throws LocaleError when there is none.
  const LocaleData& operator[](const std::string& key) const;
  // Replaces or adds the entry of a key.
  void Set(const std::string& key, LocaleData entry) { data[key] = std::move(entry); }
  // False when key is missing or newKey exists; otherwise moves the entry to newKey.
  bool Rename(const std::string& key, const std::string& newKey);
  void Remove(const std::string& key) { data.erase(key); }
  void AddLanguage(const std::string& lang);
  // When lang is declared: drops its translation from every entry, then the declaration.
  void RemoveLanguage(const std::string& lang);
  // The table is never written back.
  void Save() {}

 private:
  std::vector<std::string> languages_;
  std::map<std::string, std::string> cpuNames_;
};

// Orders two texts ignoring case (for sorting keys in tools).
struct CaseInsensitiveComparer {
  int Compare(std::string_view a, std::string_view b) const;
  bool operator()(std::string_view a, std::string_view b) const { return Compare(a, b) < 0; }
};

namespace ui {

// The one access point of the localisation table, made on first use from any thread.
class LocaleManager {
 public:
  std::string lang;
  LocaleSet localeSet;

  // The one instance. When the document cannot be read this throws LocaleError, no instance is
  // kept and the next call tries again.
  static LocaleManager& Instance();
  static LocaleSet& Locale();
  // The key's text in the run's language, formatted with the parameters. Throws FormatError.
  static std::string Localized(const std::string& key, const LocaleParameters& parameters = {});
  static std::string LocalizedLanguage(const std::string& lang, const std::string& key,
                                       const LocaleParameters& parameters = {});
  // A random computer name of the run's language, avoiding name.
  static std::string RandomName(const std::string& name);
  // The key itself when there is no entry; else the translation for lang or "".
  static std::string Value(const std::string& lang, const std::string& key);
  // Sets the translation of key for lang, adding the entry first when needed.
  static void Value(const std::string& lang, const std::string& key, const std::string& value);
  // The stored "CurrentLanguage", or the pick from the system language (stored at once).
  static std::string GetCurrentLanguage();
  // "es" on a Spanish system, "pt" on a Portuguese one, else "en".
  static std::string SystemLanguagePick();

  // Switches the run's language at once (main loop): stores it as "CurrentLanguage" and makes the
  // table of that language. Texts looked up on other threads meanwhile keep the old table, which
  // stays alive to the end of the run. An unknown language does nothing and returns false.
  static bool SwitchLanguage(const std::string& lang);
  // Counts the switches: labels compare it to know when to take their texts again.
  static int LanguageVersion() { return version.load(std::memory_order_acquire); }

  // Drops the instance so that the next use makes a new one (language and document read again).
  // Tests only: nothing may be looking texts up at the same time.
  static void ResetForTests();

 private:
  explicit LocaleManager(std::string language);
  static std::mutex criticalSection;
  static std::atomic<LocaleManager*> instance;
  static std::atomic<int> version;
};

}  // namespace ui
}  // namespace com::quennerbolt::morvantis
