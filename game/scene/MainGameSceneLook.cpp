#include "game/scene/MainGameSceneLook.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>

#include <fmt/format.h>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/physics/Layers.h"
#include "game/board/Catalogue.h"
#include "game/scene/LookGenerators.h"

namespace com::quennerbolt::morvantis {

using engine::Color;
using engine::Material;
using engine::Mesh;
using engine::Texture;
using engine::Vector2;
using engine::Vector3;

namespace {

// On the software renderer's tier the scene is drawn at half size, where strands thinner than a
// pixel break up into dashes: nets there are flat sheets with a see-through mesh texture instead.
bool FlatNets() {
  auto* rs = engine::RenderSystem::Current();
  return rs && rs->quality() == engine::RenderQuality::Low;
}

// A net `width` wide and `height` tall centred on its origin (it fills the box of its board part,
// or the roof between the posts and the back net), with about 0.12-unit cells.
std::shared_ptr<Mesh> NetMesh(float width, float height) {
  int cols = std::max(2, static_cast<int>(width / 0.12f)),
      rows = std::max(2, static_cast<int>(height / 0.12f));
  auto m = std::make_shared<Mesh>();
  if (!FlatNets()) {
    m->Append(*NetGridMesh(width, height, cols, rows, 0.012f),
              glm::translate(engine::Matrix4(1), Vector3(0, -height / 2, 0)));
    return m;
  }
  auto quad = Mesh::Quad(width, height);
  for (auto& t : quad->uv) t *= Vector2(static_cast<float>(cols), static_cast<float>(rows));
  m->Append(*quad);
  return m;
}

// One cell of the flat net: a strand along two sides with soft edges, see-through elsewhere.
std::shared_ptr<Texture> NetCellTexture() {
  auto t = std::make_shared<Texture>(32, 32);
  t->wrap = engine::TextureWrap::Repeat;
  t->Fill([](float u, float v) {
    auto strand = [](float x) {
      float d = std::min(x, 1 - x) * 32;  // texels from the cell's edge
      return std::clamp(2.2f - d, 0.0f, 1.0f);
    };
    float a = std::max(strand(u), strand(v));
    return Color(1, 1, 1, a);
  });
  return t;
}

// The room around the table, behind everything the table camera sees.
constexpr Color kRoom(0.118f, 0.13f, 0.122f, 1);

uint32_t Hash(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

Color Scale(Color c, float f) {
  return Color(std::min(1.0f, c.r * f), std::min(1.0f, c.g * f), std::min(1.0f, c.b * f), c.a);
}

std::string Key(const SurfaceMaterial& m, SurfaceRole role) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "|%.3f,%.3f,%.3f,%.3f|%.2f|%.2f|%d", m.color.r, m.color.g,
                m.color.b, m.color.a, m.roughness, m.metallic, static_cast<int>(role));
  return m.name + "|" + m.texture + buf;
}

// The coin whose look this is, for its face design and value.
const CoinDescription* CoinOf(const SurfaceMaterial* look, int* index) {
  auto cat = Catalogue::Current();
  if (!cat || !cat->coins) return nullptr;
  for (size_t i = 0; i < cat->coins->list.size(); ++i) {
    const auto& c = cat->coins->list[i];
    if (c && (c->material.get() == look || c->demonstration.get() == look)) {
      *index = static_cast<int>(i);
      return c.get();
    }
  }
  return nullptr;
}

std::shared_ptr<Material> CoinMaterial(const SurfaceMaterial& look) {
  int index = 0;
  const CoinDescription* coin = CoinOf(&look, &index);
  int value = coin ? std::max(1, static_cast<int>(std::lround(coin->amount))) : 1;
  // The relief is drawn only when a picture made from it is not in the cache.
  std::shared_ptr<Texture> height;
  auto relief = [&] {
    if (!height) height = CoinHeightTexture(256, index, value % 100);
    return height;
  };
  const std::string key = Key(look, SurfaceRole::Coin) + fmt::format("|{}|{}", index, value % 100);
  auto face = engine::TextureCache::Get("coin face " + key,
                                        [&] { return CoinFaceTexture(*relief(), look.color); });
  auto bump = engine::TextureCache::Get("coin relief " + key,
                                        [&] { return Texture::NormalMap(*relief(), 3.0f); });
  auto m = Material::Lit(Color(1, 1, 1, 1), face, std::max(0.6f, look.metallic),
                         std::clamp(1.0f - look.roughness, 0.4f, 0.9f));
  m->SetTexture("_BumpMap", bump);
  m->SetFloat("_BumpScale", 1.0f);
  m->name = look.name + " coin";
  return m;
}

// The painted lines of the pitch, baked into the board's own texture (the board surface is drawn
// once, with no transparent layer over it). The texture spans the whole top face of the board;
// the lines cover the playing area between the walls.
void BakePitchLines(Texture& board) {
  auto cat = Catalogue::Current();
  float faceW = 9.8f, faceL = 14.8f, width = 9.0f, length = 14.0f;
  if (cat) {
    if (const BoardPart* surface = PlayingSurface(cat->layout))
      faceW = surface->size.x, faceL = surface->size.z;
    width = cat->layout.playingWidth;
    length = cat->layout.playingLength;
  }
  auto lines = PitchLinesTexture(512, static_cast<int>(512 * length / width), 0.006f);
  const int W = board.width(), H = board.height();
  for (int y = 0; y < H; ++y) {
    float ly = ((y + 0.5f) / H * faceL - (faceL - length) * 0.5f) / length;
    if (ly < 0 || ly > 1) continue;
    for (int x = 0; x < W; ++x) {
      float lx = ((x + 0.5f) / W * faceW - (faceW - width) * 0.5f) / width;
      if (lx < 0 || lx > 1) continue;
      float a = lines->Sample({lx, ly}).a * 0.85f;
      if (a <= 0.003f) continue;
      Color c = board.GetPixel(x, y);
      board.SetPixel(
          x, y,
          Color(c.r + (0.96f - c.r) * a, c.g + (0.95f - c.g) * a, c.b + (0.92f - c.b) * a, c.a));
    }
  }
  board.MarkChanged();
}

// The board surface: one texture over the whole face, with the pitch lines on it.
std::shared_ptr<Material> FieldMaterial(const SurfaceMaterial& look) {
  const uint32_t seed = Hash(look.name) % 1000 + 1;
  const float gloss = std::clamp(1.0f - look.roughness, 0.05f, 0.95f);
  const int size = 768;
  float g = gloss;
  if (look.texture == "woodgrain")
    g = gloss * 0.7f;
  else if (look.texture == "laminate")
    g = 0.5f;
  else if (look.texture == "plastic")
    g = std::min(gloss, 0.4f);  // lit from close above: a mirror-like coat would show a glare
  auto make = [&] {
    std::shared_ptr<Texture> tex;
    if (look.texture == "woodgrain")
      tex = Texture::Wood(size, Scale(look.color, 1.12f), Scale(look.color, 0.68f), 7, seed);
    else if (look.texture == "laminate")
      tex = Texture::Wood(size, Scale(look.color, 1.08f), Scale(look.color, 0.82f), 9, seed);
    else if (look.texture == "paint")
      tex = Texture::Painted(size, look.color, 0.07f, seed);
    else if (look.texture == "plastic")
      tex = Texture::Plastic(size, look.color, seed);
    else
      tex = Texture::Painted(size, look.color, 0.1f, seed);
    BakePitchLines(*tex);
    return tex;
  };
  std::string key = "field " + Key(look, SurfaceRole::Field);
  if (auto cat = Catalogue::Current()) {
    const BoardLayout& l = cat->layout;
    const BoardPart* p = PlayingSurface(l);
    key += fmt::format("|{}x{}|{}x{}", l.playingWidth, l.playingLength, p ? p->size.x : 0.0f,
                       p ? p->size.z : 0.0f);
  }
  auto tex = engine::TextureCache::Get(key, make);
  auto m = Material::Lit(Color(1, 1, 1, 1), tex, 0, g);
  m->SetTextureScale("_MainTex", {1.0f / 9.8f, 1.0f / 14.8f});
  if (auto cat = Catalogue::Current())
    if (const BoardPart* p = PlayingSurface(cat->layout))
      m->SetTextureScale("_MainTex", {1.0f / p->size.x, 1.0f / p->size.z});
  m->name = look.name;
  return m;
}

std::shared_ptr<Material> Build(const SurfaceMaterial& look, SurfaceRole role) {
  if (role == SurfaceRole::Coin) return CoinMaterial(look);
  if (role == SurfaceRole::Field) return FieldMaterial(look);
  auto cached = [&](const char* what, const std::function<std::shared_ptr<Texture>()>& make) {
    return engine::TextureCache::Get(std::string(what) + " " + Key(look, role), make);
  };
  const uint32_t seed = Hash(look.name) % 1000 + 1;
  const float gloss = std::clamp(1.0f - look.roughness, 0.05f, 0.95f);
  std::shared_ptr<Material> m;
  Vector2 tile{1.0f / 4, 1.0f / 4};
  if (look.texture == "woodgrain") {
    int planks = role == SurfaceRole::Field ? 7 : 3;
    auto tex = cached("wood", [&] {
      return Texture::Wood(role == SurfaceRole::Field ? 1024 : 256, Scale(look.color, 1.12f),
                           Scale(look.color, 0.68f), planks, seed);
    });
    m = Material::Lit(Color(1, 1, 1, 1), tex, 0, gloss * 0.7f);
    if (role == SurfaceRole::Field)
      tile = {1.0f / 9.8f, 1.0f / 14.8f};
    else
      tile = {1.0f / 5, 1.0f / 5};
  } else if (look.texture == "laminate") {
    // Printed grain under a clear, glossy coat.
    auto tex = cached("laminate", [&] {
      return Texture::Wood(512, Scale(look.color, 1.08f), Scale(look.color, 0.82f), 9, seed);
    });
    m = Material::Lit(Color(1, 1, 1, 1), tex, 0,
                      role == SurfaceRole::Field ? 0.5f : std::max(gloss, 0.7f));
    tile = role == SurfaceRole::Field ? Vector2{1.0f / 9.8f, 1.0f / 14.8f}
                                      : Vector2{1.0f / 5, 1.0f / 5};
  } else if (look.texture == "paint") {
    auto tex = cached("paint", [&] { return Texture::Painted(256, look.color, 0.07f, seed); });
    m = Material::Lit(Color(1, 1, 1, 1), tex, 0, gloss);
    tile = {1.0f / 3, 1.0f / 3};
  } else if (look.texture == "plastic") {
    // A board surface is lit from close above: a mirror-like coat would show the lamp as a glare.
    float g = role == SurfaceRole::Field ? std::min(gloss, 0.4f) : std::max(gloss, 0.6f);
    m = Material::Lit(Color(1, 1, 1, 1), Texture::Plastic(64, look.color, seed), 0, g);
  } else if (look.texture == "metal") {
    m = Material::Lit(look.color, Texture::BrushedMetal(128, Color(1, 1, 1, 1), seed),
                      std::max(0.5f, look.metallic), gloss);
    tile = {1, 1};
  } else if (look.texture == "felt") {
    m = Material::Lit(Color(1, 1, 1, 1), Texture::Painted(128, look.color, 0.14f, seed), 0, 0.05f);
  } else {
    m = Material::Lit(look.color, nullptr, look.metallic, gloss);
  }
  m->SetTextureScale("_MainTex", tile);
  m->name = look.name;
  return m;
}

// A flat or domed nail head turned on a lathe.
std::shared_ptr<Mesh> HeadMesh(float radius, float height, int segments, bool plastic) {
  std::vector<Vector2> p;
  const float h = height;
  if (plastic) {
    // A push-pin cap: a short collar and a round dome.
    p = {{0, -h / 2},
         {radius * 0.7f, -h / 2},
         {radius, -h / 2 + h * 0.2f},
         {radius * 0.98f, -h / 2 + h * 0.45f}};
    for (int i = 1; i <= 6; ++i) {
      float a = 1.5707963f * i / 6;
      p.push_back({radius * 0.98f * std::cos(a), -h / 2 + h * 0.45f + h * 0.55f * std::sin(a)});
    }
  } else {
    p = {{0, -h / 2},
         {radius * 0.96f, -h / 2},
         {radius, -h / 2 + h * 0.35f},
         {radius * 0.9f, h * 0.2f},
         {radius * 0.55f, h / 2 - h * 0.05f},
         {0, h / 2}};
  }
  return Mesh::Lathe(p, std::max(segments, 12), false);
}

const SurfaceMaterial& FallbackLook(SurfaceRole role) {
  static const SurfaceMaterial rail{"Dark rail", Color(0.42f, 0.27f, 0.15f, 1), 0.6f, 0,
                                    "woodgrain"};
  static const SurfaceMaterial net{"Net", Color(0.95f, 0.95f, 0.93f, 1), 0.9f, 0, "plain"};
  static const SurfaceMaterial steel{"Steel", Color(0.75f, 0.76f, 0.78f, 1), 0.3f, 1, "metal"};
  static const SurfaceMaterial plain{"Plain", Color(0.8f, 0.8f, 0.8f, 1), 0.5f, 0, "plain"};
  switch (role) {
    case SurfaceRole::Rail:
    case SurfaceRole::Post:
      return rail;
    case SurfaceRole::Net:
      return net;
    case SurfaceRole::NailHead:
    case SurfaceRole::NailShaft:
    case SurfaceRole::Coin:
      return steel;
    default:
      return plain;
  }
}

}  // namespace

std::shared_ptr<Material> LookMaterial(const SurfaceMaterial* look, SurfaceRole role) {
  if (role == SurfaceRole::Net) {
    static std::shared_ptr<Material> net = [] {
      auto m = Material::Lit(Color(0.94f, 0.94f, 0.92f, 1), nullptr, 0, 0.15f);
      m->doubleSided = true;
      m->name = "Net";
      return m;
    }();
    static std::shared_ptr<Material> flat = [] {
      auto m = Material::Lit(Color(0.94f, 0.94f, 0.92f, 1), NetCellTexture(), 0, 0.15f);
      m->doubleSided = true;
      m->blend = engine::BlendMode::Transparent;
      m->castShadows = false;
      m->name = "Net (flat)";
      return m;
    }();
    return FlatNets() ? flat : net;
  }
  const SurfaceMaterial& l = look ? *look : FallbackLook(role);
  // Renderers showing the same look share one material (and its textures, up to 1024² each), but
  // the cache does not keep a look alive: when no renderer shows it any more (another board, coin
  // or nail model), the material and its textures are freed. A long session with a new look every
  // match therefore holds only the current match's looks.
  static std::mutex mutex;
  static std::map<std::string, std::weak_ptr<Material>> cache;
  const std::string key = Key(l, role);
  std::lock_guard lock(mutex);
  if (auto it = cache.find(key); it != cache.end())
    if (auto alive = it->second.lock()) return alive;
  for (auto it = cache.begin(); it != cache.end();)
    it = it->second.expired() ? cache.erase(it) : std::next(it);
  auto m = Build(l, role);
  cache[key] = m;
  return m;
}

namespace {
// The playing surface: a box whose top face covers the whole part (the pitch texture spans it)
// and whose sides and bottom lie a little inside it. The walls stand on its edges with their
// outer faces where its sides are; two faces in one plane fight for the pixels, which showed as
// broken stripes of the board's colour along the walls' outer faces.
std::shared_ptr<Mesh> SurfaceMesh(const Vector3& s) {
  auto m = Mesh::Box(s);
  const Vector3 h = s * 0.5f;
  const float inset = std::min({0.05f, h.x * 0.1f, h.z * 0.1f});
  for (size_t i = 0; i < m->vertices.size(); ++i) {
    if (m->normals[i].y > 0.5f) continue;  // the top face keeps its size
    Vector3& v = m->vertices[i];
    v.x = std::clamp(v.x, -h.x + inset, h.x - inset);
    v.z = std::clamp(v.z, -h.z + inset, h.z - inset);
  }
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> MakeLookMesh(const MeshShape& shape, SurfaceRole role,
                                   const SurfaceMaterial* look) {
  const Vector3 s = shape.size;
  switch (role) {
    case SurfaceRole::Coin: {
      float radius = s.x * 0.5f;
      // Bigger silver coins have a reeded edge, small and golden ones a smooth one.
      bool reeded = look && look->color.b > 0.7f && radius > 0.2f;
      return CoinMesh(radius, s.y, 64, reeded ? 80 : 0);
    }
    case SurfaceRole::NailHead:
      return HeadMesh(s.x * 0.5f, s.y, shape.segments, look && look->texture == "plastic");
    case SurfaceRole::NailShaft:
      return Mesh::Cylinder(s.x * 0.5f, s.y, std::max(8, shape.segments / 2), true);
    case SurfaceRole::Net: {
      // A net stretched across the thinnest side of its box.
      if (s.z <= s.x && s.z <= s.y) return NetMesh(s.x, s.y);
      return NetMesh(s.z, s.y);
    }
    case SurfaceRole::Field:
      return SurfaceMesh(s);
    case SurfaceRole::Post:
      // A round post standing in its block.
      return Mesh::Cylinder(std::min(s.x, s.z) * 0.5f, s.y, 24, true);
    case SurfaceRole::Rail:
    case SurfaceRole::Part:
      if (shape.kind == "cylinder") return Mesh::Cylinder(s.x * 0.5f, s.y, shape.segments, true);
      return Mesh::RoundedBox(s, std::min({0.06f, s.x * 0.3f, s.z * 0.3f}), 4);
  }
  return Mesh::Box(s);
}
}  // namespace

// Surfaces of the same shape share one mesh (22 nails draw from two meshes), which also lets the
// renderer draw them together.
std::shared_ptr<Mesh> LookMesh(const MeshShape& shape, SurfaceRole role,
                               const SurfaceMaterial* look) {
  const bool plastic = look && look->texture == "plastic";
  const bool reeded = look && look->color.b > 0.7f;
  const std::string key =
      fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}", shape.kind, shape.size.x, shape.size.y,
                  shape.size.z, shape.segments, static_cast<int>(role), plastic, reeded,
                  role == SurfaceRole::Net && FlatNets());
  static std::map<std::string, std::weak_ptr<Mesh>> shared;
  if (auto mesh = shared[key].lock()) return mesh;
  auto mesh = MakeLookMesh(shape, role, look);
  shared[key] = mesh;
  return mesh;
}

// ---- SurfaceView ----

void SurfaceView::LateUpdate() { Sync(); }

void SurfaceView::Sync() {
  if (!surface || !renderer) return;
  // A faded surface (a wall between the camera and the coin) draws see-through from its own copy.
  const float opacity = std::clamp(surface->opacity, 0.0f, 1.0f);
  if (opacity != opacity_) {
    opacity_ = opacity;
    if (opacity < 1) {
      auto& m = renderer->material();
      m.blend = engine::BlendMode::Transparent;
      m.renderQueue = 3000;
      m.castShadows = false;
      engine::Color c = m.color();
      c.a = opacity;
      m.SetColor(c);
    } else {
      synced_ = false;  // back to the shared look
    }
  }
  if (synced_ && surface->material == material_ && (fixedMesh || surface->mesh == shape_)) return;
  const bool meshChanged = !synced_ || !(surface->mesh == shape_) || surface->material != material_;
  material_ = surface->material;
  shape_ = surface->mesh;
  synced_ = true;
  renderer->SetSharedMaterial(LookMaterial(material_.get(), role));
  if (!fixedMesh && meshChanged) renderer->mesh = LookMesh(shape_, role, material_.get());
}

int AttachSurfaceViews(engine::Scene& scene) {
  int added = 0;
  for (SurfaceRenderer* s : scene.FindObjectsOfType<SurfaceRenderer>(true)) {
    engine::GameObject& go = s->gameObject();
    if (go.GetComponent<SurfaceView>()) continue;
    auto* view = go.AddComponent<SurfaceView>();
    view->surface = s;
    view->role = s->role;
    engine::GameObject* holder = &go;
    if (view->role == SurfaceRole::Coin || view->role == SurfaceRole::Net) {
      // The coin's mesh lies in its xz plane while the coin's thickness is its local z; a net on
      // the x side turns to face along x.
      holder = scene.CreateObject(go.name + " look", &go.transform());
      holder->layer = go.layer;
      if (view->role == SurfaceRole::Coin)
        holder->transform().SetLocalEulerAngles({90, 0, 0});
      else if (s->mesh.size.x < s->mesh.size.z)
        holder->transform().SetLocalEulerAngles({0, 90, 0});
    }
    view->renderer = holder->AddComponent<engine::MeshRenderer>();
    // The board surface only receives shadows: nothing lies below it.
    if (view->role == SurfaceRole::Field) view->renderer->castShadows = false;
    view->Sync();
    ++added;
  }
  return added;
}

namespace {

engine::GameObject* Visual(engine::Scene& scene, const std::string& name,
                           std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                           Vector3 position, Vector3 euler = {0, 0, 0},
                           engine::Transform* parent = nullptr) {
  engine::GameObject* go = scene.CreateObject(name, parent);
  go->transform().SetLocalPosition(position);
  go->transform().SetLocalEulerAngles(euler);
  auto* r = go->AddComponent<engine::MeshRenderer>();
  r->mesh = std::move(mesh);
  r->SetSharedMaterial(std::move(material));
  return go;
}

// The table: a plane 100 units across (uv 0..1 over it) with a hole under the board's largest
// field part, whose pixels the board always covers: they would only be drawn to fail the depth
// test. The hole stays a little inside the part's edges.
std::shared_ptr<Mesh> TableMesh(const BoardLayout& layout) {
  constexpr float kHalf = 50, kInset = 0.02f;
  const BoardPart* field = nullptr;
  for (const auto& p : layout.parts)
    if (p.role == PartRole::Field &&
        (!field || p.size.x * p.size.z > field->size.x * field->size.z))
      field = &p;
  if (!field) return Mesh::Plane(2 * kHalf, 2 * kHalf, 1, {1, 1});
  const float xs[4] = {-kHalf, field->center.x - field->size.x * 0.5f + kInset,
                       field->center.x + field->size.x * 0.5f - kInset, kHalf};
  const float zs[4] = {-kHalf, field->center.z - field->size.z * 0.5f + kInset,
                       field->center.z + field->size.z * 0.5f - kInset, kHalf};
  auto m = std::make_shared<Mesh>();
  for (float z : zs)
    for (float x : xs)
      m->AddVertex({x, 0, z}, {0, 1, 0}, {x / (2 * kHalf) + 0.5f, z / (2 * kHalf) + 0.5f});
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && j == 1) continue;  // the hole
      uint32_t a = j * 4 + i;
      m->AddTriangle(a, a + 4, a + 5);
      m->AddTriangle(a, a + 5, a + 1);
    }
  m->name = "Table";
  m->MarkChanged();
  return m;
}

}  // namespace

void DressScene(engine::Scene& scene, const Catalogue& catalogue) {
  const BoardLayout& layout = catalogue.layout;
  AttachSurfaceViews(scene);

  // The lamp over the table: one warm light from high up, slightly to the side, with soft shadows.
  engine::GameObject* sunGo = scene.CreateObject("Lamp");
  auto* sun = sunGo->AddComponent<engine::Light>();
  sun->intensity = 2.1f;
  sun->color = Color(1.0f, 0.95f, 0.86f, 1);
  sun->shadows = engine::LightShadows::Soft;
  sun->shadowStrength = 0.75f;
  sun->shadowDistance = 10.5f;
  sun->shadowCenter = {0, 0, 0};
  sunGo->transform().SetRotation(
      engine::math::LookRotation(glm::normalize(Vector3(0.35f, -1.0f, 0.25f))));
  engine::RenderSettings::ambientSkyColor = Color(0.55f, 0.6f, 0.72f, 1);
  engine::RenderSettings::ambientGroundColor = Color(0.33f, 0.26f, 0.2f, 1);
  engine::RenderSettings::ambientIntensity = 0.5f;
  engine::RenderSettings::reflectionSky = Color(0.9f, 0.92f, 0.96f, 1);
  engine::RenderSettings::reflectionHorizon = Color(0.62f, 0.56f, 0.5f, 1);
  engine::RenderSettings::reflectionGround = Color(0.5f, 0.38f, 0.26f, 1);

  // The table the board lies on: dark cloth in the pool of the lamp's light, darker towards the
  // edges (drawn unlit: its light is in its texture).
  float bottom = 0;
  for (const auto& p : layout.parts)
    if (p.role == PartRole::Field) bottom = std::min(bottom, p.center.y - p.size.y * 0.5f);
  auto clothTex = std::make_shared<Texture>(256, 256);
  clothTex->wrap = engine::TextureWrap::Clamp;
  clothTex->Fill([](float u, float v) {
    // Distance from the board's middle in table units (the plane is 100 units across).
    float d = glm::length(Vector2(u - 0.5f, (v - 0.5f) * 0.85f)) * 100;
    float pool = 1.0f - std::clamp((d - 5.5f) / 18.0f, 0.0f, 1.0f);
    pool = pool * pool * (3 - 2 * pool);
    float weave = 0.93f + 0.07f * engine::noise::Fbm(u * 120, v * 120, 2, 5);
    float light = (0.12f + 0.88f * pool) * weave;
    // Far out the cloth fades into the room behind it (the camera's background), so the table's
    // edge draws no hard line across a low view.
    float room = std::clamp((d - 32.0f) / 10.0f, 0.0f, 1.0f);
    room = room * room * (3 - 2 * room);
    auto mixed = [&](float cloth, float behind) { return cloth + (behind - cloth) * room; };
    return Color(mixed(0.30f * light, kRoom.r), mixed(0.34f * light, kRoom.g),
                 mixed(0.31f * light, kRoom.b), 1);
  });
  auto cloth = Material::Unlit(Color(1, 1, 1, 1), clothTex);
  cloth->name = "Table cloth";
  auto* table = Visual(scene, "Table", TableMesh(layout), cloth, {0, bottom - 0.01f, 0});
  auto* tr = table->GetComponent<engine::MeshRenderer>();
  tr->castShadows = false;
  tr->receiveShadows = false;

  // Each goal: a crossbar over its posts (wearing the posts' look) and a net roof.
  for (int side = 0; side < 2; ++side) {
    const GoalFrame frame = GoalFrameOf(layout, side);
    const BoardPart* left = frame.leftPost;
    const BoardPart* right = frame.rightPost;
    const BoardPart* back = frame.backNet;
    if (!left || !right) continue;
    float top = left->center.y + left->size.y * 0.5f;
    float span = std::abs(right->center.x - left->center.x) + left->size.x;
    float z = left->center.z;
    engine::GameObject* postObject = scene.Find(left->name);
    SurfaceRenderer* post = postObject ? postObject->GetComponent<SurfaceRenderer>() : nullptr;
    float bar = std::min(left->size.x, left->size.z) * 0.5f;
    auto* crossbar = scene.CreateObject("Crossbar" + std::to_string(side));
    crossbar->transform().SetPosition({0, top - bar, z});
    crossbar->transform().SetEulerAngles({0, 0, 90});
    auto* view = crossbar->AddComponent<SurfaceView>();
    view->surface = post;
    view->role = SurfaceRole::Post;
    view->fixedMesh = true;
    view->renderer = crossbar->AddComponent<engine::MeshRenderer>();
    view->renderer->mesh = Mesh::Cylinder(bar, span, 24, true);
    view->Sync();
    if (back) {
      float depth = std::abs(back->center.z - z);
      float roofZ = (back->center.z + z) * 0.5f;
      // The roof closes the nets at their top edge, which meets the crossbar's middle.
      float netTop = back->center.y + back->size.y * 0.5f;
      Visual(scene, "NetRoof" + std::to_string(side), NetMesh(span - left->size.x, depth),
             LookMaterial(nullptr, SurfaceRole::Net), {0, netTop, roofZ}, {90, 0, 0});
    }
  }
  scene.CreateObject("SurfaceViewFinder")->AddComponent<SurfaceViewFinder>();
}

engine::Camera* AddTableCamera(engine::GameObject& holder) {
  auto* camera = holder.AddComponent<engine::Camera>();
  holder.SetTag("MainCamera");
  camera->fieldOfView = 45;
  camera->nearClipPlane = 0.1f;
  camera->farClipPlane = 120;
  camera->clearFlags = engine::CameraClearFlags::SolidColor;
  camera->backgroundColor = kRoom;
  return camera;
}

void SurfaceViewFinder::LateUpdate() {
  if (seen_ == engine::Scene::StructureVersion()) return;
  AttachSurfaceViews(gameObject().scene());
  seen_ = engine::Scene::StructureVersion();
}

}  // namespace com::quennerbolt::morvantis
