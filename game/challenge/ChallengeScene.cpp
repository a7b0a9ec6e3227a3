/*
 * Assembles the objects of the challenge mode in the engine's scene, each after the ones it takes
 * at its creation. Sounds and the board come first, then the scores and the camera, then the
 * player's input and the smoke, which are both handed to the controller built last. Links from the
 * camera and the computer to that controller are made at the end, once it exists. A run then needs
 * Choose() followed by the controller's own start.
 */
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
#include "game/scene/PlayScene.h"

namespace com::quennerbolt::morvantis::scene {

namespace {

controller::IInputController* BuildInput(engine::Scene& scene, const Catalogue& catalogue,
                                         const ChallengeSceneOptions& options, ChallengeScene& s) {
  if (options.playerInput) return options.playerInput(scene);
  if (options.cpuLevel > 0) {
    s.cpu = BuildComputer(scene, catalogue, "ChallengeComputer", options.cpuLevel);
    return s.cpu;
  }
  s.pointer = BuildPointerInput(scene, catalogue);
  return s.pointer;
}

}  // namespace

ChallengeScene::ChallengeScene(engine::Engine& engine_, const ChallengeSceneOptions& options)
    : PlayScene(engine_) {
  engine::Scene& scene = engine.scene();
  BuildSoundObjects(scene);
  environment = BuildEnvironment(scene, catalogue);
  environment->Refresh(false, nullptr);

  scene.Build([&] {
    auto* o = scene.CreateObject("ChallengeScores");
    scores = o->AddComponent<ChallengeScores>();
    // The path must be in place before Awake() runs, because Awake() reads the table from it and
    // turns to the data folder when it is empty.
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
    // Holds its own copy of the catalogue handle, so it can build coins after this constructor has
    // returned.
    challenge->coinTemplate = [catalogue = catalogue](engine::Scene& s, engine::Transform* parent) {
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

ChallengeScene::~ChallengeScene() = default;

}  // namespace com::quennerbolt::morvantis::scene
