#include "game/board/Catalogue.h"

#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/Random.h"
#include "engine/physics/Layers.h"
#include "engine/prefs/Prefs.h"
#include "engine/resources/Resources.h"
#include "game/match/Setting.h"

using nlohmann::json;

namespace com::quennerbolt::morvantis {

namespace {

// Reads fields of one file, naming the file and the field in every failure.
class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}

  [[noreturn]] void Fail(const std::string& path, const std::string& problem) const {
    throw CatalogueError(file_ + ": " + path + ": " + problem);
  }
  json Parse(const std::string& text) const {
    try {
      return json::parse(text);
    } catch (const json::parse_error& e) {
      throw CatalogueError(file_ + ": (document): not valid JSON (" + std::string(e.what()) + ")");
    }
  }
  const json& Member(const json& obj, const std::string& key, const std::string& path) const {
    if (!obj.is_object()) Fail(path, "must be an object");
    auto it = obj.find(key);
    if (it == obj.end()) Fail(Join(path, key), "is missing");
    return *it;
  }
  bool Has(const json& obj, const std::string& key) const {
    return obj.is_object() && obj.contains(key);
  }
  static std::string Join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
  }
  static std::string At(const std::string& path, size_t i) {
    return path + "[" + std::to_string(i) + "]";
  }

  float Number(const json& obj, const std::string& key, const std::string& path) const {
    const json& v = Member(obj, key, path);
    if (!v.is_number()) Fail(Join(path, key), "must be a number");
    double d = v.get<double>();
    if (!std::isfinite(d)) Fail(Join(path, key), "must be a finite number");
    return static_cast<float>(d);
  }
  float Number(const json& obj, const std::string& key, const std::string& path, float def) const {
    return Has(obj, key) ? Number(obj, key, path) : def;
  }
  float Positive(const json& obj, const std::string& key, const std::string& path) const {
    float f = Number(obj, key, path);
    if (!(f > 0)) Fail(Join(path, key), "must be greater than 0");
    return f;
  }
  float Range(const json& obj, const std::string& key, const std::string& path, float lo,
              float hi) const {
    float f = Number(obj, key, path);
    if (f < lo || f > hi) Fail(Join(path, key), "must lie between " + Str(lo) + " and " + Str(hi));
    return f;
  }
  int Integer(const json& obj, const std::string& key, const std::string& path) const {
    const json& v = Member(obj, key, path);
    if (!v.is_number_integer()) Fail(Join(path, key), "must be an integer");
    return v.get<int>();
  }
  bool Bool(const json& obj, const std::string& key, const std::string& path, bool def) const {
    if (!Has(obj, key)) return def;
    const json& v = obj.at(key);
    if (!v.is_boolean()) Fail(Join(path, key), "must be true or false");
    return v.get<bool>();
  }
  std::string Text(const json& obj, const std::string& key, const std::string& path,
                   bool allowEmpty = false) const {
    const json& v = Member(obj, key, path);
    if (!v.is_string()) Fail(Join(path, key), "must be a text");
    std::string s = v.get<std::string>();
    if (!allowEmpty && s.empty()) Fail(Join(path, key), "must not be empty");
    return s;
  }
  std::string Text(const json& obj, const std::string& key, const std::string& path,
                   const std::string& def) const {
    return Has(obj, key) ? Text(obj, key, path, true) : def;
  }
  const json& Array(const json& obj, const std::string& key, const std::string& path,
                    size_t minSize) const {
    const json& v = Member(obj, key, path);
    if (!v.is_array()) Fail(Join(path, key), "must be a list");
    if (v.size() < minSize)
      Fail(Join(path, key), "must hold at least " + std::to_string(minSize) + " entries");
    return v;
  }
  engine::Vector3 Vec3(const json& obj, const std::string& key, const std::string& path) const {
    const json& v = Member(obj, key, path);
    if (!v.is_array() || v.size() != 3) Fail(Join(path, key), "must be a list of 3 numbers");
    engine::Vector3 r;
    for (int i = 0; i < 3; ++i) {
      if (!v[static_cast<size_t>(i)].is_number())
        Fail(Join(path, key), "must be a list of 3 numbers");
      r[i] = v[static_cast<size_t>(i)].get<float>();
    }
    return r;
  }
  engine::Color Colour(const json& obj, const std::string& key, const std::string& path) const {
    std::string p = Join(path, key);
    const json& v = Member(obj, key, path);
    if (!v.is_string()) Fail(p, "must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    std::string s = v.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
      Fail(p, "must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    unsigned vals[4] = {0, 0, 0, 255};
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
      std::string byte = s.substr(1 + i * 2, 2);
      for (char c : byte)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
          Fail(p, "must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
      vals[i] = static_cast<unsigned>(std::stoul(byte, nullptr, 16));
    }
    return {vals[0] / 255.0f, vals[1] / 255.0f, vals[2] / 255.0f, vals[3] / 255.0f};
  }
  Interval Span(const json& obj, const std::string& key, const std::string& path) const {
    std::string p = Join(path, key);
    const json& v = Member(obj, key, path);
    Interval i(Number(v, "min", p), Number(v, "max", p));
    if (i.min > i.max) Fail(p, "min must not exceed max");
    return i;
  }
  MaterialPtr Material(const json& obj, const std::string& key, const std::string& path) const {
    std::string p = Join(path, key);
    const json& v = Member(obj, key, path);
    static const std::set<std::string> kinds{"plain",   "woodgrain", "paint", "laminate",
                                             "plastic", "metal",     "felt"};
    auto m = std::make_shared<SurfaceMaterial>();
    m->name = Text(v, "name", p);
    m->color = Colour(v, "color", p);
    m->roughness = Range(v, "roughness", p, 0, 1);
    m->metallic = Has(v, "metallic") ? Range(v, "metallic", p, 0, 1) : 0.0f;
    m->texture = Text(v, "texture", p, std::string("plain"));
    if (!kinds.count(m->texture))
      Fail(Join(p, "texture"), "unknown texture kind \"" + m->texture + "\"");
    return m;
  }
  engine::PhysicMaterial PhysMaterial(const json& obj, const std::string& key,
                                      const std::string& path) const {
    std::string p = Join(path, key);
    const json& v = Member(obj, key, path);
    engine::PhysicMaterial m;
    m.friction = Range(v, "friction", p, 0, 2);
    m.bounciness = Range(v, "bounciness", p, 0, 1);
    m.rollingFriction = Has(v, "rollingFriction") ? Range(v, "rollingFriction", p, 0, 1) : 0.0f;
    return m;
  }
  void Product(const json& v, const std::string& p, ui::ProductItem& item) const {
    item.id = Text(v, "id", p);
    item.productIcon = Text(v, "productIcon", p, std::string());
    item.iconAspect = Has(v, "iconAspect") ? Positive(v, "iconAspect", p) : 1.858064f;
  }
  static std::string Str(float f) {
    std::ostringstream o;
    o << f;
    return o.str();
  }

 private:
  std::string file_;
};

template <typename T>
void UniqueIds(const Reader& r, const std::vector<std::shared_ptr<const T>>& items,
               const std::string& key) {
  std::set<std::string> seen;
  for (size_t i = 0; i < items.size(); ++i)
    if (!seen.insert(items[i]->id).second)
      r.Fail(Reader::At(key, i) + ".id", "duplicate id \"" + items[i]->id + "\"");
}

std::mutex& CurrentMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<const Catalogue>& CurrentRef() {
  static std::shared_ptr<const Catalogue> c;
  return c;
}

}  // namespace

const char* ToString(NailFormationType type) {
  switch (type) {
    case NailFormationType::Sparse:
      return "Sparse";
    case NailFormationType::Tight:
      return "Tight";
    case NailFormationType::Packed:
      return "Packed";
    case NailFormationType::Custom:
      return "Custom";
  }
  return "Sparse";
}

std::string DisplayKey(NailFormationType type) {
  std::string name = ToString(type);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "qrx-formation-" + name;
}

int FieldTemplateList::IndexOf(const BoardItem* board) const {
  for (size_t i = 0; i < templates.size(); ++i)
    if (templates[i].get() == board) return static_cast<int>(i);
  return -1;
}

// ---- boards ----
std::vector<std::shared_ptr<const BoardItem>> ParseBoards(const std::string& text,
                                                          const std::string& file) {
  Reader r(file);
  json doc = r.Parse(text);
  const json& list = r.Array(doc, "boards", "", 1);
  static const std::set<std::string> types{"wood", "plastic", "painted", "laminate"};
  std::vector<std::shared_ptr<const BoardItem>> out;
  for (size_t i = 0; i < list.size(); ++i) {
    std::string p = Reader::At("boards", i);
    auto b = std::make_shared<BoardItem>();
    r.Product(list[i], p, *b);
    b->boardType = r.Text(list[i], "boardType", p);
    if (!types.count(b->boardType))
      r.Fail(p + ".boardType", "must be one of wood, plastic, painted, laminate");
    b->fieldMaterial = r.Material(list[i], "fieldMaterial", p);
    b->sticksMaterial = r.Has(list[i], "sticksMaterial") ? r.Material(list[i], "sticksMaterial", p)
                                                         : b->fieldMaterial;
    b->sticksA = r.Material(list[i], "sticksA", p);
    b->sticksB = r.Material(list[i], "sticksB", p);
    out.push_back(b);
  }
  UniqueIds(r, out, "boards");
  return out;
}

// ---- coins ----
}  // namespace com::quennerbolt::morvantis

void CoinDescriptionList::OnLoaded() {
  minWeight = maxWeight = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    float w = list[i]->weight;
    if (i == 0 || w < minWeight) minWeight = w;
    if (i == 0 || w > maxWeight) maxWeight = w;
  }
}

int CoinDescriptionList::IndexOf(const CoinDescription* d) const {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == d) return static_cast<int>(i);
  return -1;
}

float CoinDescriptionList::BalancedWeight(float w) const {
  volatile float t = (w - minWeight) / (maxWeight - minWeight);
  float c = t;
  if (c < 0) c = 0;
  if (c > 1) c = 1;
  volatile float m = referenceWeight + ((referenceWeightVariance + referenceWeightVariance) * c -
                                        referenceWeightVariance);
  volatile float scaled = m * 100.0f;
  return std::ceil(static_cast<float>(scaled)) / 100.0f;
}

namespace com::quennerbolt::morvantis {

std::shared_ptr<CoinDescriptionList> ParseCoins(
    const std::string& text, const std::string& file,
    std::vector<std::shared_ptr<const CoinItem>>* items) {
  Reader r(file);
  json doc = r.Parse(text);
  auto list = std::make_shared<CoinDescriptionList>();
  list->defaultDiameter =
      r.Has(doc, "defaultDiameter") ? r.Positive(doc, "defaultDiameter", "") : 24.26f;
  list->defaultHeight = r.Has(doc, "defaultHeight") ? r.Positive(doc, "defaultHeight", "") : 1.75f;
  list->referenceWeight =
      r.Has(doc, "referenceWeight") ? r.Positive(doc, "referenceWeight", "") : 0.6f;
  list->referenceWeightVariance = r.Number(doc, "referenceWeightVariance", "", 0.35f);
  if (list->referenceWeightVariance < 0 || list->referenceWeightVariance >= list->referenceWeight)
    r.Fail("referenceWeightVariance", "must be at least 0 and below referenceWeight");
  const json& coins = r.Array(doc, "list", "", 1);
  std::set<std::string> ids;
  for (size_t i = 0; i < coins.size(); ++i) {
    std::string p = Reader::At("list", i);
    const json& c = coins[i];
    auto d = std::make_shared<CoinDescription>();
    d->text = r.Text(c, "text", p);
    d->country = r.Text(c, "country", p);
    d->year = r.Integer(c, "year", p);
    if (d->year < 1000 || d->year > 2100)
      r.Fail(p + ".year", "must be a year between 1000 and 2100");
    d->amount = r.Positive(c, "amount", p);
    d->currencySymbol = r.Text(c, "currencySymbol", p);
    d->currencyName = r.Text(c, "currencyName", p);
    d->value = r.Number(c, "value", p, 0.0f);
    d->marketValue = r.Number(c, "marketValue", p, 0.0f);
    d->diameter = r.Range(c, "diameter", p, 10, 50);
    d->height = r.Range(c, "height", p, 0.8f, 5);
    d->weight = r.Range(c, "weight", p, 0.5f, 40);
    d->material = r.Material(c, "material", p);
    d->demonstration = r.Has(c, "demonstration") ? r.Material(c, "demonstration", p) : d->material;
    if (!ids.insert(d->text).second) r.Fail(p + ".text", "duplicate coin \"" + d->text + "\"");
    list->list.push_back(d);
    if (items) {
      auto item = std::make_shared<CoinItem>();
      item->id = r.Text(c, "id", p, d->text);
      item->productIcon = r.Text(c, "productIcon", p, std::string());
      item->description = d;
      items->push_back(item);
    }
  }
  list->OnLoaded();
  if (!(list->maxWeight > list->minWeight))
    r.Fail("list", "must hold at least two different weights");
  return list;
}

// ---- nails ----
std::vector<std::shared_ptr<const NailItem>> ParseNails(const std::string& text,
                                                        const std::string& file) {
  Reader r(file);
  json doc = r.Parse(text);
  auto model = [&](const json& v, const std::string& p, bool light) {
    auto m = std::make_shared<NailModel>();
    m->id = r.Text(v, "id", p);
    m->shaftRadius = r.Range(v, "shaftRadius", p, 0.005f, 0.5f);
    m->height = r.Range(v, "height", p, 0.05f, 3);
    m->headRadius = r.Range(v, "headRadius", p, 0.005f, 1);
    m->headHeight = r.Range(v, "headHeight", p, 0.001f, 0.5f);
    m->segments = r.Has(v, "segments") ? r.Integer(v, "segments", p) : (light ? 6 : 16);
    if (m->segments < 3 || m->segments > 64) r.Fail(p + ".segments", "must lie between 3 and 64");
    m->collider = r.Bool(v, "collider", p, !light);
    m->tag = r.Text(v, "tag", p, std::string("Untagged"));
    m->shaftMaterial = r.Material(v, "shaftMaterial", p);
    m->headMaterial =
        r.Has(v, "headMaterial") ? r.Material(v, "headMaterial", p) : m->shaftMaterial;
    return m;
  };
  const json& list = r.Array(doc, "nails", "", 1);
  std::vector<std::shared_ptr<const NailItem>> out;
  std::set<std::string> modelIds;
  for (size_t i = 0; i < list.size(); ++i) {
    std::string p = Reader::At("nails", i);
    auto item = std::make_shared<NailItem>();
    r.Product(list[i], p, *item);
    auto preset = model(r.Member(list[i], "preset", p), p + ".preset", false);
    auto demo = model(r.Member(list[i], "demostration", p), p + ".demostration", true);
    if (demo->tag != preset->tag) r.Fail(p + ".demostration.tag", "must be the tag of its preset");
    preset->demostration = demo;
    if (!modelIds.insert(preset->id).second)
      r.Fail(p + ".preset.id", "duplicate model id \"" + preset->id + "\"");
    if (!modelIds.insert(demo->id).second)
      r.Fail(p + ".demostration.id", "duplicate model id \"" + demo->id + "\"");
    item->preset = preset;
    item->demostration = demo;
    out.push_back(item);
  }
  UniqueIds(r, out, "nails");
  return out;
}

// ---- formations ----
std::vector<std::shared_ptr<const FormationItem>> ParseFormations(const std::string& text,
                                                                  const std::string& file) {
  Reader r(file);
  json doc = r.Parse(text);
  const json& list = r.Array(doc, "formations", "", 1);
  std::vector<std::shared_ptr<const FormationItem>> out;
  for (size_t i = 0; i < list.size(); ++i) {
    std::string p = Reader::At("formations", i);
    const json& v = list[i];
    auto item = std::make_shared<FormationItem>();
    r.Product(v, p, *item);
    auto f = std::make_shared<FormationTemplate>();
    f->id = item->id;
    f->formationName = r.Text(v, "formationName", p);
    std::string type = r.Text(v, "formationType", p);
    if (type == "Sparse")
      f->formationType = NailFormationType::Sparse;
    else if (type == "Tight")
      f->formationType = NailFormationType::Tight;
    else if (type == "Packed")
      f->formationType = NailFormationType::Packed;
    else if (type == "Custom")
      f->formationType = NailFormationType::Custom;
    else
      r.Fail(p + ".formationType", "must be one of Sparse, Tight, Packed, Custom");
    const json& nails = r.Array(v, "nails", p, 2);
    int keepers[2] = {0, 0};
    for (size_t n = 0; n < nails.size(); ++n) {
      std::string np = Reader::At(p + ".nails", n);
      FormationTemplate::Spot s;
      const json& nv = nails[n];
      if (!nv.is_object()) r.Fail(np, "must be an object");
      engine::Vector3 pos = r.Vec3(nv, "position", np);
      s.position = pos;
      s.rotationY = r.Number(nv, "rotationY", np, 0.0f);
      if (r.Has(nv, "keeper")) {
        s.keeperSide = r.Integer(nv, "keeper", np);
        if (s.keeperSide != 0 && s.keeperSide != 1) r.Fail(np + ".keeper", "must be 0 or 1");
        keepers[s.keeperSide]++;
      }
      for (size_t m = 0; m < f->nails.size(); ++m)
        if (glm::distance(f->nails[m].position, pos) < 0.5f)
          r.Fail(np + ".position", "closer than 0.5 to nail " + std::to_string(m));
      f->nails.push_back(s);
    }
    if (keepers[0] != 1 || keepers[1] != 1)
      r.Fail(p + ".nails", "must mark exactly two keepers, sides 0 and 1");
    const json& spots = r.Array(v, "penaltyPositions", p, 1);
    for (size_t k = 0; k < spots.size(); ++k) {
      std::string sp = Reader::At(p + ".penaltyPositions", k);
      if (!spots[k].is_array() || spots[k].size() != 3) r.Fail(sp, "must be a list of 3 numbers");
      engine::Vector3 q;
      for (int c = 0; c < 3; ++c) {
        if (!spots[k][static_cast<size_t>(c)].is_number())
          r.Fail(sp, "must be a list of 3 numbers");
        q[c] = spots[k][static_cast<size_t>(c)].get<float>();
      }
      f->penaltyPositions.push_back(q);
    }
    item->formation = f;
    out.push_back(item);
  }
  UniqueIds(r, out, "formations");
  return out;
}

// ---- colours ----
std::shared_ptr<const ui::ColorTemplateList> ParseColors(const std::string& text,
                                                         const std::string& file) {
  Reader r(file);
  json doc = r.Parse(text);
  const json& list = r.Array(doc, "templates", "", 2);
  std::vector<ui::ColorTemplate> t;
  for (size_t i = 0; i < list.size(); ++i) {
    std::string p = Reader::At("templates", i);
    t.push_back({r.Colour(list[i], "textColor", p), r.Colour(list[i], "textOutline", p),
                 r.Colour(list[i], "imageColor", p)});
  }
  return std::make_shared<const ui::ColorTemplateList>(std::move(t));
}

// ---- board layout ----
const BoardPart* PlayingSurface(const BoardLayout& layout) {
  const engine::Vector3 c = layout.centreSpot;
  for (const auto& p : layout.parts)
    if (p.role == PartRole::Field && std::abs(c.x - p.center.x) <= p.size.x * 0.5f &&
        std::abs(c.z - p.center.z) <= p.size.z * 0.5f)
      return &p;
  return nullptr;
}

BoardLayout ParseBoardLayout(const std::string& text, const std::string& file) {
  Reader r(file);
  json doc = r.Parse(text);
  BoardLayout b;
  b.millimetresPerUnit = r.Positive(doc, "millimetresPerUnit", "");
  const json& area = r.Member(doc, "playingArea", "");
  b.playingLength = r.Positive(area, "length", "playingArea");
  b.playingWidth = r.Positive(area, "width", "playingArea");
  const json& parts = r.Array(doc, "parts", "", 1);
  static const std::map<std::string, PartRole> roles{{"field", PartRole::Field},
                                                     {"wall", PartRole::Wall},
                                                     {"net", PartRole::Net},
                                                     {"goal", PartRole::Goal},
                                                     {"outside", PartRole::Outside}};
  int goals[2] = {0, 0}, fields = 0, outsides = 0;
  std::set<std::string> names;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string p = Reader::At("parts", i);
    const json& v = parts[i];
    BoardPart part;
    part.name = r.Text(v, "name", p);
    if (!names.insert(part.name).second)
      r.Fail(p + ".name", "duplicate part name \"" + part.name + "\"");
    auto role = roles.find(r.Text(v, "role", p));
    if (role == roles.end()) r.Fail(p + ".role", "must be one of field, wall, net, goal, outside");
    part.role = role->second;
    part.shape = r.Text(v, "shape", p, std::string("box"));
    if (part.shape != "box" && part.shape != "cylinder")
      r.Fail(p + ".shape", "must be box or cylinder");
    part.center = r.Vec3(v, "center", p);
    part.size = r.Vec3(v, "size", p);
    if (!(part.size.x > 0 && part.size.y > 0 && part.size.z > 0))
      r.Fail(p + ".size", "every size must be greater than 0");
    part.layer = r.Text(v, "layer", p);
    part.tag = r.Text(v, "tag", p, std::string("Untagged"));
    part.goal = r.Bool(v, "goal", p, false);
    part.side = r.Has(v, "side") ? r.Integer(v, "side", p) : 0;
    if (part.side != 0 && part.side != 1) r.Fail(p + ".side", "must be 0 or 1");
    if (part.role == PartRole::Goal) goals[part.side]++;
    if (part.role == PartRole::Field) fields++;
    if (part.role == PartRole::Outside) outsides++;
    b.parts.push_back(part);
  }
  if (goals[0] != 1 || goals[1] != 1)
    r.Fail("parts", "must hold exactly one goal of side 0 and one of side 1");
  if (fields < 1) r.Fail("parts", "must hold a field part");
  if (outsides < 1) r.Fail("parts", "must hold an outside part");
  const json& limits = r.Member(doc, "limits", "");
  b.topLeft = r.Vec3(limits, "topLeft", "limits");
  b.bottomRight = r.Vec3(limits, "bottomRight", "limits");
  if (!(b.topLeft.x < b.bottomRight.x && b.topLeft.z > b.bottomRight.z))
    r.Fail("limits", "topLeft must have the smaller x and the larger z");
  b.centreSpot = r.Vec3(doc, "centreSpot", "");
  b.restPosition = r.Vec3(doc, "restPosition", "");
  return b;
}

// ---- physics ----
PhysicsTuning ParsePhysics(const std::string& text, const std::string& file) {
  Reader r(file);
  json doc = r.Parse(text);
  PhysicsTuning t;
  const json& w = r.Member(doc, "world", "");
  t.gravity = r.Vec3(w, "gravity", "world");
  t.substeps = r.Integer(w, "substeps", "world");
  if (t.substeps < 1 || t.substeps > 16) r.Fail("world.substeps", "must lie between 1 and 16");
  t.deactivationTime = r.Range(w, "deactivationTime", "world", 0.01f, 10);
  t.linearSleep = r.Range(w, "linearSleepThreshold", "world", 0.001f, 10);
  t.angularSleep = r.Range(w, "angularSleepThreshold", "world", 0.001f, 10);
  const json& c = r.Member(doc, "coin", "");
  t.coin.drag = r.Range(c, "drag", "coin", 0, 100);
  t.coin.angularDrag = r.Range(c, "angularDrag", "coin", 0, 100);
  t.coin.maxAngularVelocity = r.Positive(c, "maxAngularVelocity", "coin");
  t.coin.material = r.PhysMaterial(c, "material", "coin");
  t.coin.revolveForce = r.Number(c, "revolveForce", "coin");
  const json& s = r.Member(doc, "surfaces", "");
  t.field = r.PhysMaterial(s, "field", "surfaces");
  t.wall = r.PhysMaterial(s, "wall", "surfaces");
  t.post = r.PhysMaterial(s, "post", "surfaces");
  t.net = r.PhysMaterial(s, "net", "surfaces");
  t.nail = r.PhysMaterial(s, "nail", "surfaces");
  const json& sh = r.Member(doc, "shots", "");
  const json& p = r.Member(sh, "pointer", "shots");
  t.pointer.force = r.Span(p, "force", "shots.pointer");
  t.pointer.distanceLimit = r.Span(p, "distanceLimit", "shots.pointer");
  t.pointer.boostTime = r.Span(p, "boostTime", "shots.pointer");
  t.pointer.boostDisplacement = r.Span(p, "boostDisplacement", "shots.pointer");
  t.pointer.boostPower = r.Number(p, "boostPower", "shots.pointer");
  if (t.pointer.force.min <= 0) r.Fail("shots.pointer.force.min", "must be greater than 0");
  const json& cp = r.Member(sh, "cpu", "shots");
  t.cpu.minForce = r.Positive(cp, "minForce", "shots.cpu");
  t.cpu.maxForce = r.Positive(cp, "maxForce", "shots.cpu");
  if (t.cpu.minForce > t.cpu.maxForce) r.Fail("shots.cpu.minForce", "must not exceed maxForce");
  t.cpu.stupidForceLow = r.Span(cp, "stupidForceLow", "shots.cpu");
  t.cpu.stupidForceHigh = r.Span(cp, "stupidForceHigh", "shots.cpu");
  const json& layers = r.Member(doc, "layers", "");
  if (!layers.is_object() || layers.empty())
    r.Fail("layers", "must be an object of layer names and numbers");
  std::set<int> used;
  for (auto it = layers.begin(); it != layers.end(); ++it) {
    std::string lp = "layers." + it.key();
    if (!it->is_number_integer()) r.Fail(lp, "must be an integer");
    int n = it->get<int>();
    if (n < 6 || n > 31) r.Fail(lp, "must lie between 6 and 31 (0..5 are the engine's)");
    if (!used.insert(n).second) r.Fail(lp, "layer number used twice");
    t.layers.emplace_back(it.key(), n);
  }
  for (const char* required : {"Player", "Nail", "Wall", "Objective", "Backwall", "Field"}) {
    bool found = false;
    for (auto& [name, n] : t.layers) found |= name == required;
    if (!found) r.Fail(std::string("layers.") + required, "is missing");
  }
  const json& tags = r.Array(doc, "tags", "", 0);
  for (size_t i = 0; i < tags.size(); ++i) {
    if (!tags[i].is_string() || tags[i].get<std::string>().empty())
      r.Fail(Reader::At("tags", i), "must be a text");
    t.tags.push_back(tags[i].get<std::string>());
  }
  return t;
}

// ---- lists ----
namespace ui {
int PinList::IndexOf(const NailModel* pin) const {
  for (size_t i = 0; i < pins.size(); ++i)
    if (pins[i].get() == pin) return static_cast<int>(i);
  return -1;
}
NailModelPtr PinList::Random() const {
  if (pins.empty()) return nullptr;
  return pins[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(pins.size())))];
}
NailModelPtr PinList::Current() const {
  int i = PinIndex();
  if (i < 0 || i >= static_cast<int>(pins.size())) return Random();
  return pins[static_cast<size_t>(i)];
}
int PinList::PinIndex() {
  return engine::Prefs::GetInt(Setting::PinType, Setting::Default::PinType);
}
}  // namespace ui

int NailFormationList::FormationIndex() {
  return engine::Prefs::GetInt(Setting::Formation, Setting::Default::Formation);
}
void NailFormationList::SetFormationIndex(int index) {
  engine::Prefs::SetInt(Setting::Formation, index);
}
int NailFormationList::IndexOf(const FormationTemplate* f) const {
  for (size_t i = 0; i < formations.size(); ++i)
    if (formations[i].get() == f) return static_cast<int>(i);
  return -1;
}
FormationPtr NailFormationList::Random() const {
  if (formations.empty()) return nullptr;
  return formations[static_cast<size_t>(
      engine::Random::Range(0, static_cast<int>(formations.size())))];
}
FormationPtr NailFormationList::Current() const {
  int i = FormationIndex();
  if (i < 0 || i >= static_cast<int>(formations.size())) return Random();
  return formations[static_cast<size_t>(i)];
}

// ---- the catalogue ----
namespace {
std::string ReadFile(const std::string& folder, const std::string& name, std::string& shown) {
  shown = "catalogue/" + name + ".json";
  if (folder.empty()) {
    auto text = engine::Resources::Load("catalogue/" + name);
    if (!text) throw CatalogueError(shown + ": (file): cannot be read");
    return *text;
  }
  std::string path = folder + "/" + name + ".json";
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CatalogueError(shown + ": (file): cannot be read");
  std::ostringstream o;
  o << in.rdbuf();
  return o.str();
}
}  // namespace

std::shared_ptr<const Catalogue> Catalogue::Load(const std::string& folder) {
  auto c = std::make_shared<Catalogue>();
  std::string shown;
  std::string text = ReadFile(folder, "physics", shown);
  c->physics = ParsePhysics(text, shown);
  text = ReadFile(folder, "board", shown);
  c->layout = ParseBoardLayout(text, shown);
  {
    Reader r(shown);
    std::set<std::string> layerNames{"Default", "TransparentFX", "Ignore Raycast", "Water", "UI"};
    for (auto& [n, i] : c->physics.layers) layerNames.insert(n);
    std::set<std::string> tags(c->physics.tags.begin(), c->physics.tags.end());
    tags.insert("Untagged");
    for (size_t i = 0; i < c->layout.parts.size(); ++i) {
      auto& part = c->layout.parts[i];
      if (!layerNames.count(part.layer))
        r.Fail(Reader::At("parts", i) + ".layer", "unknown layer \"" + part.layer + "\"");
      if (!tags.count(part.tag))
        r.Fail(Reader::At("parts", i) + ".tag", "unknown tag \"" + part.tag + "\"");
    }
  }
  text = ReadFile(folder, "boards", shown);
  c->boardItems = ParseBoards(text, shown);
  for (auto& b : c->boardItems) c->boards.templates.push_back(b);
  text = ReadFile(folder, "coins", shown);
  c->coins = ParseCoins(text, shown, &c->coinItems);
  text = ReadFile(folder, "nails", shown);
  c->nailItems = ParseNails(text, shown);
  {
    Reader r(shown);
    std::set<std::string> tags(c->physics.tags.begin(), c->physics.tags.end());
    tags.insert("Untagged");
    for (size_t i = 0; i < c->nailItems.size(); ++i) {
      if (!tags.count(c->nailItems[i]->preset->tag))
        r.Fail(Reader::At("nails", i) + ".preset.tag",
               "unknown tag \"" + c->nailItems[i]->preset->tag + "\"");
      c->pins.pins.push_back(c->nailItems[i]->preset);
    }
  }
  text = ReadFile(folder, "formations", shown);
  c->formationItems = ParseFormations(text, shown);
  for (auto& f : c->formationItems) c->formations.formations.push_back(f->formation);
  text = ReadFile(folder, "colors", shown);
  c->colors = ParseColors(text, shown);
  return c;
}

std::shared_ptr<const Catalogue> Catalogue::Current() {
  std::lock_guard lock(CurrentMutex());
  return CurrentRef();
}
void Catalogue::SetCurrent(std::shared_ptr<const Catalogue> c) {
  std::lock_guard lock(CurrentMutex());
  CurrentRef() = std::move(c);
}

}  // namespace com::quennerbolt::morvantis
