#pragma once
// The in-game interface: the pause, replay and camera buttons over the match, the pause screen
// (the back key only pauses; resuming is the pause screen's), and the end-of-match panel. Driven
// by its animator: triggers "Pause", "Resume", "Camera" and "EndGame", state "Paused" while the
// pause screen shows.
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "game/events/EventQueue.h"

namespace engine::ui {
class Button;
}

namespace com::quennerbolt::morvantis {
class BaseMatchController;
class MatchReplay;
}  // namespace com::quennerbolt::morvantis

namespace com::quennerbolt::morvantis::ui {

namespace gameui {
inline constexpr const char* kPause = "Pause";
inline constexpr const char* kPaused = "Paused";
inline constexpr const char* kResume = "Resume";
inline constexpr const char* kCamera = "Camera";
inline constexpr const char* kEndGame = "EndGame";
inline constexpr const char* kPlaying = "Playing";
}  // namespace gameui

class ResultsPanel;

class QRXGameUIEvents : public engine::Behaviour,
                        public IEventSubscriber,
                        public engine::AnimationEventReceiver {
 public:
  QRXGameUIEvents();
  engine::GameObject* mainMenu = nullptr;
  engine::GameObject* menuCamera = nullptr;
  engine::GameObject* gameCamera = nullptr;
  engine::Animator* anim = nullptr;
  BaseMatchController* matchController = nullptr;
  // The pause screen and the end-of-match panel under it.
  engine::GameObject* pauseScreen = nullptr;
  ResultsPanel* results = nullptr;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnDestroy() override;
  void LateUpdate() override;
  void Listen(const GameEventPtr& data) override;

  // Pauses a running match (shows the pause screen); with `appPause` while paused, resumes.
  void OnPause(bool appPause);
  // End of the pause screen's fade-out: the match goes on.
  void SettingsFadeOut();
  // Ends the match from the pause screen (the final whistle plays, then the results).
  void EndMatch();
  void CameraFocus();
  void ShowScorePanel();
  void AnimateScores();
  void MainMenu();
  bool IsPaused() const;

 private:
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The pause button: its picture is the pause sign while playing and the play sign while paused.
class PauseButton : public engine::Behaviour {
 public:
  engine::ui::Button* pauseButton = nullptr;
  QRXGameUIEvents* events = nullptr;
  void Awake() override;
  void LateUpdate() override;
  void Swap(bool isPlaying);
  bool interactable() const;
  void interactable(bool value);

 private:
  int shown_ = -1;
};

// Builds the in-game animator's states and transitions (real time).
void BuildGameUIAnimation(engine::Animator& animator);

}  // namespace com::quennerbolt::morvantis::ui
