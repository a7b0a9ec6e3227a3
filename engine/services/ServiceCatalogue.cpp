#include "engine/services/ServiceCatalogue.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <set>

namespace engine::services {

namespace {

using nlohmann::json;

[[noreturn]] void Fail(const std::string& source, const std::string& field,
                       const std::string& problem) {
  throw CatalogueError(fmt::format("{}: {}: {}", source, field, problem));
}

const json& Member(const json& object, const char* name, const std::string& source,
                   const std::string& path) {
  auto it = object.find(name);
  if (it == object.end()) Fail(source, path + "." + name, "missing");
  return *it;
}

std::string String(const json& object, const char* name, const std::string& source,
                   const std::string& path) {
  const json& v = Member(object, name, source, path);
  if (!v.is_string() || v.get<std::string>().empty())
    Fail(source, path + "." + name, "must be a text that is not empty");
  return v.get<std::string>();
}

LocalizedText Texts(const json& object, const char* name, const std::string& source,
                    const std::string& path, const std::string& fallback) {
  const json& v = Member(object, name, source, path);
  std::string field = path + "." + name;
  if (!v.is_object()) Fail(source, field, "must be an object of texts by language");
  LocalizedText out;
  for (auto& [lang, text] : v.items()) {
    if (!text.is_string()) Fail(source, field + "." + lang, "must be a text");
    out[lang] = text.get<std::string>();
  }
  if (!out.count(fallback) || out[fallback].empty())
    Fail(source, field + "." + fallback, "missing (every text needs the fallback language)");
  return out;
}

AchievementDef ParseAchievement(const json& a, const std::string& source, const std::string& path,
                                const std::string& fallback) {
  if (!a.is_object()) Fail(source, path, "must be an object");
  AchievementDef d;
  d.id = String(a, "id", source, path);
  d.name = Texts(a, "name", source, path, fallback);
  d.description = Texts(a, "description", source, path, fallback);
  if (auto it = a.find("steps"); it != a.end()) {
    if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 1000000)
      Fail(source, path + ".steps", "must be a whole number from 0 to 1000000");
    d.steps = it->get<int>();
  }
  if (auto it = a.find("hidden"); it != a.end()) {
    if (!it->is_boolean()) Fail(source, path + ".hidden", "must be true or false");
    d.hidden = it->get<bool>();
  }
  if (auto it = a.find("points"); it != a.end()) {
    if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 1000)
      Fail(source, path + ".points", "must be a whole number from 0 to 1000");
    d.points = it->get<int>();
  }
  if (auto it = a.find("icon"); it != a.end()) {
    if (!it->is_string()) Fail(source, path + ".icon", "must be a text");
    d.icon = it->get<std::string>();
  }
  return d;
}

}  // namespace

ServiceCatalogue ServiceCatalogue::Parse(const std::string& text, const std::string& source) {
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    Fail(source, "(document)", fmt::format("not valid JSON at byte {}", e.byte));
  }
  if (!doc.is_object()) Fail(source, "(document)", "must be an object");
  ServiceCatalogue c;
  if (auto it = doc.find("fallbackLanguage"); it != doc.end()) {
    if (!it->is_string() || it->get<std::string>().empty())
      Fail(source, "fallbackLanguage", "must be a language code");
    c.fallbackLanguage = it->get<std::string>();
  }
  const json& achievements = Member(doc, "achievements", source, "(document)");
  if (!achievements.is_array()) Fail(source, "achievements", "must be a list");
  std::set<std::string> ids;
  for (size_t i = 0; i < achievements.size(); ++i) {
    std::string path = fmt::format("achievements[{}]", i);
    auto d = ParseAchievement(achievements[i], source, path, c.fallbackLanguage);
    if (!ids.insert(d.id).second) Fail(source, path + ".id", "repeats \"" + d.id + "\"");
    c.achievements.push_back(std::move(d));
  }
  const json& boards = Member(doc, "leaderboards", source, "(document)");
  if (!boards.is_array()) Fail(source, "leaderboards", "must be a list");
  for (size_t i = 0; i < boards.size(); ++i) {
    std::string path = fmt::format("leaderboards[{}]", i);
    if (!boards[i].is_object()) Fail(source, path, "must be an object");
    LeaderboardDef d;
    d.id = String(boards[i], "id", source, path);
    d.name = Texts(boards[i], "name", source, path, c.fallbackLanguage);
    if (!ids.insert(d.id).second) Fail(source, path + ".id", "repeats \"" + d.id + "\"");
    c.leaderboards.push_back(std::move(d));
  }
  if (auto it = doc.find("labels"); it != doc.end()) {
    if (!it->is_object()) Fail(source, "labels", "must be an object of labels by language");
    for (auto& [lang, table] : it->items()) {
      if (!table.is_object()) Fail(source, "labels." + lang, "must be an object of texts");
      for (auto& [key, value] : table.items()) {
        if (!value.is_string()) Fail(source, "labels." + lang + "." + key, "must be a text");
        c.labels[lang][key] = value.get<std::string>();
      }
    }
  }
  return c;
}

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
  if (auto it = text.find(language); it != text.end() && !it->second.empty()) return it->second;
  if (auto it = text.find(fallbackLanguage); it != text.end()) return it->second;
  return {};
}

std::string ServiceCatalogue::Label(const std::string& key, const std::string& language) const {
  for (const std::string& lang : {language, fallbackLanguage})
    if (auto t = labels.find(lang); t != labels.end())
      if (auto it = t->second.find(key); it != t->second.end()) return it->second;
  return key;
}

}  // namespace engine::services
