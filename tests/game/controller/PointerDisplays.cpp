/*
 * Builds a bare aim display out of plain quads, so that tests can check what is shown without the
 * game's art. The markers, the glow and the power mesh hang under one arrow object and vanish with
 * it, while the stretched sprite is its sibling. The parts are made first, then handed to the
 * arrow component, which is finally registered with the pointer. The caller gets raw pointers to
 * objects created in the scene, so they must not be used after it.
 */
#include "PointerWorld.h"
#include "engine/render/MeshRenderer.h"

namespace pointer_test {
namespace {
engine::GameObject* Sprite(engine::Scene& scene, const char* name, engine::Transform* parent) {
  auto* object = scene.CreateObject(name, parent);
  auto* renderer = object->AddComponent<engine::MeshRenderer>();
  renderer->mesh = engine::Mesh::Quad(1, 1);
  renderer->SetSharedMaterial(engine::Material::Unlit(engine::Color(1, 1, 1, 1)));
  return object;
}
}  // namespace

// `pointer` must not be null: it is dereferenced at the end, and its list of displays is replaced,
// not extended.
Displays BuildDisplays(engine::Scene& scene, engine::Transform* parent,
                       PointerInputController* pointer) {
  Displays displays;
  auto* arrowObject = scene.CreateObject("Arrow", parent);
  auto* root = &arrowObject->transform();
  auto& d = displays;
  for (const char* name : {"Piece0", "Piece1"})
    d.pieces.push_back(Sprite(scene, name, root)->GetComponent<engine::MeshRenderer>());
  d.finger = Sprite(scene, "Finger", root);
  d.cancel = Sprite(scene, "Cancel", root);
  d.boost = Sprite(scene, "Boost", root);
  auto* glowObject = Sprite(scene, "Glow", root);
  glowObject->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(
      std::make_shared<engine::Material>(engine::ShaderKind::Gradient, "Glow"));
  d.glow = glowObject->AddComponent<BoostAnimator>();
  d.glow->controller = pointer;
  d.glow->start = engine::Color(1, 1, 0, 1);
  d.glow->end = engine::Color(1, 0.5f, 0, 0);
  auto* mesh = Sprite(scene, "PowerMesh", root);
  d.colors = mesh->AddComponent<ColorChangerControl>();
  d.colors->start = engine::Color(0, 0, 1, 1);
  d.colors->end = engine::Color(1, 1, 0, 1);
  d.colors->animationSpeed = {0.5f, 1};
  // The stretched sprite lies flat on the board, its length along z.
  auto* stretchObject = scene.CreateObject("Stretch", parent);
  stretchObject->transform().SetRotation(engine::math::Euler(90, 0, 0));
  auto* stretchRenderer = stretchObject->AddComponent<engine::MeshRenderer>();
  // The height of 2 is the unscaled length that the stretch divides by, so a gap of 3 units needs
  // a scale of 1.5.
  stretchRenderer->mesh = engine::Mesh::Quad(0.5f, 2);
  d.stretch = stretchObject->AddComponent<SpriteStrectch>();
  d.stretch->inputController = pointer;

  d.arrow = arrowObject->AddComponent<ArrowControllerAnimation>();
  d.arrow->arrows = d.pieces;
  d.arrow->finger = d.finger;
  d.arrow->cancel = d.cancel;
  d.arrow->boost = d.boost;
  pointer->controllerAnimations = {d.arrow};
  return displays;
}

}  // namespace pointer_test
