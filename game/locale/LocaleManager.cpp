#include "game/locale/LocaleManager.h"

#include <algorithm>
#include <cctype>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/resources/Resources.h"

namespace com::quennerbolt::morvantis {
namespace {

using json = nlohmann::json;

// Deeper documents are refused before parsing: the document is flat, and this keeps a hostile
// text from exhausting the stack.
constexpr int kMaxDepth = 32;

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw LocaleError(fmt::format("localization: {}: {}", where, what));
}

void CheckDepth(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) Fail("document", "nested too deeply");
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
}

const std::string& Text(const json& object, const char* member, const std::string& where) {
  auto it = object.find(member);
  if (it == object.end()) Fail(where, fmt::format("\"{}\" is missing", member));
  if (!it->is_string()) Fail(where, fmt::format("\"{}\" must be a text", member));
  return it->get_ref<const std::string&>();
}

std::string OptionalText(const json& object, const char* member, const std::string& where) {
  auto it = object.find(member);
  if (it == object.end() || it->is_null()) return {};
  if (!it->is_string()) Fail(where, fmt::format("\"{}\" must be a text", member));
  return it->get<std::string>();
}

const json& Array(const json& object, const char* member, const std::string& where) {
  auto it = object.find(member);
  if (it == object.end()) Fail(where, fmt::format("\"{}\" is missing", member));
  if (!it->is_array()) Fail(where, fmt::format("\"{}\" must be an array", member));
  return *it;
}

std::vector<std::string> SplitNames(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      if (!current.empty()) out.push_back(std::move(current));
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
  locales[lang] = morvantis::Locale(lang, value);
}

std::string LocaleData::Localized(const std::string& lang,
                                  const LocaleParameters& parameters) const {
  auto it = locales.find(lang);
  if (it != locales.end()) return it->second.Localized(parameters);
  if (parameters.empty()) return id;
  return FormatComposite(id, parameters, NumberCulture::ForLanguage(lang));
}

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
  if (!text) return;
  LoadLocaleFromText(*text, lang);
}

void LocaleSet::LoadLocaleFromText(std::string_view text, const std::optional<std::string>& lang) {
  CheckDepth(text);
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    Fail("document", fmt::format("not valid JSON ({})", e.what()));
  }
  if (!doc.is_object()) Fail("document", "the top level must be an object");

  // Everything is read into new containers first: a document that fails leaves the table as it was.
  std::map<std::string, LocaleData> newData;
  const json& strings = Array(doc, "strings", "document");
  for (size_t i = 0; i < strings.size(); ++i) {
    const json& entry = strings[i];
    std::string where = fmt::format("strings[{}]", i);
    if (!entry.is_object()) Fail(where, "must be an object");
    const std::string& id = Text(entry, "id", where);
    where = fmt::format("strings[{}] \"{}\"", i, id);
    LocaleData item(id, OptionalText(entry, "description", where));
    const json& translations = Array(entry, "languages", where);
    std::set<std::string> seen;
    for (size_t j = 0; j < translations.size(); ++j) {
      const json& t = translations[j];
      std::string tWhere = fmt::format("{} languages[{}]", where, j);
      if (!t.is_object()) Fail(tWhere, "must be an object");
      const std::string& code = Text(t, "lang", tWhere);
      const std::string& value = Text(t, "value", tWhere);
      if (!seen.insert(code).second) Fail(where, fmt::format("two \"{}\" translations", code));
      if (!lang || *lang == code) item.locales.emplace(code, morvantis::Locale(code, value));
    }
    if (!newData.emplace(id, std::move(item)).second) Fail(where, "the id is used twice");
  }

  std::vector<std::string> newLanguages;
  if (auto it = doc.find("languages"); it != doc.end() && !it->is_null()) {
    if (!it->is_array()) Fail("document", "\"languages\" must be an array");
    for (size_t i = 0; i < it->size(); ++i) {
      if (!(*it)[i].is_string()) Fail(fmt::format("languages[{}]", i), "must be a text");
      newLanguages.push_back((*it)[i].get<std::string>());
    }
  }

  std::optional<std::map<std::string, std::string>> newCpuNames;
  if (auto it = doc.find("cpuNames"); it != doc.end() && !it->is_null()) {
    if (!it->is_array()) Fail("document", "\"cpuNames\" must be an array");
    newCpuNames.emplace();
    for (size_t i = 0; i < it->size(); ++i) {
      const json& list = (*it)[i];
      std::string where = fmt::format("cpuNames[{}]", i);
      if (!list.is_object()) Fail(where, "must be an object");
      const std::string& code = Text(list, "lang", where);
      const std::string& namesText = Text(list, "names", where);
      if (!newCpuNames->emplace(code, namesText).second)
        Fail(where, fmt::format("a second name list for \"{}\"", code));
    }
  }

  data = std::move(newData);
  languages_ = std::move(newLanguages);
  if (newCpuNames) cpuNames_ = std::move(*newCpuNames);
  names.clear();
  for (const auto& [code, text] : cpuNames_) names[code] = SplitNames(text);
}

LocaleSet& LocaleSet::Refresh(const std::optional<std::string>& lang) {
  LoadLocale(lang);
  return *this;
}

std::string LocaleSet::Localized(const std::string& lang, const std::string& key,
                                 const LocaleParameters& parameters) const {
  auto it = data.find(key);
  if (it == data.end()) return key;
  return it->second.Localized(lang, parameters);
}

std::string LocaleSet::RandomName(const std::string& lang, const std::string& player) const {
  auto it = names.find(lang);
  if (it == names.end()) throw LocaleError(fmt::format("no computer names for \"{}\"", lang));
  const auto& list = it->second;
  if (list.empty()) throw LocaleError(fmt::format("the computer names for \"{}\" are empty", lang));
  std::string name;
  for (int pick = 0; pick < 3; ++pick) {
    name = list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
    if (name != player) break;
  }
  return name;
}

std::vector<std::string> LocaleSet::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(data.size());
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
  if (it == data.end() || data.count(newKey)) return false;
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
  if (it == languages_.end()) return;
  for (auto& [key, entry] : data) entry.RemoveLanguage(lang);
  languages_.erase(it);
}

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

std::mutex LocaleManager::criticalSection;
std::atomic<LocaleManager*> LocaleManager::instance{nullptr};

LocaleManager::LocaleManager(std::string language) : lang(std::move(language)), localeSet(lang) {}

LocaleManager& LocaleManager::Instance() {
  LocaleManager* current = instance.load(std::memory_order_acquire);
  if (current) return *current;
  std::lock_guard lock(criticalSection);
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
  if (it == set.data.end()) it = set.data.emplace(key, LocaleData(key)).first;
  it->second.Set(lang, value);
}

std::string LocaleManager::GetCurrentLanguage() {
  std::string stored = engine::Prefs::GetString(languagePreference, "");
  if (!stored.empty()) return stored;
  std::string pick;
  switch (engine::Platform::Language()) {
    case engine::SystemLanguage::Spanish:
      pick = "es";
      break;
    case engine::SystemLanguage::Portuguese:
      pick = "pt";
      break;
    default:
      pick = LocaleSet::defaultLang;
      break;
  }
  engine::Prefs::SetString(languagePreference, pick);
  return pick;
}

void LocaleManager::ResetForTests() {
  std::lock_guard lock(criticalSection);
  delete instance.exchange(nullptr, std::memory_order_acq_rel);
}

}  // namespace ui
}  // namespace com::quennerbolt::morvantis
