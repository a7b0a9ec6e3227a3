#pragma once
// The challenge mode's scene built headless: the bus and the Invoker first, the board without a
// coin of its own, the stored best scores, the challenge camera, the player's input and the
// challenge controller with its coin template. The window adds the look and the screens on top;
// the simulator and the tests run it as it is.
#include <functional>
#include <memory>

#include "engine/loop/Engine.h"
#include "game/scene/PlayScene.h"
#include "game/challenge/ChallengeDescription.h"

namespace engine {
class Scene;
}  // namespace engine

class ChallengeCameraController;

namespace com::quennerbolt::morvantis {
class CPUController;
class ChallengeController;
class ChallengeScores;
class Environment;
class SmokeExplosion;
namespace controller {
class IInputController;
class PointerInputController;
}  // namespace controller
}  // namespace com::quennerbolt::morvantis

namespace com::quennerbolt::morvantis::scene {

struct ChallengeSceneOptions {
  // The computer opponent's aim plays in place of the pointer input, at this level (0: off).
  float cpuLevel = 0;
  // Builds the player's input in place of the pointer input (tests).
  std::function<controller::IInputController*(engine::Scene&)> playerInput;
  // The best scores' file; empty: the data folder's.
  std::string scoresPath;
};

class ChallengeScene : public PlayScene {
 public:
  ChallengeScene(engine::Engine& engine, const ChallengeSceneOptions& options = {});
  ~ChallengeScene();
  ChallengeScene(const ChallengeScene&) = delete;
  ChallengeScene& operator=(const ChallengeScene&) = delete;

  // Makes `challenge` the one the next StartChallenge() plays.
  void Choose(const ChallengeDescription& challenge);

  Environment* environment = nullptr;
  ChallengeScores* scores = nullptr;
  ::ChallengeCameraController* camera = nullptr;
  controller::PointerInputController* pointer = nullptr;
  CPUController* cpu = nullptr;
  controller::IInputController* playerInput = nullptr;
  SmokeExplosion* smoke = nullptr;
  ChallengeController* challenge = nullptr;
};

}  // namespace com::quennerbolt::morvantis::scene
