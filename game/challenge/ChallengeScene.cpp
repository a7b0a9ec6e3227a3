#include "game/challenge/ChallengeScene.h"

#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "game/board/Catalogue.h"
#include "game/board/Environment.h"
#include "game/challenge/ChallengeCamera.h"
#include "game/challenge/ChallengeController.h"
#include "game/challenge/ChallengeScores.h"
#include "game/controller/CPUController.h"
#include "game/controller/PointerInputController.h"
#include "game/events/EventQueue.h"
#include "game/events/Invoker.h"
#include "game/scene/BoardScene.h"

namespace com::quennerbolt::morvantis::scene {

namespace {

std::shared_ptr<const Catalogue> CurrentCatalogue() {
  if (auto c = Catalogue::Current()) return c;
  return Catalogue::LoadAndApply();
}

controller::IInputController* BuildInput(engine::Scene& scene, const Catalogue& catalogue,
                                         const ChallengeSceneOptions& options, ChallengeScene& s) {
  if (options.playerInput) return options.playerInput(scene);
  if (options.cpuLevel > 0) {
    scene.Build([&] {
      auto* o = scene.CreateObject("ChallengeComputer");
      s.cpu = o->AddComponent<CPUController>();
      s.cpu->minForce = catalogue.physics.cpu.minForce;
      s.cpu->maxForce = catalogue.physics.cpu.maxForce;
      s.cpu->stupidForceLow = catalogue.physics.cpu.stupidForceLow;
      s.cpu->stupidForceHigh = catalogue.physics.cpu.stupidForceHigh;
      s.cpu->level = options.cpuLevel;
      return o;
    });
    return s.cpu;
  }
  scene.Build([&] {
    auto* o = scene.CreateObject("PointerInput");
    s.pointer = o->AddComponent<controller::PointerInputController>();
    const auto& p = catalogue.physics.pointer;
    s.pointer->force = p.force;
    s.pointer->distanceLimit = p.distanceLimit;
    s.pointer->boostTime = p.boostTime;
    s.pointer->boostDisplacement = p.boostDisplacement;
    s.pointer->boostPower = p.boostPower;
    return o;
  });
  return s.pointer;
}

}  // namespace

ChallengeScene::ChallengeScene(engine::Engine& engine_, const ChallengeSceneOptions& options)
    : engine(engine_) {
  engine::Scene& scene = engine.scene();
  auto catalogue = CurrentCatalogue();
  physics_ = CreatePhysicsWorld(*catalogue);
  engine.AddSubsystem(physics_.get());

  bus = scene.CreateObject("EventQueue")->AddComponent<EventQueue>();
  invoker = scene.CreateObject("Invoker")->AddComponent<Invoker>();

  BuildSoundObjects(scene);
  environment = BuildEnvironment(scene, catalogue);
  environment->Refresh(false, nullptr);

  scene.Build([&] {
    auto* o = scene.CreateObject("ChallengeScores");
    scores = o->AddComponent<ChallengeScores>();
    scores->path = options.scoresPath;
    return o;
  });
  scene.Build([&] {
    auto* o = scene.CreateObject("ChallengeCamera");
    camera = o->AddComponent<ChallengeCameraController>();
    camera->templates = CameraTemplate::LoadAuthored();
    return o;
  });
  playerInput = BuildInput(scene, *catalogue, options, *this);
  scene.Build([&] {
    auto* o = scene.CreateObject("Smoke");
    smoke = o->AddComponent<SmokeExplosion>();
    return o;
  });

  scene.Build([&] {
    auto* o = scene.CreateObject("ChallengeController");
    challenge = o->AddComponent<ChallengeController>();
    challenge->player = playerInput;
    challenge->smokeAnimation = smoke;
    challenge->coinHeight = catalogue->layout.centreSpot.y + 0.3f;
    challenge->coinTemplate = [catalogue](engine::Scene& s, engine::Transform* parent) {
      engine::GameObject* coin = BuildCoin(s, catalogue);
      if (parent) coin->transform().SetParent(parent, true);
      return coin;
    };
    return o;
  });
  camera->controller = challenge;
  if (cpu) cpu->matchController = challenge;
}

void ChallengeScene::Choose(const ChallengeDescription& challengeDescription) {
  challenge->challengeTemplate = challengeDescription;
}

ChallengeScene::~ChallengeScene() {
  engine.scene().Clear();
  engine.RemoveSubsystem(physics_.get());
  physics_.reset();
}

}  // namespace com::quennerbolt::morvantis::scene
