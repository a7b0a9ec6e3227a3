/*
 * Turns the publisher's JSON document into achievements, leaderboards and screen labels, then
 * answers lookups on them. Parse reads the fallback language first, because each name and
 * description is checked against it, and a problem ends the parse with a CatalogueError, so the
 * caller gets a whole catalogue or none. Afterwards items are found by a linear scan on their
 * identifier, while Text and Label choose the language and step back to the fallback.
 */
#include "engine/services/ServiceCatalogue.h"

#include <set>

#include "engine/resources/JsonReader.h"

namespace engine::services {

namespace {

using Json = JsonReader::Json;

[[noreturn]] void Raise(const std::string& message) { throw CatalogueError(message); }

// Texts by language; the fallback language's must be there.
LocalizedText Texts(const JsonReader& r, const Json& obj, const char* key, const std::string& path,
                    const std::string& fallback) {
  const std::string field = JsonReader::Join(path, key);
  const Json& v = r.Object(obj, key, path);
  LocalizedText out;
  for (auto& [lang, text] : v.items())
    out[lang] = r.TextAt(text, JsonReader::Join(field, lang), true);
  // The count test comes first, so out[fallback] reads an existing entry and cannot insert an
  // empty one.
  if (!out.count(fallback) || out[fallback].empty())
    r.Fail(JsonReader::Join(field, fallback), "missing (every text needs the fallback language)");
  return out;
}

AchievementDef ParseAchievement(const JsonReader& r, const Json& a, const std::string& path,
                                const std::string& fallback) {
  r.ObjectAt(a, path);
  AchievementDef d;
  d.id = r.Text(a, "id", path);
  d.name = Texts(r, a, "name", path, fallback);
  d.description = Texts(r, a, "description", path, fallback);
  d.steps = r.Int(a, "steps", path, 0, 1000000, 0);
  d.hidden = r.Bool(a, "hidden", path, false);
  d.points = r.Int(a, "points", path, 0, 1000, 0);
  d.icon = r.Text(a, "icon", path, std::string());
  return d;
}

}  // namespace

ServiceCatalogue ServiceCatalogue::Parse(const std::string& text, const std::string& source) {
  JsonReader r(source, &Raise);
  Json doc = r.Parse(text);
  const std::string top = "(document)";
  r.ObjectAt(doc, top);
  ServiceCatalogue c;
  c.fallbackLanguage = r.Text(doc, "fallbackLanguage", "", std::string("en"));
  if (c.fallbackLanguage.empty()) r.Fail("fallbackLanguage", "must be a language code");
  const Json& achievements = r.Array(doc, "achievements", "");
  // One set serves both lists, so a leaderboard cannot reuse an achievement's identifier either.
  std::set<std::string> ids;
  for (size_t i = 0; i < achievements.size(); ++i) {
    std::string path = JsonReader::At("achievements", i);
    auto d = ParseAchievement(r, achievements[i], path, c.fallbackLanguage);
    // insert().second is false for an identifier already seen. The check must stay ahead of the
    // push_back, which moves d and its id away.
    if (!ids.insert(d.id).second) r.Fail(path + ".id", "repeats \"" + d.id + "\"");
    c.achievements.push_back(std::move(d));
  }
  const Json& boards = r.Array(doc, "leaderboards", "");
  for (size_t i = 0; i < boards.size(); ++i) {
    std::string path = JsonReader::At("leaderboards", i);
    r.ObjectAt(boards[i], path);
    LeaderboardDef d;
    d.id = r.Text(boards[i], "id", path);
    d.name = Texts(r, boards[i], "name", path, c.fallbackLanguage);
    if (!ids.insert(d.id).second) r.Fail(path + ".id", "repeats \"" + d.id + "\"");
    c.leaderboards.push_back(std::move(d));
  }
  // Labels are optional and, unlike item texts, are not checked for the fallback language; Label
  // copes with a gap by returning the key.
  if (JsonReader::Has(doc, "labels")) {
    const Json& labels = r.Object(doc, "labels", "");
    for (auto& [lang, table] : labels.items()) {
      std::string field = JsonReader::Join("labels", lang);
      r.ObjectAt(table, field);
      for (auto& [key, value] : table.items())
        c.labels[lang][key] = r.TextAt(value, JsonReader::Join(field, key), true);
    }
  }
  return c;
}

// The pointer refers into the vector, so it is valid only while the catalogue lives and its
// achievements are not changed.
const AchievementDef* ServiceCatalogue::FindAchievement(const std::string& id) const {
  for (auto& a : achievements)
    if (a.id == id) return &a;
  return nullptr;
}

const LeaderboardDef* ServiceCatalogue::FindLeaderboard(const std::string& id) const {
  for (auto& b : leaderboards)
    if (b.id == id) return &b;
  return nullptr;
}

std::string ServiceCatalogue::Text(const LocalizedText& text, const std::string& language) const {
  // An empty translation counts as missing and gives way to the fallback text.
  if (auto it = text.find(language); it != text.end() && !it->second.empty()) return it->second;
  if (auto it = text.find(fallbackLanguage); it != text.end()) return it->second;
  return {};
}

std::string ServiceCatalogue::Label(const std::string& key, const std::string& language) const {
  // With language "es" and fallback "en", a key found only under "en" gives the English label.
  // Unlike in Text, an entry that exists but is empty is returned as it is.
  for (const std::string& lang : {language, fallbackLanguage})
    if (auto t = labels.find(lang); t != labels.end())
      if (auto it = t->second.find(key); it != t->second.end()) return it->second;
  return key;
}

}  // namespace engine::services
