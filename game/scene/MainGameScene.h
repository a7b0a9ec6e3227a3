#pragma once
// The game scene of the window: the match part (bus and Invoker first, board, coin, inputs, the
// computer, the match camera and sounds, the match controller), then the look of the board (real
// renderers, light, table, nets), the camera, the aim display, the match HUD, the sound voices
// and the interim screens (start, pause, end of match), with every reference wired.
#include <future>
#include <memory>

#include "engine/loop/Engine.h"
#include "game/match/MatchHud.h"

namespace engine {
class Camera;
}

namespace com::quennerbolt::morvantis {
class MatchController;
namespace controller {
class ArrowControllerAnimation;
}
namespace ui {
class InterimMenu;
class PauseScreen;
class EndScreen;
}  // namespace ui
}  // namespace com::quennerbolt::morvantis

namespace com::quennerbolt::morvantis::scene {

class MatchScene;

struct MainGameSceneOptions {
  // Attract mode: the computer plays both sides, match after match, without the start screen.
  bool autoplay = false;
  // Level of both computers in attract mode.
  float autoplayLevel = 3;
  // Seconds the end screen stays in attract mode before the next match.
  float autoplayPause = 4;
  // Runs the game service (sign-in, achievements, leaderboards) over the data folder.
  bool gameService = false;
};

class MainGameScene {
 public:
  MainGameScene(engine::Engine& engine, const MainGameSceneOptions& options = {});
  ~MainGameScene();
  MainGameScene(const MainGameScene&) = delete;
  MainGameScene& operator=(const MainGameScene&) = delete;

  // The window lost (false) or regained (true) the focus: losing it pauses a running match.
  void FocusChanged(bool focused);
  // Starts the next match of attract mode.
  void StartAutoplayMatch();

  MatchController& match() const;

  MainGameSceneOptions options;
  std::unique_ptr<MatchScene> matchScene;
  MatchHud hud;
  engine::Camera* camera = nullptr;
  controller::ArrowControllerAnimation* aim = nullptr;
  ui::InterimMenu* menu = nullptr;
  ui::PauseScreen* pause = nullptr;
  ui::EndScreen* end = nullptr;

 private:
  // The sound clips are synthesised while the first frames are drawn.
  std::future<void> soundPreload_;
};

}  // namespace com::quennerbolt::morvantis::scene
