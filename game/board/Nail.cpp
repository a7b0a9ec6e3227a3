/*
 * Builds nails and formations as object trees and later swaps the nails for another model.
 * BuildFormation places nails of a placeholder model and marks keepers and teams;
 * NailFormation::SetPin then rebuilds the nails from the chosen model in the same places and
 * carries those marks over. Both go through BuildNail. NailController holds pointers to the
 * keepers it finds in the tree, so a swap of nails calls for another SetKeepers.
 */
#include "game/board/Nail.h"

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "game/board/Environment.h"

namespace com::quennerbolt::morvantis {

// The lookup waits for first use because BuildNail adds Nail before the Shaft and Head that carry
// the renderers. Both fields point to the same renderer, the first one found, and a search that
// finds none is not repeated.
void Nail::Initialize() {
  if (initialized) return;
  initialized = true;
  meshFilter = meshRenderer = GetComponentInChildren<SurfaceRenderer>(true);
}
const MeshShape& Nail::Mesh() {
  Initialize();
  static const MeshShape none;
  return meshFilter ? meshFilter->mesh : none;
}
void Nail::SetMesh(const MeshShape& m) {
  Initialize();
  if (meshFilter) meshFilter->mesh = m;
}
MaterialPtr Nail::Material() {
  Initialize();
  return meshRenderer ? meshRenderer->material : nullptr;
}
void Nail::SetMaterial(MaterialPtr m) {
  Initialize();
  if (meshRenderer) meshRenderer->SetMaterial(std::move(m), false);
}
void Nail::RandomRotation() {
  float angle = engine::Random::Range(0.0f, 360.0f);
  // Folds an upper end that the draw may return into 0, so that the angle stays below 360.
  if (angle >= 360.0f) angle = 0;
  transform().SetRotation(engine::math::AngleAxis(angle, engine::math::Up) *
                          transform().rotation());
}

void NailFormation::SetPin(const NailModelPtr& pin) {
  pinModel = pin;
  // A null pin is still stored, but the nails standing now are kept.
  if (!pin) return;
  // The old nails are listed before a copy is built, since the copies go under the same parents.
  // They are destroyed after the loop because each copy reads its place, keeper and team from its
  // old nail.
  std::vector<Nail*> old = gameObject().GetComponentsInChildren<Nail>(true);
  engine::Scene& scene = gameObject().scene();
  for (Nail* n : old) {
    engine::Transform* parent = n->transform().parent();
    engine::GameObject* copy = scene.Build([&] { return BuildNail(scene, pin, parent); });
    copy->transform().SetLocalPosition(n->transform().localPosition());
    copy->transform().SetLocalRotation(n->transform().localRotation());
    if (auto* keeper = n->GetComponent<GoalKeeper>())
      copy->AddComponent<GoalKeeper>()->side = keeper->side;
    // BuildFormation sets the team but adds no disc; the disc comes here, for models with a
    // collider.
    if (auto* team = n->GetComponent<NailTeam>()) {
      auto* t = copy->AddComponent<NailTeam>();
      t->team = team->team;
      if (pin->collider) AddTeamMark(scene, *copy, *pin, *t);
    }
  }
  for (Nail* n : old) scene.Destroy(&n->gameObject());
}

void NailController::SetKeepers() {
  std::vector<GoalKeeper*> keepers;
  for (GoalKeeper* k : gameObject().GetComponentsInChildren<GoalKeeper>(true)) keepers.push_back(k);
  // Starts with one null slot per keeper found: a lone keeper of side 1 gives size 1, then grows
  // it to 2 with slot 0 still null. Of two keepers with the same side, the later one found wins.
  GoalKeepers.assign(keepers.size(), nullptr);
  for (GoalKeeper* k : keepers) {
    if (k->side < 0) continue;
    // A side beyond the keepers found (an authoring fault) still gets its place.
    if (static_cast<size_t>(k->side) >= GoalKeepers.size())
      GoalKeepers.resize(static_cast<size_t>(k->side) + 1, nullptr);
    GoalKeepers[static_cast<size_t>(k->side)] = &k->transform();
  }
}

engine::GameObject* BuildNail(engine::Scene& scene, const NailModelPtr& model,
                              engine::Transform* parent) {
  engine::GameObject* nail = scene.CreateObject("Nail", parent);
  nail->layer = engine::LayerMask::NameToLayer("Nail");
  if (nail->layer < 0) nail->layer = 0;
  nail->SetTag(model->tag);
  auto* n = nail->AddComponent<Nail>();
  n->model = model;
  n->demostration = model->demostration;
  // The nail's origin is its foot on the board.
  engine::GameObject* shaftObject = scene.CreateObject("Shaft", &nail->transform());
  shaftObject->layer = nail->layer;
  shaftObject->SetTag(model->tag);
  shaftObject->transform().SetLocalPosition({0, model->height * 0.5f, 0});
  auto* shaft = shaftObject->AddComponent<SurfaceRenderer>();
  shaft->role = SurfaceRole::NailShaft;
  shaft->mesh = {
      "cylinder", {model->shaftRadius * 2, model->height, model->shaftRadius * 2}, model->segments};
  shaft->material = model->shaftMaterial;
  engine::GameObject* head = scene.CreateObject("Head", &nail->transform());
  head->layer = nail->layer;
  head->SetTag(model->tag);
  // The head ends flush with the top of the shaft: height 1 and headHeight 0.1 put its centre at
  // 0.95, spanning 0.9 to 1.
  head->transform().SetLocalPosition({0, model->height - model->headHeight * 0.5f, 0});
  auto* hr = head->AddComponent<SurfaceRenderer>();
  hr->role = SurfaceRole::NailHead;
  hr->mesh = {"cylinder",
              {model->headRadius * 2, model->headHeight, model->headRadius * 2},
              model->segments};
  hr->material = model->headMaterial;
  if (model->collider) {
    // The shaft is driven into the board: a coin pressed against it can never slip underneath.
    const float driven = 0.2f;
    // With height 1 the collider is 1.2 long and centred at 0.4, so it runs from 0.2 below the
    // foot to the nail's top. It has the shaft's radius; the head adds none of its own.
    auto* c =
        nail->AddComponent<engine::CylinderCollider>(model->shaftRadius, model->height + driven, 1);
    c->SetCenter({0, (model->height - driven) * 0.5f, 0});
    if (auto cat = Catalogue::Current()) c->SetMaterial(cat->physics.nail);
  }
  return nail;
}

void AddTeamMark(engine::Scene& scene, engine::GameObject& nail, const NailModel& model,
                 NailTeam& team) {
  // One grey material shared by the new discs. Colouring a team has to replace the mark's material
  // slot, as editing this one would recolour each disc still wearing it.
  static const MaterialPtr unmarked = std::make_shared<SurfaceMaterial>(
      SurfaceMaterial{"Team mark", engine::Color(0.5f, 0.5f, 0.5f, 1), 0.45f, 0.0f, "plain"});
  const float radius = model.headRadius + 0.07f, thickness = 0.012f;
  engine::GameObject* disc = scene.CreateObject("TeamMark", &nail.transform());
  disc->transform().SetLocalPosition({0, thickness * 0.5f, 0});
  auto* r = disc->AddComponent<SurfaceRenderer>();
  r->role = SurfaceRole::Part;
  r->mesh = {"cylinder", {radius * 2, thickness, radius * 2}, model.segments};
  r->material = unmarked;
  team.mark = r;
}

engine::GameObject* BuildFormation(engine::Scene& scene, const FormationPtr& f,
                                   const NailModelPtr& placeholder, engine::Transform* parent) {
  engine::GameObject* root = scene.CreateObject("Formation " + f->id, parent);
  auto* nf = root->AddComponent<NailFormation>();
  nf->id = f->id;
  nf->formationName = f->formationName;
  nf->formationType = f->formationType;
  nf->penaltyPositions = f;
  nf->pinModel = placeholder;
  for (const auto& spot : f->nails) {
    engine::GameObject* n = BuildNail(scene, placeholder, &root->transform());
    n->transform().SetLocalPosition(spot.position);
    n->transform().SetLocalEulerAngles({0, spot.rotationY, 0});
    if (spot.keeperSide >= 0) n->AddComponent<GoalKeeper>()->side = spot.keeperSide;
    n->AddComponent<NailTeam>()->team = spot.team;
  }
  // Added after the nails, so that the keepers are in place when its Awake collects them.
  root->AddComponent<NailController>();
  return root;
}

engine::GameObject* BuildKickSpots(engine::Scene& scene, const FormationPtr& f,
                                   engine::Transform* parent) {
  engine::GameObject* root = scene.CreateObject("PenaltyPositions", parent);
  auto* pp = root->AddComponent<PenaltyPositions>();
  for (size_t i = 0; i < f->penaltyPositions.size(); ++i) {
    engine::GameObject* s = scene.CreateObject("Spot" + std::to_string(i), &root->transform());
    s->transform().SetLocalPosition(f->penaltyPositions[i]);
    pp->positions.push_back(&s->transform());
  }
  return root;
}

}  // namespace com::quennerbolt::morvantis
