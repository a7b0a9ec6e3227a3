// The game's aim display: flat sprites drawn in code, sized for the board (a coin is about half a
// unit across; a drag is accepted from a fraction of a unit up to a few units).
#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "game/controller/ArrowControllerAnimation.h"
#include "game/controller/BoostAnimator.h"
#include "game/controller/ColorChangerControl.h"
#include "game/controller/PointerInputController.h"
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

ArrowControllerAnimation* ArrowControllerAnimation::CreateAimDisplay(
    engine::Scene& scene, engine::Transform* parent, PointerInputController* pointer) {
  static const auto chevron = Stencil("Chevron", 0.09f, Chevron);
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
      pieces.push_back(piece->GetComponent<engine::MeshRenderer>());
    }

    // The power-coloured bar under the chevrons, its metal texture scrolling along it.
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

    // The finger ring at the aim, carrying its own sprite.
    GameObject* finger = FlatSprite(scene, "Finger", t, {0.34f, 0.34f},
                                    SpriteMaterial("Finger", ring, Color(1, 1, 1, 1)));

    // The cancel cross over the coin (its sprite raised above the coin's face).
    GameObject* cancel = scene.CreateObject("Cancel", t);
    FlatSprite(scene, "CancelSprite", &cancel->transform(), {0.42f, 0.42f},
               SpriteMaterial("Cancel", cross, Color(0.95f, 0.2f, 0.15f, 0.95f)), {0, 0.04f, 0});

    // The boost ring round the coin at full power.
    GameObject* boost =
        FlatSprite(scene, "Boost", t, {0.8f, 0.8f},
                   SpriteMaterial("Boost", ring, Color(1.0f, 0.85f, 0.2f, 0.9f)), {0, y, 0});

    // The boost glow under the coin.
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

    // The dashed line from the coin's rim to the finger, tinted and hidden with the chevrons.
    GameObject* line = FlatSprite(scene, "AimLine", t, {0.06f, 1.0f},
                                  SpriteMaterial("AimLine", dashes, Color(1, 1, 1, 0.8f)));
    auto* stretch = line->AddComponent<SpriteStrectch>();
    stretch->inputController = pointer;
    pieces.push_back(line->GetComponent<engine::MeshRenderer>());

    arrow = root->AddComponent<ArrowControllerAnimation>();
    arrow->arrows = pieces;
    arrow->finger = finger;
    arrow->cancel = cancel;
    arrow->boost = boost;
    arrow->inputController = pointer;
    pointer->controllerAnimations.push_back(arrow);
    return root;
  });
  return arrow;
}

}  // namespace com::quennerbolt::morvantis::controller
