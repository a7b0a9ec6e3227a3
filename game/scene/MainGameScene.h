#pragma once
// The game scene of the window: the match part (bus and Invoker first, board, coin, inputs, the
// computer, the match camera and sounds, the match controller), then the look of the board (real
// renderers, light, table, nets), the camera, the aim display, the match HUD, the sound voices
// and every screen (title, notices, menu, settings, in-game interface), with every reference wired.
#include <functional>
#include <future>
#include <string>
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
struct GameScreens;
}
}  // namespace com::quennerbolt::morvantis

namespace com::quennerbolt::morvantis::scene {

class MatchScene;

struct MainGameSceneOptions {
  // Attract mode: the computer plays both sides, match after match, without the menus.
  bool autoplay = false;
  // Opens on this screen (see OpenScreen) instead of the title screen; empty: the title screen.
  std::string screen;
  // Applies a full-screen change from the settings.
  std::function<void(bool)> setFullScreen;
  // The display settings the F3 readout shows.
  int vSyncCount = 1;
  int antiAliasing = 4;
  // Level of both computers in attract mode.
  float autoplayLevel = 3;
  // Seconds the end-of-match panel stays in attract mode before the next match.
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
  // Opens straight on a screen: those of GameScreens::Open, "pause" (a match, paused after a
  // second) and "results" (a match ended after a second). False for an unknown name.
  bool OpenScreen(const std::string& name);
  // Starts the next match of attract mode.
  void StartAutoplayMatch();

  MatchController& match() const;
  // Play is under way: the match is on the play screen, its turn clock runs and no announcement
  // shows over the board.
  bool PlayUnderWay() const;

  MainGameSceneOptions options;
  std::unique_ptr<MatchScene> matchScene;
  MatchHud hud;
  engine::Camera* camera = nullptr;
  controller::ArrowControllerAnimation* aim = nullptr;
  std::unique_ptr<ui::GameScreens> screens;

 private:
  void AddView(engine::Scene& scene);
  void AddMatchDisplay(engine::Scene& scene);
  void AddScreens(engine::Scene& scene);
  // The sound clips, synthesised on another thread from the second game frame on.
  std::shared_ptr<std::future<void>> soundPreload_;
};

}  // namespace com::quennerbolt::morvantis::scene
