// The game's aim display: flat sprites drawn in code, sized for the board (a coin is about half a
// unit across; a drag is accepted from a fraction of a unit up to a few units).
#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "game/controller/AimGuides.h"
#include "game/controller/ArrowControllerAnimation.h"
#include "game/controller/BoostAnimator.h"
#include "game/controller/ColorChangerControl.h"
#include "game/controller/PointerInputController.h"
#include "game/controller/CPUController.h"
#include "game/controller/SpriteStrectch.h"

namespace com::quennerbolt::morvantis::controller {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::Texture;
using engine::Vector2;
using engine::Vector3;

float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
  Vector2 ab = b - a;
  float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
  return glm::length(p - (a + ab * t));
}

// White strokes with soft edges on a transparent ground; `distance` gives the distance to the
// shape.
std::shared_ptr<Texture> Stencil(const char* name, float halfWidth, float (*distance)(Vector2)) {
  auto tex = std::make_shared<Texture>(64, 64, Color(1, 1, 1, 0));
  tex->name = name;
  tex->wrap = engine::TextureWrap::Clamp;
  tex->Fill([&](float u, float v) {
    float d = distance({u, v});
    float a = std::clamp((halfWidth - d) / 0.03f + 0.5f, 0.0f, 1.0f);
    return Color(1, 1, 1, a);
  });
  return tex;
}

float Chevron(Vector2 p) {
  return std::min(SegmentDistance(p, {0.08f, 0.2f}, {0.5f, 0.8f}),
                  SegmentDistance(p, {0.5f, 0.8f}, {0.92f, 0.2f}));
}
float Cross(Vector2 p) {
  return std::min(SegmentDistance(p, {0.2f, 0.2f}, {0.8f, 0.8f}),
                  SegmentDistance(p, {0.2f, 0.8f}, {0.8f, 0.2f}));
}
float Ring(Vector2 p) { return std::abs(glm::length(p - Vector2{0.5f, 0.5f}) - 0.36f); }
float Dashes(Vector2 p) {
  float along = std::fmod(p.y * 8.0f, 1.0f);
  return std::max(std::abs(p.x - 0.5f) - 0.2f, std::abs(along - 0.5f) - 0.25f) + 0.0f;
}

std::shared_ptr<Material> SpriteMaterial(const char* name, std::shared_ptr<Texture> tex, Color c,
                                         engine::BlendMode blend = engine::BlendMode::Transparent) {
  auto m = Material::Unlit(c, std::move(tex));
  m->name = name;
  m->blend = blend;
  m->renderQueue = 3100;
  m->castShadows = false;
  m->receiveShadows = false;
  m->doubleSided = true;
  return m;
}

// A quad lying flat on the board (facing up), its height along the parent's forward axis.
GameObject* FlatSprite(engine::Scene& scene, const char* name, engine::Transform* parent,
                       Vector2 size, std::shared_ptr<Material> material, Vector3 at = {0, 0, 0}) {
  GameObject* o = scene.CreateObject(name, parent);
  o->transform().SetLocalPosition(at);
  o->transform().SetLocalEulerAngles({90, 0, 0});
  auto* r = o->AddComponent<engine::MeshRenderer>();
  r->mesh = Mesh::Quad(size.x, size.y);
  r->castShadows = false;
  r->SetSharedMaterial(std::move(material));
  return o;
}

// Shows its object's renderer only while the controller aims (the power bar sits beside the
// indicators that the display hides between gestures).
class AimOnly : public engine::Behaviour {
 public:
  IInputController* controller = nullptr;
  void LateUpdate() override {
    if (auto* r = GetComponent<engine::MeshRenderer>())
      r->SetEnabled(controller && controller->IsEnabled() &&
                    controller->State() == PointerState::Aiming);
  }
};

}  // namespace

namespace {

// A dark, wider copy of a stroke under it, so the display reads on light and dark boards alike.
void Outline(engine::Scene& scene, GameObject* piece, Vector2 size, std::shared_ptr<Texture> tex) {
  // In the flat piece's own frame: the same plane, a hair below it (its local z points down).
  GameObject* o =
      FlatSprite(scene, "Outline", &piece->transform(), size,
                 SpriteMaterial("Outline", std::move(tex), Color(0.05f, 0.05f, 0.06f, 0.75f)),
                 {0, 0, 0.0015f});
  o->transform().SetLocalEulerAngles({0, 0, 0});
  o->GetComponent<engine::MeshRenderer>()->material().renderQueue = 3095;
}

// The power gauge: a dark track beside the coin along the shot, the fill, a tick at full power and
// the boost part beyond it.
PowerGauge* BuildGauge(engine::Scene& scene, engine::Transform* parent, IInputController* c) {
  GameObject* root = scene.CreateObject("PowerGauge", parent);
  root->transform().SetLocalPosition({0.62f, -0.011f, 0.25f});
  auto* gauge = root->AddComponent<PowerGauge>();
  gauge->controller = c;
  auto quad = [&](const char* name, Vector2 size, Color color, Vector3 at, int queue) {
    auto m = SpriteMaterial(name, nullptr, color);
    m->renderQueue = queue;
    GameObject* o = FlatSprite(scene, name, &root->transform(), size, m, at);
    gauge->pieces.push_back(o);
    return o;
  };
  const float l = gauge->length, b = gauge->boostLength;
  quad("GaugeTrack", {0.16f, l + b + 0.06f}, Color(0.05f, 0.05f, 0.06f, 0.7f),
       {0, 0.0004f, b * 0.5f}, 3090);
  gauge->fill = quad("GaugeFill", {0.1f, 1.0f}, Color(1, 1, 1, 1), {0, 0, 0}, 3100);
  gauge->boostFill = quad("GaugeBoost", {0.1f, 1.0f}, gauge->boostColor, {0, 0, 0}, 3100);
  quad("GaugeBoostMark", {0.2f, 0.035f}, Color(1, 1, 1, 0.95f), {0, -0.0004f, l * 0.5f}, 3110);
  return gauge;
}

// The dotted guide of the shot's first straight stretch: small light dots with dark rims.
ShotGuide* BuildGuide(engine::Scene& scene, engine::Transform* parent, IInputController* c,
                      std::shared_ptr<Texture> dot) {
  GameObject* root = scene.CreateObject("ShotGuide", parent);
  auto* guide = root->AddComponent<ShotGuide>();
  guide->controller = c;
  const int count = static_cast<int>(guide->maxLength / guide->spacing) + 1;
  for (int i = 0; i < count; ++i) {
    GameObject* d = scene.CreateObject("GuideDot", &root->transform());
    d->transform().SetEulerAngles({90, 0, 0});
    auto* r = d->AddComponent<engine::MeshRenderer>();
    r->mesh = Mesh::Quad(0.11f, 0.11f);
    r->castShadows = false;
    r->SetSharedMaterial(SpriteMaterial("GuideDot", dot, Color(1, 0.97f, 0.85f, 1)));
    Outline(scene, d, {0.16f, 0.16f}, dot);
    guide->dots.push_back(d);
  }
  return guide;
}

// The power-coloured bar under the chevrons, its metal texture scrolling along it.
void BuildPowerBar(engine::Scene& scene, engine::Transform* t, IInputController* pointer,
                   const std::shared_ptr<Texture>& metal, float y) {
  GameObject* bar = scene.CreateObject("PowerBar", t);
  bar->transform().SetLocalPosition({0, y - 0.002f, 0.68f});
  auto* barRenderer = bar->AddComponent<engine::MeshRenderer>();
  barRenderer->mesh = Mesh::Box({0.05f, 0.002f, 0.7f});
  barRenderer->castShadows = false;
  auto barMaterial = Material::Lit(Color(1, 1, 1, 1), nullptr, 0.6f, 0.6f);
  barMaterial->name = "PowerBar";
  barMaterial->SetTexture("_MetalTex", metal);
  barRenderer->SetSharedMaterial(barMaterial);
  auto* colors = bar->AddComponent<ColorChangerControl>();
  colors->start = Color(0.25f, 0.9f, 0.35f, 1);
  colors->end = Color(1.0f, 0.3f, 0.15f, 1);
  colors->animationSpeed = {0, 1.5f};
  bar->AddComponent<AimOnly>()->controller = pointer;
}

// The boost glow under the coin.
void BuildBoostGlow(engine::Scene& scene, engine::Transform* t, IInputController* pointer,
                    const std::shared_ptr<Texture>& glowDisc, float y) {
  GameObject* glowObject =
      FlatSprite(scene, "BoostGlow", t, {1.1f, 1.1f}, nullptr, {0, y - 0.001f, 0});
  auto glowMaterial = std::make_shared<Material>(engine::ShaderKind::Gradient, "BoostGlow");
  glowMaterial->blend = engine::BlendMode::Additive;
  glowMaterial->renderQueue = 3050;
  glowMaterial->castShadows = false;
  glowMaterial->doubleSided = true;
  glowMaterial->SetMainTexture(glowDisc);
  glowObject->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(glowMaterial);
  auto* glow = glowObject->AddComponent<BoostAnimator>();
  glow->controller = pointer;
  glow->start = Color(1.0f, 0.9f, 0.3f, 1);
  glow->end = Color(1.0f, 0.35f, 0.05f, 0);
}

}  // namespace

ArrowControllerAnimation* ArrowControllerAnimation::CreateAimDisplay(engine::Scene& scene,
                                                                     engine::Transform* parent,
                                                                     IInputController* pointer) {
  static const auto chevron = Stencil("Chevron", 0.09f, Chevron);
  static const auto chevronOutline = Stencil("ChevronOutline", 0.15f, Chevron);
  static const auto ringOutline = Stencil("RingOutline", 0.1f, Ring);
  static const auto dot = Texture::SoftDisc(32, 0.35f);
  static const auto cross = Stencil("Cross", 0.08f, Cross);
  static const auto ring = Stencil("Ring", 0.05f, Ring);
  static const auto dashes = Stencil("Dashes", 0.0f, Dashes);
  static const auto glowDisc = Texture::SoftDisc(64, 0.2f);
  static const auto metal = Texture::BrushedMetal(128, Color(0.9f, 0.9f, 0.92f, 1));

  ArrowControllerAnimation* arrow = nullptr;
  // Built as one tree, so that every component wakes with its references set.
  scene.Build([&] {
    GameObject* root = scene.CreateObject("AimDisplay", parent);
    auto* t = &root->transform();

    // Three chevrons ahead of the coin, pointing along the shot; just above the board.
    std::vector<engine::MeshRenderer*> pieces;
    const float y = -0.012f;
    for (int i = 0; i < 3; ++i) {
      auto* piece = FlatSprite(scene, "Arrow", t, {0.32f, 0.2f},
                               SpriteMaterial("Arrow", chevron, Color(1, 1, 1, 1)),
                               {0, y + 0.001f * i, 0.42f + 0.26f * i});
      Outline(scene, piece, {0.32f, 0.2f}, chevronOutline);
      pieces.push_back(piece->GetComponent<engine::MeshRenderer>());
    }

    BuildPowerBar(scene, t, pointer, metal, y);

    // The finger ring at the aim, carrying its own sprite.
    GameObject* finger = FlatSprite(scene, "Finger", t, {0.34f, 0.34f},
                                    SpriteMaterial("Finger", ring, Color(1, 1, 1, 1)));
    Outline(scene, finger, {0.34f, 0.34f}, ringOutline);

    // The cancel cross over the coin (its sprite raised above the coin's face).
    GameObject* cancel = scene.CreateObject("Cancel", t);
    FlatSprite(scene, "CancelSprite", &cancel->transform(), {0.42f, 0.42f},
               SpriteMaterial("Cancel", cross, Color(0.95f, 0.2f, 0.15f, 0.95f)), {0, 0.04f, 0});

    // The boost ring round the coin at full power.
    GameObject* boost =
        FlatSprite(scene, "Boost", t, {0.8f, 0.8f},
                   SpriteMaterial("Boost", ring, Color(1.0f, 0.85f, 0.2f, 0.9f)), {0, y, 0});

    BuildBoostGlow(scene, t, pointer, glowDisc, y);

    // The dashed line from the coin's rim to the finger, tinted and hidden with the chevrons.
    GameObject* line = FlatSprite(scene, "AimLine", t, {0.06f, 1.0f},
                                  SpriteMaterial("AimLine", dashes, Color(1, 1, 1, 0.8f)));
    auto* stretch = line->AddComponent<SpriteStrectch>();
    stretch->inputController = pointer;
    pieces.push_back(line->GetComponent<engine::MeshRenderer>());

    BuildGauge(scene, t, pointer);
    BuildGuide(scene, t, pointer, dot);

    arrow = root->AddComponent<ArrowControllerAnimation>();
    arrow->arrows = pieces;
    arrow->finger = finger;
    arrow->cancel = cancel;
    arrow->boost = boost;
    arrow->inputController = pointer;
    if (auto* person = dynamic_cast<PointerInputController*>(pointer))
      person->controllerAnimations.push_back(arrow);
    else if (auto* computer = dynamic_cast<CPUController*>(pointer))
      computer->controllerAnimations.push_back(arrow);
    return root;
  });
  return arrow;
}

}  // namespace com::quennerbolt::morvantis::controller
