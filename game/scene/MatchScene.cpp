/*
 * Assembles a playable match in one constructor, on top of the catalogue, physics world, bus and
 * Invoker that the base constructor has already made. The options decide who plays as player 0 and
 * whether the game service exists. The parts the match controller refers to are built before it
 * and handed to it; those that need the controller in return are linked at the end. The public
 * pointers are plain views of objects that live in the scene.
 */
#include "game/scene/MatchScene.h"

#include <stdexcept>

#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "game/board/Catalogue.h"
#include "game/board/CoinConstructor.h"
#include "game/board/CoinController.h"
#include "game/board/Environment.h"
#include "game/board/Sound.h"
#include "game/controller/CPUController.h"
#include "game/controller/PointerInputController.h"
#include "game/events/EventQueue.h"
#include "game/events/Invoker.h"
#include "engine/services/ServiceOverlay.h"
#include "game/achievements/LeaderboardManager.h"
#include "game/session/SessionManager.h"
#include "game/match/CameraTemplate.h"
#include "game/match/MatchCameraController.h"
#include "game/match/TeamColours.h"
#include "game/match/MatchController.h"
#include "game/match/TurnPanel.h"
#include "game/replay/MatchReplay.h"
#include "game/replay/ReplayPlayer.h"
#include "game/replay/ReplayRecorder.h"
#include "game/scene/BoardScene.h"

namespace com::quennerbolt::morvantis::scene {

namespace {

// The computer opponent; its aim pulls as far as the pointer input may.
CPUController* MatchComputer(engine::Scene& scene, const Catalogue& catalogue, const char* name,
                             float level) {
  CPUController* cpu = BuildComputer(scene, catalogue, name, level);
  // The same catalogue value that BuildPointerInput gives the pointer as its distanceLimit, so a
  // change there moves both limits together.
  cpu->aimPull = catalogue.physics.pointer.distanceLimit;
  return cpu;
}

SoundSource* BuildSource(engine::Scene& scene, engine::Transform* parent, const char* name,
                         bool loop = false) {
  auto* o = scene.CreateObject(name, parent);
  auto* s = o->AddComponent<SoundSource>();
  s->loop = loop;
  return s;
}

// The replay: the coin's pose is recorded; the board's colliders go off while it plays.
MatchReplay* BuildReplay(engine::Scene& scene, engine::GameObject* coin, Environment* environment,
                         MatchController* match) {
  MatchReplay* replay = nullptr;
  scene.Build([&] {
    auto* o = scene.CreateObject("Replay");
    auto* recorder = o->AddComponent<ReplayRecorder>();
    // The recorder and the player must be given the same object, otherwise the poses recorded for
    // the coin would not be played back on it.
    recorder->objectsToMonitor = {coin};
    auto* player = o->AddComponent<ReplayPlayer>();
    player->colliderEnvironment = {&environment->gameObject()};
    player->namedObjects = {coin};
    replay = o->AddComponent<MatchReplay>();
    replay->controller = match;
    replay->recorder = recorder;
    replay->player = player;
    return o;
  });
  return replay;
}

}  // namespace

MatchScene::MatchScene(engine::Engine& engine_, const MatchSceneOptions& options)
    : PlayScene(engine_) {
  engine::Scene& scene = engine.scene();
  // After the bus and the Invoker, the game service: the overlay delivers the client's answers
  // every frame.
  if (options.gameService) {
    // Without this option session and leaderboards stay null, so users of the scene have to test
    // them.
    scene.CreateObject("GameService")->AddComponent<engine::services::ServiceOverlay>();
    auto* o = scene.CreateObject("SessionManager");
    leaderboards = o->AddComponent<LeaderboardManager>();
    session = o->AddComponent<session::SessionManager>();
  }

  BoardScene board = BuildBoardScene(scene, catalogue);
  environment = board.environment;
  coin = board.coin->GetComponent<CoinController>();

  // The people's input.
  if (options.playerInput) {
    // A supplied input wins over everything else: with both playerInput and demo set, no pointer
    // input and no second computer are built, and pointer and demoCpu stay null.
    playerInput = options.playerInput(scene);
  } else if (!options.demo) {
    pointer = BuildPointerInput(scene, *catalogue);
    playerInput = pointer;
  }

  cpu = MatchComputer(scene, *catalogue, "CPUController", 1);
  // In plain demonstration play the branch above built nothing, so playerInput is filled here; cpu
  // remains the opponent and demoCpu takes the people's place.
  if (options.demo && !options.playerInput) {
    demoCpu = MatchComputer(scene, *catalogue, "DemoController", options.demoLevel);
    playerInput = demoCpu;
  }

  turnPanel =
      scene.Build([&] { return scene.CreateObject("TurnPanel"); })->AddComponent<TurnPanel>();

  scene.Build([&] {
    auto* o = scene.CreateObject("MatchCamera");
    camera = o->AddComponent<MatchCameraController>();
    camera->templates = CameraTemplate::LoadAuthored();
    return o;
  });

  scene.CreateObject("TeamColours")->AddComponent<TeamColours>();

  auto* sounds = scene.CreateObject("MatchSounds");
  whistle = BuildSource(scene, &sounds->transform(), "Whistle");
  commemoration = BuildSource(scene, &sounds->transform(), "Commemoration");
  heartBeat = BuildSource(scene, &sounds->transform(), "HeartBeat", true);
  // Only the heartbeat gets its clip here; the clip names for the whistle and the commemoration
  // are handed to the match controller below.
  heartBeat->clip = "heartbeat";

  scene.Build([&] {
    auto* o = scene.CreateObject("MatchController");
    match = o->AddComponent<MatchController>();
    match->playerColors = catalogue->colors;
    match->turnPanel = turnPanel;
    match->whistle = whistle;
    match->commemoration = commemoration;
    match->goalCommemoration = {"goal-celebration-1", "goal-celebration-2", "goal-celebration-3"};
    match->singleWhistle = "whistle-short";
    match->endGameWhistle = "whistle-final";
    match->heartBeat = heartBeat;
    match->cpuController = cpu;
    match->matchCamera = camera;
    // Set only when playerInput is not the pointer input, so in an ordinary match demoController
    // keeps its default.
    if (options.playerInput || options.demo) match->demoController = playerInput;
    return o;
  });
  replay = BuildReplay(scene, board.coin, environment, match);
  // These parts and the match controller refer to each other. They had to exist first to be handed
  // to it, so their way back to it can only be filled in now.
  turnPanel->matchController = match;
  camera->matchController = match;
  cpu->matchController = match;
  // Null unless demonstration play built it.
  if (demoCpu) demoCpu->matchController = match;
}

// Nothing is released here, since the scene owns the objects; the base destructor that runs next
// clears them.
MatchScene::~MatchScene() = default;

}  // namespace com::quennerbolt::morvantis::scene
