#pragma once
// The challenge mode in the window: the mode's scene (board, coins, controller, pointer input,
// camera) with the board's look, the aim display, the sounds and the screens: the list, the run's
// display, pause and the end of a run, whose new bests are stored.
#include <functional>
#include <memory>

#include "engine/loop/Engine.h"
#include "game/challenge/ChallengeDescription.h"

namespace engine {
class Camera;
}

namespace com::quennerbolt::morvantis::scene {
class ChallengeScene;
}

namespace com::quennerbolt::morvantis::ui {
class ChallengeEndScreen;
class ChallengeHud;
class ChallengeListScreen;
class ChallengePauseScreen;
}  // namespace com::quennerbolt::morvantis::ui

namespace com::quennerbolt::morvantis::scene {

class ChallengeGameScene {
 public:
  // Builds the mode into the engine's running scene and shows the list.
  explicit ChallengeGameScene(engine::Engine& engine);
  ~ChallengeGameScene();
  ChallengeGameScene(const ChallengeGameScene&) = delete;
  ChallengeGameScene& operator=(const ChallengeGameScene&) = delete;

  // Starts a run of `challenge`.
  void Play(const ChallengeDescription& challenge);
  // The window lost the focus: a run in play pauses.
  void FocusChanged(bool focused);

  // Called when the player leaves the mode (the list's back button).
  std::function<void()> onBack;

  ChallengeList list;
  std::unique_ptr<ChallengeScene> mode;
  engine::Camera* camera = nullptr;
  ui::ChallengeListScreen* listScreen = nullptr;
  ui::ChallengeHud* hud = nullptr;
  ui::ChallengePauseScreen* pause = nullptr;
  ui::ChallengeEndScreen* end = nullptr;
  // The challenge of the current (or last) run, and its goals so far.
  const ChallengeDescription* playing = nullptr;
  int goals = 0;
  // Runs started so far: a run's end that arrives after the next run began is ignored.
  int runs = 0;

 private:
  void RunEnded();
  void ShowList();
};

}  // namespace com::quennerbolt::morvantis::scene
