#include "game/match/CameraTemplate.h"

#include <stdexcept>

#include "engine/resources/JsonReader.h"
#include "engine/resources/Resources.h"

std::vector<std::shared_ptr<const CameraTemplate>> CameraTemplate::ParseList(
    const std::string& json, const std::string& source) {
  const engine::JsonReader r(source);
  const engine::JsonReader::Json doc = r.Parse(json);
  const engine::JsonReader::Json& list =
      doc.is_object() ? r.Array(doc, "views", "", 1, 64) : r.ArrayAt(doc, "views", 1, 64);
  std::vector<std::shared_ptr<const CameraTemplate>> out;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string where = r.At("views", i);
    const auto& entry = r.ObjectAt(list[i], where);
    auto t = std::make_shared<CameraTemplate>();
    t->localeString = r.Text(entry, "localeString", where, t->localeString);
    t->ortho = r.Bool(entry, "ortho", where, t->ortho);
    // A fraction of the way from the goal to the coin (a little beyond either end is allowed).
    t->lookAt = r.Float(entry, "lookAt", where, -1, 2, t->lookAt);
    // World units: the board is 9 × 14, so a view farther than 100 away shows nothing of it.
    t->height = r.Float(entry, "height", where, -100, 100, t->height);
    t->distance = r.Float(entry, "distance", where, 0.01f, 100, t->distance);
    t->speed = r.Float(entry, "speed", where, 0, 100, t->speed);
    out.push_back(std::move(t));
  }
  return out;
}

std::vector<std::shared_ptr<const CameraTemplate>> CameraTemplate::LoadAuthored() {
  auto text = engine::Resources::Load("catalogue/cameras");
  if (!text)
    throw engine::JsonError("catalogue/cameras.json: (file): cannot be read (assets folder " +
                            engine::Resources::Root() + ")");
  return ParseList(*text, "catalogue/cameras.json");
}
