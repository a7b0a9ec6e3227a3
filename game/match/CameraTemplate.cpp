#include "game/match/CameraTemplate.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/resources/Resources.h"

namespace {

float ReadFloat(const nlohmann::json& entry, const char* field, float fallback,
                const std::string& where) {
  auto it = entry.find(field);
  if (it == entry.end()) return fallback;
  if (!it->is_number())
    throw std::runtime_error(where + ": field \"" + field + "\" must be a number");
  return it->get<float>();
}

}  // namespace

std::vector<std::shared_ptr<const CameraTemplate>> CameraTemplate::ParseList(
    const std::string& json, const std::string& source) {
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded()) throw std::runtime_error(source + ": not a valid JSON text");
  const nlohmann::json* list = &doc;
  if (doc.is_object()) {
    auto it = doc.find("views");
    if (it == doc.end()) throw std::runtime_error(source + ": missing field \"views\"");
    list = &*it;
  }
  if (!list->is_array()) throw std::runtime_error(source + ": field \"views\" must be an array");
  std::vector<std::shared_ptr<const CameraTemplate>> out;
  for (size_t i = 0; i < list->size(); ++i) {
    const auto& entry = (*list)[i];
    std::string where = source + ": views[" + std::to_string(i) + "]";
    if (!entry.is_object()) throw std::runtime_error(where + " must be an object");
    auto t = std::make_shared<CameraTemplate>();
    if (auto it = entry.find("localeString"); it != entry.end()) {
      if (!it->is_string())
        throw std::runtime_error(where + ": field \"localeString\" must be a string");
      t->localeString = it->get<std::string>();
    }
    if (auto it = entry.find("ortho"); it != entry.end()) {
      if (!it->is_boolean())
        throw std::runtime_error(where + ": field \"ortho\" must be true or false");
      t->ortho = it->get<bool>();
    }
    t->lookAt = ReadFloat(entry, "lookAt", t->lookAt, where);
    t->height = ReadFloat(entry, "height", t->height, where);
    t->distance = ReadFloat(entry, "distance", t->distance, where);
    t->speed = ReadFloat(entry, "speed", t->speed, where);
    if (t->distance <= 0) throw std::runtime_error(where + ": field \"distance\" must be positive");
    out.push_back(std::move(t));
  }
  if (out.empty())
    throw std::runtime_error(source + ": field \"views\" must hold at least one view");
  return out;
}

std::vector<std::shared_ptr<const CameraTemplate>> CameraTemplate::LoadAuthored() {
  const std::string name = "catalogue/cameras";
  auto text = engine::Resources::Load(name);
  if (!text) throw std::runtime_error("catalogue/cameras.json: file not found");
  return ParseList(*text, "catalogue/cameras.json");
}
