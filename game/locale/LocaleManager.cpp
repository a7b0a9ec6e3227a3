/*
 * Reads the localisation document into a table of texts by key, answers lookups from it, and
 * publishes one shared table that can be replaced while other threads read. A lookup runs from the
 * static access functions through Instance() to the table, then the entry, then the translation,
 * which is formatted if parameters were given. Loading parses into local containers and moves them
 * into the table at the end. A mutex serialises making, switching and resetting the instance,
 * while lookups that find an instance just load an atomic pointer. Bad documents and absent
 * entries surface as LocaleError.
 */
#include "game/locale/LocaleManager.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <vector>

#include <fmt/format.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Platform.h"
#include "engine/resources/JsonReader.h"
#include "engine/resources/Resources.h"
#include "game/match/Setting.h"

namespace com::quennerbolt::morvantis {
namespace {

using Json = engine::JsonReader::Json;

// The file every message names.
constexpr const char* kFile = "localization.json";
// Deeper documents are refused before parsing: the document is flat.
constexpr int kMaxDepth = 32;

// Handed to JsonReader as its failure hook, so that reading problems arrive as LocaleError.
[[noreturn]] void RaiseLocaleError(const std::string& message) { throw LocaleError(message); }

// Splits at '\n', drops each '\r' and skips blank lines: "Rusty\r\n\nPebbles" gives "Rusty" and
// "Pebbles". Names are not trimmed, so a line holding just a space counts as a name.
std::vector<std::string> SplitNames(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      if (!current.empty()) out.push_back(std::move(current));
      // The string was possibly moved from, which leaves its content unspecified; clearing makes
      // it usable for the next name.
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

}  // namespace

// ---- Locale ----

std::string Locale::Localized(const LocaleParameters& parameters) const {
  if (parameters.empty()) return value;
  return FormatComposite(value, parameters, NumberCulture::ForLanguage(lang));
}

// ---- LocaleData ----

const std::string& LocaleData::operator[](const std::string& lang) const {
  auto it = locales.find(lang);
  if (it == locales.end())
    throw LocaleError(fmt::format("\"{}\" has no \"{}\" translation", id, lang));
  return it->second.value;
}

void LocaleData::Set(const std::string& lang, const std::string& value) {
  // Inside LocaleData plain Locale names the member function, so the type needs its namespace. An
  // existing translation is overwritten.
  locales[lang] = morvantis::Locale(lang, value);
}

std::string LocaleData::Localized(const std::string& lang,
                                  const LocaleParameters& parameters) const {
  auto it = locales.find(lang);
  if (it != locales.end()) return it->second.Localized(parameters);
  if (parameters.empty()) return id;
  // The id itself serves as the format string here, so placeholders in a key are filled and a
  // malformed one throws FormatError.
  return FormatComposite(id, parameters, NumberCulture::ForLanguage(lang));
}

// The pointer refers into the map: it stays valid while other languages are added, but not once
// this translation is removed or the table is replaced.
const Locale* LocaleData::Locale(const std::string& lang) const {
  auto it = locales.find(lang);
  return it == locales.end() ? nullptr : &it->second;
}

std::string LocaleData::Translation(const std::string& lang) const {
  auto it = locales.find(lang);
  return it == locales.end() ? std::string() : it->second.value;
}

// ---- LocaleSet ----

LocaleSet::LocaleSet(const std::optional<std::string>& lang) { LoadLocale(lang); }

std::optional<std::string> LocaleSet::LoadData() {
  engine::Log::Info("Load data from text");
  return engine::Resources::Load(resourceName);
}

void LocaleSet::LoadLocale(const std::optional<std::string>& lang) {
  auto text = LoadData();
  // Having no resource is not an error here; LoadRequired is the strict way in.
  if (!text) return;
  LoadLocaleFromText(*text, lang);
}

void LocaleSet::LoadLocaleFromText(std::string_view text, const std::optional<std::string>& lang) {
  const engine::JsonReader r(kFile, &RaiseLocaleError);
  Json doc = r.Parse(text, kMaxDepth);
  r.ObjectAt(doc, "(document)");

  // Everything is read into new containers first: a document that fails leaves the table as it was.
  std::map<std::string, LocaleData> newData;
  const Json& strings = r.Array(doc, "strings", "");
  for (size_t i = 0; i < strings.size(); ++i) {
    const std::string where = r.At("strings", i);
    const Json& entry = r.ObjectAt(strings[i], where);
    const std::string id = r.Text(entry, "id", where, true);
    LocaleData item(id, r.Text(entry, "description", where, std::string()));
    const Json& translations = r.Array(entry, "languages", where);
    // Tracks every code read, including those the language filter drops. Loading for "es"
    // therefore still rejects an entry with two "en" translations, which item.locales alone would
    // not reveal.
    std::set<std::string> seen;
    for (size_t j = 0; j < translations.size(); ++j) {
      const std::string tWhere = r.At(where + ".languages", j);
      const Json& t = r.ObjectAt(translations[j], tWhere);
      std::string code = r.Text(t, "lang", tWhere, true);
      std::string value = r.Text(t, "value", tWhere, true);
      if (!seen.insert(code).second)
        r.Fail(tWhere + ".lang", fmt::format("a second \"{}\" translation of \"{}\"", code, id));
      // An entry without the wanted language is still added below, with no translations:
      // Contains(key) is true and Localized falls back to the id.
      if (!lang || *lang == code) item.locales.emplace(code, morvantis::Locale(code, value));
    }
    if (!newData.emplace(id, std::move(item)).second)
      r.Fail(where + ".id", fmt::format("\"{}\" is used twice", id));
  }

  // Unlike cpuNames, an absent "languages" member empties the list held before.
  std::vector<std::string> newLanguages;
  if (r.Has(doc, "languages")) {
    const Json& list = r.Array(doc, "languages", "");
    for (size_t i = 0; i < list.size(); ++i)
      newLanguages.push_back(r.TextAt(list[i], r.At("languages", i)));
  }

  // Stays unset when the document has no "cpuNames", which keeps the earlier name lists; a present
  // but empty array clears them.
  std::optional<std::map<std::string, std::string>> newCpuNames;
  if (r.Has(doc, "cpuNames")) {
    const Json& lists = r.Array(doc, "cpuNames", "");
    newCpuNames.emplace();
    for (size_t i = 0; i < lists.size(); ++i) {
      const std::string where = r.At("cpuNames", i);
      const Json& list = r.ObjectAt(lists[i], where);
      std::string code = r.Text(list, "lang", where);
      std::string namesText = r.Text(list, "names", where, true);
      if (!newCpuNames->emplace(code, namesText).second)
        r.Fail(where + ".lang", fmt::format("a second name list for \"{}\"", code));
    }
  }

  // The document has passed its checks by now, so the table's members are replaced from here on.
  // Moving these lines up would let a failing document leave a half-changed table.
  data = std::move(newData);
  languages_ = std::move(newLanguages);
  if (newCpuNames) cpuNames_ = std::move(*newCpuNames);
  // Rebuilt from the raw texts on each load, even when those were kept, so direct edits to names
  // do not survive a reload.
  names.clear();
  for (const auto& [code, text] : cpuNames_) names[code] = SplitNames(text);
}

LocaleSet LocaleSet::LoadRequired() {
  const engine::JsonReader r(kFile, &RaiseLocaleError);
  namespace fs = std::filesystem;
  const fs::path path = fs::path(engine::Resources::Root()) / kFile;
  // With an error code these queries return false instead of throwing, so a path that cannot be
  // examined ends as "is missing" and still raises LocaleError.
  std::error_code ec;
  // Must come before the existence test, which a folder would pass.
  if (fs::is_directory(path, ec)) r.Fail("(file)", "is a folder, not a file");
  if (!fs::exists(path, ec)) r.Fail("(file)", "is missing");
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  // An empty file sets the fail bit on the output stream, not on in, so it passes here and goes to
  // the parser as empty text.
  if (!in || in.bad()) r.Fail("(file)", "cannot be read");
  LocaleSet set;
  set.LoadLocaleFromText(text.str(), std::nullopt);
  if (set.Languages().empty()) r.Fail("languages", "must name at least one language");
  // Checks the split lists, so a names text of nothing but line breaks fails too. Missing
  // translations are not checked.
  for (const std::string& lang : set.Languages()) {
    auto it = set.names.find(lang);
    if (it == set.names.end() || it->second.empty())
      r.Fail("cpuNames", fmt::format("has no computer names for \"{}\"", lang));
  }
  return set;
}

LocaleSet& LocaleSet::Refresh(const std::optional<std::string>& lang) {
  LoadLocale(lang);
  return *this;
}

std::string LocaleSet::Localized(const std::string& lang, const std::string& key,
                                 const LocaleParameters& parameters) const {
  auto it = data.find(key);
  // An unknown key is returned without formatting, unlike an entry lacking the language, whose id
  // is formatted.
  if (it == data.end()) return key;
  return it->second.Localized(lang, parameters);
}

std::string LocaleSet::RandomName(const std::string& lang, const std::string& player) const {
  auto it = names.find(lang);
  if (it == names.end()) throw LocaleError(fmt::format("no computer names for \"{}\"", lang));
  const auto& list = it->second;
  if (list.empty()) throw LocaleError(fmt::format("the computer names for \"{}\" are empty", lang));
  std::string name;
  // Bounded so that it ends even if no other name exists: with the list {"Rusty"} and player
  // "Rusty", three picks match and "Rusty" is returned. Callers must accept a possible clash.
  for (int pick = 0; pick < 3; ++pick) {
    name = list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
    if (name != player) break;
  }
  return name;
}

std::vector<std::string> LocaleSet::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(data.size());
  // The map's order makes the keys come out sorted by byte value, with capitals before small
  // letters.
  for (const auto& [key, entry] : data) keys.push_back(key);
  return keys;
}

const LocaleData& LocaleSet::operator[](const std::string& key) const {
  auto it = data.find(key);
  if (it == data.end()) throw LocaleError(fmt::format("no entry \"{}\"", key));
  return it->second;
}

bool LocaleSet::Rename(const std::string& key, const std::string& newKey) {
  auto it = data.find(key);
  // Also returns false when newKey equals key, because the entry then already exists.
  if (it == data.end() || data.count(newKey)) return false;
  // Taking the node out allows its key to change without copying the entry. The id must change
  // with it, since Localized shows the id when a translation is missing. Inserting cannot collide,
  // as newKey was checked above.
  auto node = data.extract(it);
  node.key() = newKey;
  node.mapped().id = newKey;
  data.insert(std::move(node));
  return true;
}

void LocaleSet::AddLanguage(const std::string& lang) {
  if (std::find(languages_.begin(), languages_.end(), lang) == languages_.end())
    languages_.push_back(lang);
}

void LocaleSet::RemoveLanguage(const std::string& lang) {
  auto it = std::find(languages_.begin(), languages_.end(), lang);
  // For an undeclared language nothing is removed, even if entries hold translations for it. The
  // computer names are left in either case.
  if (it == languages_.end()) return;
  for (auto& [key, entry] : data) entry.RemoveLanguage(lang);
  languages_.erase(it);
}

// Compares byte by byte after lowering, then by length: "Ab" against "abc" ties on two bytes and
// gives -1 because it is shorter. The cast to unsigned char matters, as std::tolower is undefined
// for negative values other than EOF.
int CaseInsensitiveComparer::Compare(std::string_view a, std::string_view b) const {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// ---- LocaleManager ----

namespace ui {

// Not recursive: nothing run while it is held, the constructor included, may call Instance() when
// no instance exists.
std::mutex LocaleManager::criticalSection;
std::atomic<LocaleManager*> LocaleManager::instance{nullptr};

// lang is declared before localeSet, so it is initialised first and the table loads for the
// finished value. Swapping the two members would break this.
LocaleManager::LocaleManager(std::string language) : lang(std::move(language)), localeSet(lang) {
  // A stored language the texts do not have ("de", or one a newer version dropped) falls back to
  // the pick from the system language, as on a first run; the stored value is left alone.
  const auto& known = localeSet.Languages();
  // An empty list gives nothing to choose from, so the language is kept as given.
  if (known.empty() || std::find(known.begin(), known.end(), lang) != known.end()) return;
  std::string pick = SystemLanguagePick();
  // With texts in "en" and "es", a stored "de" on a Portuguese system picks "pt", which is unknown
  // too, and ends at the first declared language.
  if (std::find(known.begin(), known.end(), pick) == known.end()) pick = known.front();
  engine::Log::Warning(
      fmt::format("Setting \"{}\": the texts have no language \"{}\"; using \"{}\"",
                  Setting::CurrentLanguage.name, lang, pick));
  lang = pick;
  // The first load filtered by the rejected language, so the table must be read again. This
  // replaces the list that known refers to; do not use known after it.
  localeSet = LocaleSet(lang);
}

LocaleManager& LocaleManager::Instance() {
  // The acquire pairs with the release when the pointer is published, so a reader sees a fully
  // built table.
  LocaleManager* current = instance.load(std::memory_order_acquire);
  if (current) return *current;
  std::lock_guard lock(criticalSection);
  // Another thread may have made the instance while this one waited. Relaxed order is enough
  // because the mutex already orders the accesses.
  current = instance.load(std::memory_order_relaxed);
  if (!current) {
    // A failure propagates from here and leaves no instance behind.
    current = new LocaleManager(GetCurrentLanguage());
    instance.store(current, std::memory_order_release);
  }
  return *current;
}

LocaleSet& LocaleManager::Locale() { return Instance().localeSet; }

std::string LocaleManager::Localized(const std::string& key, const LocaleParameters& parameters) {
  // One reference serves both the language and the table; calling Instance() twice could mix two
  // languages during a switch.
  auto& self = Instance();
  return self.localeSet.Localized(self.lang, key, parameters);
}

std::string LocaleManager::LocalizedLanguage(const std::string& lang, const std::string& key,
                                             const LocaleParameters& parameters) {
  return Instance().localeSet.Localized(lang, key, parameters);
}

std::string LocaleManager::RandomName(const std::string& name) {
  auto& self = Instance();
  return self.localeSet.RandomName(self.lang, name);
}

std::string LocaleManager::Value(const std::string& lang, const std::string& key) {
  auto& set = Instance().localeSet;
  auto it = set.data.find(key);
  if (it == set.data.end()) return key;
  return it->second.Translation(lang);
}

void LocaleManager::Value(const std::string& lang, const std::string& key,
                          const std::string& value) {
  auto& set = Instance().localeSet;
  auto it = set.data.find(key);
  // The change lives in this table alone: a language switch reads the document anew and does not
  // carry it over.
  if (it == set.data.end()) it = set.data.emplace(key, LocaleData(key)).first;
  it->second.Set(lang, value);
}

std::string LocaleManager::SystemLanguagePick() {
  switch (engine::Platform::Language()) {
    case engine::SystemLanguage::Spanish:
      return "es";
    case engine::SystemLanguage::Portuguese:
      return "pt";
    default:
      return LocaleSet::defaultLang;
  }
}

std::string LocaleManager::GetCurrentLanguage() {
  std::string stored = Setting::Get(Setting::CurrentLanguage);
  if (!stored.empty()) return stored;
  std::string pick = SystemLanguagePick();
  // Once stored, the pick wins over the system language on later calls.
  Setting::Set(Setting::CurrentLanguage, pick);
  return pick;
}

std::atomic<int> LocaleManager::version{0};

bool LocaleManager::SwitchLanguage(const std::string& lang) {
  // Done before locking, because Locale() may itself take the mutex to make the first instance.
  // The list is copied, so it does not depend on the table staying current.
  const auto known = Locale().Languages();
  if (std::find(known.begin(), known.end(), lang) == known.end()) return false;
  std::lock_guard lock(criticalSection);
  Setting::Set(Setting::CurrentLanguage, lang);
  // The tables replaced stay alive: another thread may still be reading one.
  static std::vector<std::unique_ptr<LocaleManager>> retired;
  auto* next = new LocaleManager(lang);
  if (LocaleManager* old = instance.exchange(next, std::memory_order_acq_rel))
    retired.emplace_back(old);
  // Raised after the new table is published, so a label that notices the new count also finds the
  // new texts. Switching to the current language rebuilds and counts as well.
  version.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

void LocaleManager::ResetForTests() {
  std::lock_guard lock(criticalSection);
  // Frees the current table at once, so references taken from it dangle. Tables retired by
  // switches are kept, and the version does not change.
  delete instance.exchange(nullptr, std::memory_order_acq_rel);
}

}  // namespace ui
}  // namespace com::quennerbolt::morvantis
