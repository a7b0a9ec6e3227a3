/*
 * Sets up and tears down what every play scene shares, and builds the two kinds of input
 * controller from catalogue values. Construction runs from catalogue to physics world to bus and
 * Invoker, and destruction empties the scene before the physics world goes.
 */
#include "game/scene/PlayScene.h"

#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "game/board/Catalogue.h"
#include "game/controller/CPUController.h"
#include "game/controller/PointerInputController.h"
#include "game/events/EventQueue.h"
#include "game/events/Invoker.h"
#include "game/scene/BoardScene.h"

namespace com::quennerbolt::morvantis::scene {

namespace {
std::shared_ptr<const Catalogue> CurrentCatalogue() {
  // A catalogue already in force is reused, so a second scene does not load it again.
  if (auto c = Catalogue::Current()) return c;
  return Catalogue::LoadAndApply();
}
}  // namespace

PlayScene::PlayScene(engine::Engine& engine_) : engine(engine_), catalogue(CurrentCatalogue()) {
  engine::Scene& scene = engine.scene();
  physics_ = CreatePhysicsWorld(*catalogue);
  // The engine gets a plain pointer while physics_ keeps ownership, which is why the destructor
  // must remove the subsystem before the reset.
  engine.AddSubsystem(physics_.get());
  bus = scene.CreateObject("EventQueue")->AddComponent<EventQueue>();
  invoker = scene.CreateObject("Invoker")->AddComponent<Invoker>();
}

PlayScene::~PlayScene() {
  // Clearing comes first so that the scene's components go while the physics world still exists.
  engine.scene().Clear();
  engine.RemoveSubsystem(physics_.get());
  physics_.reset();
}

controller::PointerInputController* BuildPointerInput(engine::Scene& scene,
                                                      const Catalogue& catalogue) {
  controller::PointerInputController* pointer = nullptr;
  scene.Build([&] {
    auto* o = scene.CreateObject("PointerInput");
    pointer = o->AddComponent<controller::PointerInputController>();
    const auto& p = catalogue.physics.pointer;
    pointer->force = p.force;
    pointer->distanceLimit = p.distanceLimit;
    pointer->boostTime = p.boostTime;
    pointer->boostDisplacement = p.boostDisplacement;
    pointer->boostPower = p.boostPower;
    return o;
  });
  // Filled through the by-reference capture while Build ran the callback.
  return pointer;
}

CPUController* BuildComputer(engine::Scene& scene, const Catalogue& catalogue, const char* name,
                             float level) {
  CPUController* cpu = nullptr;
  scene.Build([&] {
    auto* o = scene.CreateObject(name);
    cpu = o->AddComponent<CPUController>();
    cpu->minForce = catalogue.physics.cpu.minForce;
    cpu->maxForce = catalogue.physics.cpu.maxForce;
    cpu->stupidForceLow = catalogue.physics.cpu.stupidForceLow;
    cpu->stupidForceHigh = catalogue.physics.cpu.stupidForceHigh;
    // Stored as given, with no range check here.
    cpu->level = level;
    return o;
  });
  return cpu;
}

}  // namespace com::quennerbolt::morvantis::scene
