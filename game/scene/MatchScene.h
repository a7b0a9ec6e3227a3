#pragma once
// The match part of the game scene built headless: the bus and the Invoker first, then the board
// and the coin, the input controllers, the turn panel, the match camera, the sounds and last the
// match controller, with every reference wired. The window adds rendering and screens on top; the
// headless simulator, the benchmarks and the tests run it as it is.
#include <functional>
#include <memory>

#include "engine/loop/Engine.h"
#include "game/scene/PlayScene.h"

namespace engine {
class Scene;
}  // namespace engine

namespace com::quennerbolt::morvantis {
class CPUController;
class Environment;
class MatchCameraController;
class MatchController;
class MatchReplay;
class LeaderboardManager;
namespace session {
class SessionManager;
}
class SoundSource;
class TurnPanel;
class CoinController;
namespace controller {
class IInputController;
class PointerInputController;
}  // namespace controller
}  // namespace com::quennerbolt::morvantis

namespace com::quennerbolt::morvantis::scene {

struct MatchSceneOptions {
  // Demonstration play: player 0 is a second computer opponent (title screen, --autoplay, the
  // simulator) instead of the pointer input.
  bool demo = false;
  // Level of player 0's computer in demonstration play.
  float demoLevel = 1;
  // Builds the input controller of the people in place of the pointer input (tests).
  std::function<controller::IInputController*(engine::Scene&)> playerInput;
  // Runs the game service: the session manager with the leaderboard manager on its object, and
  // the service's overlay (its answers, screens and toasts).
  bool gameService = false;
};

class MatchScene : public PlayScene {
 public:
  // Builds the scene into the engine's running scene and adds the physics world to the engine.
  MatchScene(engine::Engine& engine, const MatchSceneOptions& options = {});
  // Clears the scene, then takes the physics world out of the engine.
  ~MatchScene();
  MatchScene(const MatchScene&) = delete;
  MatchScene& operator=(const MatchScene&) = delete;

  Environment* environment = nullptr;
  CoinController* coin = nullptr;
  controller::PointerInputController* pointer = nullptr;
  // The input of the people (the pointer input, or the test input).
  controller::IInputController* playerInput = nullptr;
  CPUController* cpu = nullptr;
  // Player 0's computer in demonstration play.
  CPUController* demoCpu = nullptr;
  TurnPanel* turnPanel = nullptr;
  MatchCameraController* camera = nullptr;
  SoundSource* whistle = nullptr;
  SoundSource* commemoration = nullptr;
  SoundSource* heartBeat = nullptr;
  MatchController* match = nullptr;
  // The replay of the last finished turn (the in-game replay button calls ReplayButton()).
  MatchReplay* replay = nullptr;
  // With the game service only.
  session::SessionManager* session = nullptr;
  LeaderboardManager* leaderboards = nullptr;
};

}  // namespace com::quennerbolt::morvantis::scene
