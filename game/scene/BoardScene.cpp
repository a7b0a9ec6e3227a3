/*
 * Turns the catalogue's data into engine objects: layer and tag names, prefab builders, the
 * physics world, and the board and coin themselves. LoadAndApply makes a catalogue current and
 * then applies it. The builders for nails and formations hold the models they were registered
 * with, while those for "Environment" and "Coin" ask for the current catalogue each time they run.
 * BuildBoardScene makes the sound objects, the board and the coin directly and refreshes the board
 * last.
 */
#include "game/scene/BoardScene.h"

#include "engine/physics/Layers.h"
#include "game/board/CoinAudioManager.h"
#include "game/board/CoinConstructor.h"
#include "game/board/CoinController.h"
#include "game/board/Environment.h"
#include "game/board/Sound.h"
#include "game/board/SurfaceRenderer.h"

namespace com::quennerbolt::morvantis {

using engine::GameObject;
using engine::Scene;
using engine::Transform;
using engine::Vector3;

// ---- the catalogue made current ----
void Catalogue::Apply() const {
  // Names have to be defined before a board or coin is built, because parts look up their layer by
  // name and an unknown one falls back to layer 0.
  for (auto& [name, index] : physics.layers) engine::LayerMask::Define(index, name);
  for (auto& t : physics.tags) engine::Tags::Define(t);
  // The model pointer is captured by value, since the builder runs long after the loop over the
  // items has ended.
  auto registerModel = [](const NailModelPtr& m) {
    engine::Prefab::Register(m->Prefab(),
                             [m](Scene& s, Transform* parent) { return BuildNail(s, m, parent); });
  };
  for (auto& item : nailItems) {
    registerModel(item->preset);
    registerModel(item->demostration);
  }
  // Formations are copied with the lightest model in place: SetPin puts the chosen one in.
  NailModelPtr placeholder = nailItems.empty() ? nullptr : nailItems.front()->demostration;
  // Each formation gets two prefabs, its own and one for its kick spots: an id of "diamond"
  // registers "KickSpots/diamond" as the second.
  for (auto& item : formationItems) {
    FormationPtr f = item->formation;
    engine::Prefab::Register(f->Prefab(), [f, placeholder](Scene& s, Transform* parent) {
      return BuildFormation(s, f, placeholder, parent);
    });
    engine::Prefab::Register("KickSpots/" + f->id, [f](Scene& s, Transform* parent) {
      return BuildKickSpots(s, f, parent);
    });
  }
  ui::ColorTemplateList::SetPlayerColors(colors);
  // The board and the coin of the current catalogue.
  engine::Prefab::Register("Environment", [](Scene& s, Transform* parent) -> GameObject* {
    // The catalogue is looked up when the prefab is built, not when it is registered, so a board
    // made after a catalogue change follows the new one.
    Environment* env = BuildEnvironment(s, Catalogue::Current());
    if (parent) env->transform().SetParent(parent, false);
    return &env->gameObject();
  });
  engine::Prefab::Register("Coin", [](Scene& s, Transform* parent) -> GameObject* {
    GameObject* coin = BuildCoin(s, Catalogue::Current());
    if (parent) coin->transform().SetParent(parent, false);
    return coin;
  });
}

std::shared_ptr<const Catalogue> Catalogue::LoadAndApply(const std::string& folder) {
  auto c = Load(folder);
  SetCurrent(c);
  c->Apply();
  return c;
}

// Only world-wide settings are taken here. The linear and angular sleep thresholds belong to the
// body and are set in BuildCoin.
std::unique_ptr<engine::PhysicsWorld> CreatePhysicsWorld(const Catalogue& c) {
  engine::PhysicsSettings s;
  s.gravity = c.physics.gravity;
  s.substeps = c.physics.substeps;
  s.deactivationTime = c.physics.deactivationTime;
  return std::make_unique<engine::PhysicsWorld>(s);
}

void BuildSoundObjects(Scene& scene) {
  scene.Build([&] {
    GameObject* g = scene.CreateObject("GenericAudioSource");
    g->AddComponent<SoundSource>();
    return g;
  });
  scene.Build([&] {
    GameObject* g = scene.CreateObject("AudioClips");
    g->AddComponent<AudioClips>();
    return g;
  });
}

namespace {
// Layer index for a name, with 0 for a name that is not defined, so the result can be assigned to
// an object directly.
int Layer(const std::string& name) {
  int l = engine::LayerMask::NameToLayer(name);
  return l < 0 ? 0 : l;
}

// Makes the object for one part of the layout. `p` must be the element inside `cat.layout` itself
// and not a copy, because the playing surface is recognised by comparing addresses.
GameObject* Part(Scene& scene, const BoardPart& p, Transform* parent, const Catalogue& cat) {
  const PhysicsTuning& t = cat.physics;
  GameObject* o = scene.CreateObject(p.name, parent);
  o->layer = Layer(p.layer);
  o->SetTag(p.tag);
  o->transform().SetLocalPosition(p.center);
  o->transform().SetLocalEulerAngles(p.rotation);
  engine::Collider* c = nullptr;
  // For a cylinder, `size.x` is the diameter and `size.y` the length: a size of (0.4, 2, 0.4)
  // gives a radius of 0.2 and a length of 2 along local y. `size.z` does not reach the collider.
  if (p.shape == "cylinder")
    c = o->AddComponent<engine::CylinderCollider>(p.size.x * 0.5f, p.size.y, 1);
  else
    c = o->AddComponent<engine::BoxCollider>(p.size);
  // Goals and out-of-bounds volumes only detect, so they become triggers and leave here without a
  // renderer or a physics material.
  if (p.role == PartRole::Goal || p.role == PartRole::Outside) {
    c->SetTrigger(true);
    return o;
  }
  auto* r = o->AddComponent<SurfaceRenderer>();
  r->mesh = {p.shape, p.size, 24};
  r->role = SurfaceRoleOf(p, &p == PlayingSurface(cat.layout));
  // The order of the cases matters. Field and net are settled by role first; of what remains, a
  // part with the goal flag counts as a post and the rest as wall. A Wall part with the flag set
  // therefore gets the post material, though it still receives a Wall component below.
  if (p.role == PartRole::Field)
    c->SetMaterial(t.field);
  else if (p.role == PartRole::Net)
    c->SetMaterial(t.net);
  else if (p.goal)
    c->SetMaterial(t.post);
  else
    c->SetMaterial(t.wall);
  if (p.role == PartRole::Wall) {
    auto* w = o->AddComponent<Wall>();
    w->goal = p.goal;
    w->side = p.side;
  }
  return o;
}
}  // namespace

Environment* BuildEnvironment(Scene& scene, std::shared_ptr<const Catalogue> cat) {
  Environment* env = nullptr;
  scene.Build([&] {
    GameObject* root = scene.CreateObject("Environment");
    env = root->AddComponent<Environment>();
    // The catalogue has to outlive the board: `pins`, `formations` and the field's `templateList`
    // are addresses of members inside it.
    env->catalogue = cat;
    env->pins = &cat->pins;
    env->formations = &cat->formations;
    GameObject* fieldObject = scene.CreateObject("Field", &root->transform());
    auto* field = fieldObject->AddComponent<Field>();
    field->templateList = &cat->boards;
    fieldObject->AddComponent<FieldConstructor>();
    bool sound = false;
    for (const BoardPart& p : cat->layout.parts) {
      // Out-of-bounds volumes hang directly under the root; every other part goes under Field.
      if (p.role == PartRole::Outside) {
        GameObject* o = Part(scene, p, &root->transform(), *cat);
        o->AddComponent<Outside>();
        continue;
      }
      GameObject* o = Part(scene, p, &fieldObject->transform(), *cat);
      if (p.role == PartRole::Goal) o->AddComponent<GoalTriggerController>()->side = p.side;
      // The flag limits the sound source to the first Field part, even if the layout has several.
      if (p.role == PartRole::Field && !sound) {
        // The board's table sound lives on the playing surface.
        o->AddComponent<SoundSource>();
        sound = true;
      }
    }
    // The two corners are kept as the positions of empty child objects. Limits is added after both
    // exist.
    GameObject* limits = scene.CreateObject("Limits", &root->transform());
    scene.CreateObject("TopLeft", &limits->transform())
        ->transform()
        .SetLocalPosition(cat->layout.topLeft);
    scene.CreateObject("BottomRight", &limits->transform())
        ->transform()
        .SetLocalPosition(cat->layout.bottomRight);
    limits->AddComponent<Limits>();
    return root;
  });
  return env;
}

GameObject* BuildCoin(Scene& scene, std::shared_ptr<const Catalogue> cat) {
  return scene.Build([&] {
    GameObject* coin = scene.CreateObject("Coin");
    coin->layer = Layer("Player");
    coin->transform().SetPosition(cat->layout.centreSpot);
    // A quarter turn about x brings the coin's local z, its thickness, onto the world's y axis, so
    // it starts lying flat.
    coin->transform().SetEulerAngles({90, 0, 0});
    const PhysicsTuning& t = cat->physics;
    auto* rb = coin->AddComponent<engine::Rigidbody>();
    rb->SetMass(cat->coins->referenceWeight);
    rb->SetDrag(t.coin.drag);
    rb->SetAngularDrag(t.coin.angularDrag);
    rb->SetSleepThresholds(t.linearSleep, t.angularSleep);
    // Catalogue sizes are in millimetres and are divided by this to get scene units. A 25 mm coin
    // at 100 mm per unit has a collider radius of 0.125, while the mesh below takes the full
    // diameter, 0.25. Both must use the same factor, or the look and the collisions drift apart.
    float mm = cat->layout.millimetresPerUnit;
    // At scale 1 the coin has the catalogue's default size; its local z is its thickness.
    auto* c = coin->AddComponent<engine::CylinderCollider>(cat->coins->defaultDiameter / mm * 0.5f,
                                                           cat->coins->defaultHeight / mm, 2);
    c->SetMaterial(t.coin.material);
    auto* r = coin->AddComponent<SurfaceRenderer>();
    r->role = SurfaceRole::Coin;
    r->mesh = {"coin",
               {cat->coins->defaultDiameter / mm, cat->coins->defaultHeight / mm,
                cat->coins->defaultDiameter / mm},
               48};
    coin->AddComponent<SoundSource>();
    auto* controller = coin->AddComponent<CoinController>();
    controller->revolveForce = t.coin.revolveForce;
    controller->restPos = cat->layout.restPosition;
    auto* constructor = coin->AddComponent<CoinConstructor>();
    constructor->coinList = cat->coins;
    coin->AddComponent<CoinAudioManager>();
    return coin;
  });
}

BoardScene BuildBoardScene(Scene& scene, std::shared_ptr<const Catalogue> cat) {
  BoardScene out;
  BuildSoundObjects(scene);
  out.environment = BuildEnvironment(scene, cat);
  out.coin = BuildCoin(scene, cat);
  // Runs last, when the sound objects, the board and the coin are all in the scene.
  out.environment->Refresh(false, nullptr);
  return out;
}

}  // namespace com::quennerbolt::morvantis
