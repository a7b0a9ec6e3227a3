// The readers of the catalogue files, one per file, on the shared validating JSON reader. Every
// number is read with the range it may take stated at its read (units in Catalogue.h); the first
// fault throws CatalogueError "catalogue/FILE.json: FIELD: PROBLEM".
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/resources/JsonReader.h"
#include "game/board/Catalogue.h"

namespace com::quennerbolt::morvantis {

namespace {

using Json = engine::JsonReader::Json;

// Handed to the shared reader as its failure function, so every fault found through Reader
// surfaces as a CatalogueError. It must not return: code after a failed check relies on that check
// having passed.
[[noreturn]] void RaiseCatalogueError(const std::string& message) { throw CatalogueError(message); }

// World coordinates and sizes of the board, in units of 50 mm: the board is 9 × 14, so nothing
// authored lies beyond ±100.
constexpr float kWorldExtent = 100;
// Entries of one list: far more than any catalogue needs, small enough that a huge file fails at
// once instead of building thousands of objects.
constexpr size_t kMaxEntries = 256;

// The catalogue's own value kinds on top of the shared reader.
class Reader : public engine::JsonReader {
 public:
  // `file` is the name that messages carry, not a path that gets opened here; the parsers receive
  // the text already read.
  explicit Reader(const std::string& file) : engine::JsonReader(file, &RaiseCatalogueError) {}

  // Reads each pair of hex digits as one channel and scales 0–255 to 0–1. "#FF8000" gives 255,
  // 128, 0 and hence (1, 0.502, 0, 1), the alpha staying at its preset 255.
  engine::Color Colour(const Json& obj, const std::string& key, const std::string& path) const {
    std::string p = Join(path, key);
    std::string s = TextAt(Member(obj, key, path), p, false, 16);
    const char* bad = "must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"";
    // The length is tested first, so s[0] is read only when the text has 7 or 9 characters, and
    // each substr below finds two full digits.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') Fail(p, bad);
    unsigned vals[4] = {0, 0, 0, 255};
    // With 7 characters the loop runs for i = 0, 1, 2 (offsets 1, 3, 5); with 9 it runs once more
    // and replaces the preset alpha.
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
      std::string byte = s.substr(1 + i * 2, 2);
      // std::stoul alone would accept forms such as "+F" or " F", so both characters are checked
      // as hex digits first. The cast matters because isxdigit is undefined for negative char
      // values.
      for (char c : byte)
        if (!std::isxdigit(static_cast<unsigned char>(c))) Fail(p, bad);
      vals[i] = static_cast<unsigned>(std::stoul(byte, nullptr, 16));
    }
    return {vals[0] / 255.0f, vals[1] / 255.0f, vals[2] / 255.0f, vals[3] / 255.0f};
  }
  // An authored {min, max} range whose ends lie in [lo, hi].
  Interval Span(const Json& obj, const std::string& key, const std::string& path, float lo,
                float hi) const {
    std::string p = Join(path, key);
    const Json& v = Object(obj, key, path);
    Interval i(Float(v, "min", p, lo, hi), Float(v, "max", p, lo, hi));
    // Equal ends pass and give a range of a single value; only a reversed range is refused.
    if (i.min > i.max) Fail(p, "min must not exceed max");
    return i;
  }
  // Builds a new material on each call, so two entries with the same authored values still hold
  // different objects. Materials are shared only where a parser falls back from one field to
  // another, as with a coin's demonstration.
  MaterialPtr Material(const Json& obj, const std::string& key, const std::string& path) const {
    std::string p = Join(path, key);
    const Json& v = Object(obj, key, path);
    static const std::set<std::string> kinds{"plain",   "woodgrain", "paint", "laminate",
                                             "plastic", "metal",     "felt"};
    auto m = std::make_shared<SurfaceMaterial>();
    m->name = Text(v, "name", p);
    m->color = Colour(v, "color", p);
    m->roughness = Float(v, "roughness", p, 0, 1);
    m->metallic = Float(v, "metallic", p, 0, 1, 0.0f);
    m->texture = Text(v, "texture", p, std::string("plain"));
    // Checked after the fallback is applied, so "plain" has to stay in `kinds` or every material
    // without a texture would fail.
    if (!kinds.count(m->texture))
      Fail(Join(p, "texture"), "unknown texture kind \"" + m->texture + "\"");
    return m;
  }
  // Friction may go above 1, up to 2, while bounciness stops at 1, where a bounce returns the full
  // speed. Rolling friction may be left out and is then 0.
  engine::PhysicMaterial PhysMaterial(const Json& obj, const std::string& key,
                                      const std::string& path) const {
    std::string p = Join(path, key);
    const Json& v = Object(obj, key, path);
    engine::PhysicMaterial m;
    m.friction = Float(v, "friction", p, 0, 2);
    m.bounciness = Float(v, "bounciness", p, 0, 1);
    m.rollingFriction = Float(v, "rollingFriction", p, 0, 1, 0.0f);
    return m;
  }
  // Fills the fields that boards, nails and formations have in common, through the base class, so
  // the caller passes its own derived item. It checks that the entry is an object before reading
  // from it. ParseCoins does not use it, because a coin's id falls back to its text.
  void Product(const Json& v, const std::string& p, ui::ProductItem& item) const {
    ObjectAt(v, p);
    item.id = Text(v, "id", p);
    item.productIcon = Text(v, "productIcon", p, std::string());
    item.iconAspect = Float(v, "iconAspect", p, 0.1f, 10, 1.858064f);
  }
};

// Runs once the list is complete, so a faulty field in any entry is reported before a repeated id.
// The message points at the later entry: for the ids a, b, a it names index 2.
template <typename T>
void UniqueIds(const Reader& r, const std::vector<std::shared_ptr<const T>>& items,
               const std::string& key) {
  std::set<std::string> seen;
  for (size_t i = 0; i < items.size(); ++i)
    if (!seen.insert(items[i]->id).second)
      r.Fail(Reader::At(key, i) + ".id", "duplicate id \"" + items[i]->id + "\"");
}

// Fails for the first nail closer than `minDistance` to an earlier one. Nails are sorted into
// cubic cells of that size, so each is compared with the few nails of its own and the 26
// neighbouring cells only: linear in the number of nails, however many there are.
void CheckNailSpacing(const Reader& r, const std::vector<FormationTemplate::Spot>& nails,
                      const std::string& path, float minDistance) {
  // Floor, not truncation, keeps the cells equal in size across zero: at a spacing of 0.5, x =
  // -0.2 falls in cell -1 and x = 0.2 in cell 0. Two points closer than one cell size then differ
  // by at most 1 in each index, which is why looking at the direct neighbours is enough.
  auto cellOf = [&](const engine::Vector3& p) { return glm::ivec3(glm::floor(p / minDistance)); };
  // Packs the three indices into separate 21-bit fields, x in the highest. The mask also turns a
  // negative index into a distinct pattern, -1 becoming 0x1FFFFF. At a spacing of 0.5 the indices
  // run from -200 to 200, and neighbours reach one further, far inside the field.
  auto key = [](glm::ivec3 c) {
    // World coordinates lie within ±kWorldExtent, so each cell index fits 21 bits.
    return (static_cast<int64_t>(c.x & 0x1FFFFF) << 42) |
           (static_cast<int64_t>(c.y & 0x1FFFFF) << 21) | static_cast<int64_t>(c.z & 0x1FFFFF);
  };
  std::unordered_map<int64_t, std::vector<size_t>> cells;
  for (size_t n = 0; n < nails.size(); ++n) {
    const glm::ivec3 c = cellOf(nails[n].position);
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          // find, unlike operator[], does not create an entry for each empty neighbour it looks
          // at.
          auto it = cells.find(key(c + glm::ivec3(dx, dy, dz)));
          if (it == cells.end()) continue;
          // The comparison is strict, so nails exactly `minDistance` apart are accepted.
          for (size_t m : it->second)
            if (glm::distance(nails[m].position, nails[n].position) < minDistance)
              r.Fail(Reader::At(path, n) + ".position",
                     "closer than " + Reader::Str(minDistance) + " to nail " + std::to_string(m));
        }
    // Added only after the search, so a nail is never compared with itself and each pair is tested
    // once, the later nail against the earlier.
    cells[key(c)].push_back(n);
  }
}

}  // namespace

// ---- boards ----
std::vector<std::shared_ptr<const BoardItem>> ParseBoards(const std::string& text,
                                                          const std::string& file) {
  Reader r(file);
  Json doc = r.Parse(text);
  // `list` refers into `doc`, which therefore has to stay alive for the whole loop. An empty list
  // is a fault, as is one of more than kMaxEntries.
  const Json& list = r.Array(doc, "boards", "", 1, kMaxEntries);
  static const std::set<std::string> types{"wood", "plastic", "painted", "laminate"};
  std::vector<std::shared_ptr<const BoardItem>> out;
  for (size_t i = 0; i < list.size(); ++i) {
    std::string p = Reader::At("boards", i);
    auto b = std::make_shared<BoardItem>();
    // Comes first because it verifies that the entry is an object; the reads below depend on that.
    r.Product(list[i], p, *b);
    b->boardType = r.Text(list[i], "boardType", p);
    if (!types.count(b->boardType))
      r.Fail(p + ".boardType", "must be one of wood, plastic, painted, laminate");
    b->fieldMaterial = r.Material(list[i], "fieldMaterial", p);
    // Without a material of their own the walls share the field's object, not a copy of it. The
    // two goals' post materials below have no such fallback.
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
std::shared_ptr<CoinDescriptionList> ParseCoins(
    const std::string& text, const std::string& file,
    std::vector<std::shared_ptr<const CoinItem>>* items) {
  Reader r(file);
  Json doc = r.Parse(text);
  auto list = std::make_shared<CoinDescriptionList>();
  // A document that is not an object is reported as such, under the name "(document)", before any
  // single field is looked up in it.
  r.ObjectAt(doc, "(document)");
  // Millimetres and grams, as real coins come: 10–50 mm across, 0.8–5 mm thick, 0.5–40 g.
  list->defaultDiameter = r.Float(doc, "defaultDiameter", "", 10, 50, 24.26f);
  list->defaultHeight = r.Float(doc, "defaultHeight", "", 0.8f, 5, 1.75f);
  // The masses in play (Part of the coin's balancing): 0.05–10.
  list->referenceWeight = r.Float(doc, "referenceWeight", "", 0.05f, 10, 0.6f);
  list->referenceWeightVariance = r.Float(doc, "referenceWeightVariance", "", 0, 10, 0.35f);
  // Keeps the lightest mass in play above zero. With the fallback values the masses run from 0.6 -
  // 0.35 = 0.25 to 0.6 + 0.35 = 0.95; a variance equal to the reference would let the range start
  // at 0.
  if (list->referenceWeightVariance >= list->referenceWeight)
    r.Fail("referenceWeightVariance", "must be at least 0 and below referenceWeight");
  const Json& coins = r.Array(doc, "list", "", 1, kMaxEntries);
  std::set<std::string> ids;
  for (size_t i = 0; i < coins.size(); ++i) {
    std::string p = Reader::At("list", i);
    const Json& c = r.ObjectAt(coins[i], p);
    auto d = std::make_shared<CoinDescription>();
    d->text = r.Text(c, "text", p);
    d->country = r.Text(c, "country", p);
    d->year = r.Int(c, "year", p, 1000, 2100);
    d->amount = r.Float(c, "amount", p, 0.001f, 1e6f);
    if (!(d->amount > 0)) r.Fail(p + ".amount", "must be greater than 0");
    d->currencySymbol = r.Text(c, "currencySymbol", p);
    d->currencyName = r.Text(c, "currencyName", p);
    d->value = r.Float(c, "value", p, 0, 1e6f, 0.0f);
    d->marketValue = r.Float(c, "marketValue", p, 0, 1e9f, 0.0f);
    d->diameter = r.Float(c, "diameter", p, 10, 50);
    d->height = r.Float(c, "height", p, 0.8f, 5);
    d->weight = r.Float(c, "weight", p, 0.5f, 40);
    d->material = r.Material(c, "material", p);
    // Shares the coin's own material object when no separate one is authored.
    d->demonstration = r.Has(c, "demonstration") ? r.Material(c, "demonstration", p) : d->material;
    // Coins are told apart by `text` here, which also serves as the item's id when none is given.
    if (!ids.insert(d->text).second) r.Fail(p + ".text", "duplicate coin \"" + d->text + "\"");
    list->list.push_back(d);
    // `items` may be null when only the descriptions are wanted. Otherwise one item per coin is
    // appended in list order, without clearing the vector first. Each item points to the same
    // description object as the list, which matters because the list compares entries by identity.
    if (items) {
      auto item = std::make_shared<CoinItem>();
      item->id = r.Text(c, "id", p, d->text);
      item->productIcon = r.Text(c, "productIcon", p, std::string());
      item->description = d;
      items->push_back(item);
    }
  }
  // Needs the full list, and has to run before the check below, which reads the minWeight and
  // maxWeight it computes.
  list->OnLoaded();
  // The weight range is spread linearly over the masses in play, which needs a range wider than
  // zero. A catalogue with one coin, or with all coins of equal weight, is therefore refused.
  if (!(list->maxWeight > list->minWeight))
    r.Fail("list", "must hold at least two different weights");
  return list;
}

// ---- nails ----
std::vector<std::shared_ptr<const NailItem>> ParseNails(const std::string& text,
                                                        const std::string& file) {
  Reader r(file);
  Json doc = r.Parse(text);
  // Reads either model of a nail. `light` changes only what omitted fields become: 6 segments and
  // no collider for the menu model, 16 segments and a collider for the one in play. Values in the
  // file override both.
  auto model = [&](const Json& v, const std::string& p, bool light) {
    r.ObjectAt(v, p);
    auto m = std::make_shared<NailModel>();
    m->id = r.Text(v, "id", p);
    // World units (50 mm): a nail 0.25–25 mm thick and up to 150 mm tall.
    m->shaftRadius = r.Float(v, "shaftRadius", p, 0.005f, 0.5f);
    m->height = r.Float(v, "height", p, 0.05f, 3);
    m->headRadius = r.Float(v, "headRadius", p, 0.005f, 1);
    m->headHeight = r.Float(v, "headHeight", p, 0.001f, 0.5f);
    m->segments = r.Int(v, "segments", p, 3, 64, light ? 6 : 16);
    m->collider = r.Bool(v, "collider", p, !light);
    m->tag = r.Text(v, "tag", p, std::string("Untagged"));
    m->shaftMaterial = r.Material(v, "shaftMaterial", p);
    // A one-material nail needs only the shaft's material; the head then shares that object.
    m->headMaterial =
        r.Has(v, "headMaterial") ? r.Material(v, "headMaterial", p) : m->shaftMaterial;
    return m;
  };
  const Json& list = r.Array(doc, "nails", "", 1, kMaxEntries);
  std::vector<std::shared_ptr<const NailItem>> out;
  // One set for presets and menu models together, since both form their prefab name as "Nail/"
  // plus the id and would otherwise collide. A menu model therefore cannot reuse the id of its own
  // preset.
  std::set<std::string> modelIds;
  for (size_t i = 0; i < list.size(); ++i) {
    std::string p = Reader::At("nails", i);
    auto item = std::make_shared<NailItem>();
    r.Product(list[i], p, *item);
    auto preset = model(r.Member(list[i], "preset", p), p + ".preset", false);
    auto demo = model(r.Member(list[i], "demostration", p), p + ".demostration", true);
    if (demo->tag != preset->tag) r.Fail(p + ".demostration.tag", "must be the tag of its preset");
    // Has to happen here, while `preset` is still a pointer to a mutable model; the item and
    // everything after it see the model as const.
    preset->demostration = demo;
    if (!modelIds.insert(preset->id).second)
      r.Fail(p + ".preset.id", "duplicate model id \"" + preset->id + "\"");
    if (!modelIds.insert(demo->id).second)
      r.Fail(p + ".demostration.id", "duplicate model id \"" + demo->id + "\"");
    item->preset = preset;
    item->demostration = demo;
    out.push_back(item);
  }
  // Entry ids are checked separately from model ids, so an entry may have the same id as its
  // model.
  UniqueIds(r, out, "nails");
  return out;
}

// ---- formations ----
namespace {
// Matches the exact spelling, including the capital letter: "sparse" is refused.
NailFormationType FormationType(const Reader& r, const Json& v, const std::string& p) {
  std::string type = r.Text(v, "formationType", p);
  if (type == "Sparse") return NailFormationType::Sparse;
  if (type == "Tight") return NailFormationType::Tight;
  if (type == "Packed") return NailFormationType::Packed;
  if (type == "Custom") return NailFormationType::Custom;
  // No return follows because a failure throws and control never reaches the end of the function.
  r.Fail(p + ".formationType", "must be one of Sparse, Tight, Packed, Custom");
}

// A length for a message: "0.8", "3.5".
std::string Number(float value) {
  // std::to_string writes six decimals, so 0.8 starts as "0.800000" and loses its trailing zeros.
  // The decimal point stops the loop, which protects zeros of the whole part: 10 goes from
  // "10.000000" to "10." and, with the point dropped below, to "10".
  std::string text = std::to_string(value);
  while (text.size() > 1 && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// Appends the nails to `f` in file order while checking each one, then checks the rules that
// concern the set as a whole: spacing and the two keepers.
void ReadFormationNails(const Reader& r, const Json& v, const std::string& p,
                        FormationTemplate& f) {
  // Two is the least that can work, since each goal needs its keeper.
  const Json& nails = r.Array(v, "nails", p, 2, kMaxNailsPerFormation);
  int keepers[2] = {0, 0};
  for (size_t n = 0; n < nails.size(); ++n) {
    std::string np = Reader::At(p + ".nails", n);
    const Json& nv = r.ObjectAt(nails[n], np);
    FormationTemplate::Spot s;
    s.position = r.Vec3(nv, "position", np, -kWorldExtent, kWorldExtent);
    s.rotationY = r.Float(nv, "rotationY", np, -360, 360, 0.0f);
    // A nail is a keeper as soon as the key is present, and its team then follows from the side:
    // keeper 0 belongs to team 1 and keeper 1 to team 0. "team" is read only for the other nails,
    // which must state it.
    if (r.Has(nv, "keeper")) {
      s.keeperSide = r.Int(nv, "keeper", np, 0, 1);
      keepers[s.keeperSide]++;
      s.team = 1 - s.keeperSide;  // a keeper stands in the goal its side attacks
    } else {
      s.team = r.Int(nv, "team", np, 0, 1);
      // Applies to nails that are not keepers, and only when both limits are broken. A nail at x =
      // 0.5, z = 3 fails, while x = 0.5, z = 4 passes beyond the lane's end and x = 0.8, z = 0
      // passes on its edge. Height plays no part, and distances are taken from the world origin.
      if (std::abs(s.position.x) < FormationTemplate::kickOffLaneHalfWidth &&
          std::abs(s.position.z) < FormationTemplate::kickOffLaneLength)
        r.Fail(np + ".position", "stands in the kick-off lane (|x| below " +
                                     Number(FormationTemplate::kickOffLaneHalfWidth) + " within " +
                                     Number(FormationTemplate::kickOffLaneLength) +
                                     " of the centre)");
    }
    f.nails.push_back(s);
  }
  // Keepers take part in the spacing check like any other nail.
  CheckNailSpacing(r, f.nails, p + ".nails", kMinNailSpacing);
  // Both counts must be exactly 1, so two keepers on one side fail even though the total is right.
  if (keepers[0] != 1 || keepers[1] != 1)
    r.Fail(p + ".nails", "must mark exactly two keepers, sides 0 and 1");
}
}  // namespace

std::vector<std::shared_ptr<const FormationItem>> ParseFormations(const std::string& text,
                                                                  const std::string& file) {
  Reader r(file);
  Json doc = r.Parse(text);
  const Json& list = r.Array(doc, "formations", "", 1, kMaxEntries);
  std::vector<std::shared_ptr<const FormationItem>> out;
  for (size_t i = 0; i < list.size(); ++i) {
    std::string p = Reader::At("formations", i);
    const Json& v = list[i];
    auto item = std::make_shared<FormationItem>();
    r.Product(v, p, *item);
    auto f = std::make_shared<FormationTemplate>();
    // The template takes over the entry's id, so the uniqueness check at the end also keeps the
    // "Formation/<id>" prefab names apart.
    f->id = item->id;
    f->formationName = r.Text(v, "formationName", p);
    f->formationType = FormationType(r, v, p);
    ReadFormationNails(r, v, p, *f);
    // At least one kick spot is required. Spots are bounded like nails but are not held to the
    // spacing or kick-off lane rules.
    const Json& spots = r.Array(v, "penaltyPositions", p, 1, kMaxEntries);
    for (size_t k = 0; k < spots.size(); ++k)
      f->penaltyPositions.push_back(
          r.Vec3At(spots[k], Reader::At(p + ".penaltyPositions", k), -kWorldExtent, kWorldExtent));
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
  Json doc = r.Parse(text);
  // Two templates are the minimum here, where the other catalogue lists accept one. Whether the
  // templates differ from each other is not checked.
  const Json& list = r.Array(doc, "templates", "", 2, kMaxEntries);
  std::vector<ui::ColorTemplate> t;
  for (size_t i = 0; i < list.size(); ++i) {
    std::string p = Reader::At("templates", i);
    r.ObjectAt(list[i], p);
    // The three colours are passed by position, so their order must follow that of ColorTemplate.
    // A braced list is evaluated left to right, so the first faulty colour in this order is the
    // one reported.
    t.push_back({r.Colour(list[i], "textColor", p), r.Colour(list[i], "textOutline", p),
                 r.Colour(list[i], "imageColor", p)});
  }
  return std::make_shared<const ui::ColorTemplateList>(std::move(t));
}

// ---- board layout ----
const BoardPart* PlayingSurface(const BoardLayout& layout) {
  // Compares x and z only, against half the part's size and with the edges included: a field 9
  // wide centred on 0 covers x from -4.5 to 4.5. Rotation is not considered. Where field parts
  // overlap, the first in the layout wins. The result points into `layout.parts` and is valid only
  // as long as that vector is unchanged.
  const engine::Vector3 c = layout.centreSpot;
  for (const auto& p : layout.parts)
    if (p.role == PartRole::Field && std::abs(c.x - p.center.x) <= p.size.x * 0.5f &&
        std::abs(c.z - p.center.z) <= p.size.z * 0.5f)
      return &p;
  // Can be reached with a layout that parsed without error, because ParseBoardLayout requires a
  // field part but not that it lies under the centre spot. Callers have to handle null.
  return nullptr;
}

// Finds posts and net in one pass, keeping the smallest and largest x seen among the side's posts.
// The pointers lead into `layout.parts`, so the layout must outlive the frame and stay unchanged.
GoalFrame GoalFrameOf(const BoardLayout& layout, int side) {
  GoalFrame f;
  // Starts below any real distance, so even a net level with the centre spot is taken. Of two nets
  // equally far away, the first stays.
  float backDistance = -1;
  for (const auto& p : layout.parts) {
    if (p.side != side) continue;
    if (p.role == PartRole::Wall && p.goal) {
      if (!f.leftPost || p.center.x < f.leftPost->center.x) f.leftPost = &p;
      if (!f.rightPost || p.center.x > f.rightPost->center.x) f.rightPost = &p;
    } else if (p.role == PartRole::Net) {
      float d = std::abs(p.center.z - layout.centreSpot.z);
      if (d > backDistance) {
        f.backNet = &p;
        backDistance = d;
      }
    }
  }
  // A lone post is both leftmost and rightmost, so it is dropped and callers get either two
  // distinct posts or none. Posts with the same x end the same way, since neither strict
  // comparison replaces the first.
  if (f.leftPost == f.rightPost) f.leftPost = f.rightPost = nullptr;
  return f;
}

namespace {
// Checks one part on its own; rules across parts, such as unique names and the number of goals,
// are left to ParseBoardLayout.
BoardPart ReadPart(const Reader& r, const Json& v, const std::string& p) {
  static const std::map<std::string, PartRole> roles{{"field", PartRole::Field},
                                                     {"wall", PartRole::Wall},
                                                     {"net", PartRole::Net},
                                                     {"goal", PartRole::Goal},
                                                     {"outside", PartRole::Outside}};
  r.ObjectAt(v, p);
  BoardPart part;
  part.name = r.Text(v, "name", p);
  auto role = roles.find(r.Text(v, "role", p));
  if (role == roles.end()) r.Fail(p + ".role", "must be one of field, wall, net, goal, outside");
  part.role = role->second;
  part.shape = r.Text(v, "shape", p, std::string("box"));
  if (part.shape != "box" && part.shape != "cylinder")
    r.Fail(p + ".shape", "must be box or cylinder");
  part.center = r.Vec3(v, "center", p, -kWorldExtent, kWorldExtent);
  // The upper limit is twice the world extent, the full distance from -100 to 100. The lower limit
  // lets 0 through, which the next check refuses on each axis.
  part.size = r.Vec3(v, "size", p, 0, 2 * kWorldExtent);
  if (!(part.size.x > 0 && part.size.y > 0 && part.size.z > 0))
    r.Fail(p + ".size", "every size must be greater than 0");
  // A part may be turned (a bevel along a rail's foot is a box turned about its length).
  if (Reader::Has(v, "rotation")) part.rotation = r.Vec3(v, "rotation", p, -180, 180);
  part.layer = r.Text(v, "layer", p);
  part.tag = r.Text(v, "tag", p, std::string("Untagged"));
  part.goal = r.Bool(v, "goal", p, false);
  // An omitted side means 0, so a goal or net of side 1 has to say so or it counts towards side 0.
  part.side = r.Int(v, "side", p, 0, 1, 0);
  return part;
}
}  // namespace

// Reads the parts first, then the rules on the whole set, then limits and spots. The centre spot
// and rest position are read without a fallback, so the values preset in BoardLayout do not stand
// in for missing ones.
BoardLayout ParseBoardLayout(const std::string& text, const std::string& file) {
  Reader r(file);
  Json doc = r.Parse(text);
  BoardLayout b;
  // One world unit is 1–1000 mm; the playing area 1–100 units each way.
  b.millimetresPerUnit = r.Float(doc, "millimetresPerUnit", "", 1, 1000);
  const Json& area = r.Object(doc, "playingArea", "");
  b.playingLength = r.Float(area, "length", "playingArea", 1, kWorldExtent);
  b.playingWidth = r.Float(area, "width", "playingArea", 1, kWorldExtent);
  const Json& parts = r.Array(doc, "parts", "", 1, kMaxEntries);
  int goals[2] = {0, 0}, fields = 0, outsides = 0;
  std::set<std::string> names;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string p = Reader::At("parts", i);
    BoardPart part = ReadPart(r, parts[i], p);
    if (!names.insert(part.name).second)
      r.Fail(p + ".name", "duplicate part name \"" + part.name + "\"");
    // `side` can be used as an index because ReadPart has limited it to 0 or 1.
    if (part.role == PartRole::Goal) goals[part.side]++;
    if (part.role == PartRole::Field) fields++;
    if (part.role == PartRole::Outside) outsides++;
    b.parts.push_back(part);
  }
  if (goals[0] != 1 || goals[1] != 1)
    r.Fail("parts", "must hold exactly one goal of side 0 and one of side 1");
  if (fields < 1) r.Fail("parts", "must hold a field part");
  if (outsides < 1) r.Fail("parts", "must hold an outside part");
  const Json& limits = r.Object(doc, "limits", "");
  b.topLeft = r.Vec3(limits, "topLeft", "limits", -kWorldExtent, kWorldExtent);
  b.bottomRight = r.Vec3(limits, "bottomRight", "limits", -kWorldExtent, kWorldExtent);
  // z decreases from top to bottom: corners at x = -4.5, z = 7 and x = 4.5, z = -7 are in the
  // right order. Both comparisons are strict, so the area cannot have zero width or length; y is
  // not compared.
  if (!(b.topLeft.x < b.bottomRight.x && b.topLeft.z > b.bottomRight.z))
    r.Fail("limits", "topLeft must have the smaller x and the larger z");
  b.centreSpot = r.Vec3(doc, "centreSpot", "", -kWorldExtent, kWorldExtent);
  b.restPosition = r.Vec3(doc, "restPosition", "", -kWorldExtent, kWorldExtent);
  return b;
}

// ---- physics ----
namespace {
// Reads the player's and the computer's shot settings into `t`, each with its full path so that a
// message leads straight to the field.
void ReadShots(const Reader& r, const Json& doc, PhysicsTuning& t) {
  const Json& sh = r.Object(doc, "shots", "");
  const Json& p = r.Object(sh, "pointer", "shots");
  // Impulses in mass × units/s, distances in units, times in seconds.
  t.pointer.force = r.Span(p, "force", "shots.pointer", 0, 1000);
  t.pointer.distanceLimit = r.Span(p, "distanceLimit", "shots.pointer", 0.01f, 20);
  t.pointer.boostTime = r.Span(p, "boostTime", "shots.pointer", 0.01f, 60);
  t.pointer.boostDisplacement = r.Span(p, "boostDisplacement", "shots.pointer", -1, 1);
  t.pointer.boostPower = r.Float(p, "boostPower", "shots.pointer", 0, 10);
  // The range read above admits 0, so the stricter rule is applied here. Since min never exceeds
  // max, it makes the whole range positive.
  if (t.pointer.force.min <= 0) r.Fail("shots.pointer.force.min", "must be greater than 0");
  const Json& cp = r.Object(sh, "cpu", "shots");
  // Forces over one fixed step, and the impulses of the computer's blunders.
  t.cpu.minForce = r.Float(cp, "minForce", "shots.cpu", 0.001f, 100000);
  t.cpu.maxForce = r.Float(cp, "maxForce", "shots.cpu", 0.001f, 100000);
  if (t.cpu.minForce > t.cpu.maxForce) r.Fail("shots.cpu.minForce", "must not exceed maxForce");
  // Each range is checked on its own; the low and high ranges may overlap.
  t.cpu.stupidForceLow = r.Span(cp, "stupidForceLow", "shots.cpu", 0, 1000);
  t.cpu.stupidForceHigh = r.Span(cp, "stupidForceHigh", "shots.cpu", 0, 1000);
}

// Appends the layers and tags to `t`. The required names are looked for only after each listed
// layer has passed, so a bad number is reported before a missing name.
void ReadLayersAndTags(const Reader& r, const Json& doc, PhysicsTuning& t) {
  const Json& layers = r.Object(doc, "layers", "");
  if (layers.empty()) r.Fail("layers", "must be an object of layer names and numbers");
  std::set<int> used;
  for (auto it = layers.begin(); it != layers.end(); ++it) {
    std::string lp = "layers." + it.key();
    // Reads the full 0–31 first, so that a number from 0 to 5 gets the message below, which
    // explains why it is refused.
    int n = r.IntAt(*it, lp, 0, 31);
    if (n < 6) r.Fail(lp, "must lie between 6 and 31 (0..5 are the engine's)");
    if (!used.insert(n).second) r.Fail(lp, "layer number used twice");
    t.layers.emplace_back(it.key(), n);
  }
  // Other layers may be added freely, but these six have to exist under exactly these names. The
  // first one absent, in this order, is reported.
  for (const char* required : {"Player", "Nail", "Wall", "Objective", "Backwall", "Field"}) {
    bool found = false;
    for (auto& [name, n] : t.layers) found |= name == required;
    if (!found) r.Fail(std::string("layers.") + required, "is missing");
  }
  // The list itself is required but may be empty.
  const Json& tags = r.Array(doc, "tags", "", 0, 32);
  for (size_t i = 0; i < tags.size(); ++i)
    t.tags.push_back(r.TextAt(tags[i], Reader::At("tags", i), false, 64));
}
}  // namespace

// Starts from the preset values in PhysicsTuning and overwrites them section by section. Only a
// surface's rolling friction has a fallback when left out. A file with several faults reports the
// first in reading order: world, coin, surfaces, shots, layers, tags.
PhysicsTuning ParsePhysics(const std::string& text, const std::string& file) {
  Reader r(file);
  Json doc = r.Parse(text);
  PhysicsTuning t;
  const Json& w = r.Object(doc, "world", "");
  // Units/s² on each axis: ten times the Earth's at most.
  t.gravity = r.Vec3(w, "gravity", "world", -100, 100);
  t.substeps = r.Int(w, "substeps", "world", 1, 16);
  t.deactivationTime = r.Float(w, "deactivationTime", "world", 0.01f, 10);
  t.linearSleep = r.Float(w, "linearSleepThreshold", "world", 0.001f, 10);
  t.angularSleep = r.Float(w, "angularSleepThreshold", "world", 0.001f, 10);
  const Json& c = r.Object(doc, "coin", "");
  t.coin.drag = r.Float(c, "drag", "coin", 0, 100);
  t.coin.angularDrag = r.Float(c, "angularDrag", "coin", 0, 100);
  t.coin.maxAngularVelocity = r.Float(c, "maxAngularVelocity", "coin", 0.1f, 1000);
  t.coin.material = r.PhysMaterial(c, "material", "coin");
  t.coin.revolveForce = r.Float(c, "revolveForce", "coin", 0, 10000);
  const Json& s = r.Object(doc, "surfaces", "");
  t.field = r.PhysMaterial(s, "field", "surfaces");
  t.wall = r.PhysMaterial(s, "wall", "surfaces");
  t.post = r.PhysMaterial(s, "post", "surfaces");
  t.net = r.PhysMaterial(s, "net", "surfaces");
  t.nail = r.PhysMaterial(s, "nail", "surfaces");
  ReadShots(r, doc, t);
  ReadLayersAndTags(r, doc, t);
  return t;
}

}  // namespace com::quennerbolt::morvantis
