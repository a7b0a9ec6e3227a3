#pragma once
// The replay of a match: records each turn from TurnStarted to TurnEnded and, from the replay
// button, plays the last finished turn in slow motion with the match paused; pressing the button
// again stops it and lets the match go on exactly where it stood.
//
// Must: change nothing of the match while it plays (match clock, turn clock, time scale, inputs,
// the coin's pose, velocity and sleep, the board's colliders are as they were after the replay);
// a replay started while the match was paused leaves it paused when it ends.
// Assumes: the game's scaled time stands still during the replay (the match is paused), so the
// replay runs on its own clock.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "game/events/EventQueue.h"

namespace com::quennerbolt::morvantis {

class BaseMatchController;
class ReplayPlayer;
class ReplayRecorder;

class MatchReplay : public engine::Behaviour, public IEventSubscriber {
 public:
  // The replay button's label: set by the screen that shows the button; it receives the text key
  // to show, "Replay" while nothing plays and "Stop" while a replay plays.
  std::function<void(const std::string&)> buttonText;
  // Set in the scene (found at creation when left empty).
  BaseMatchController* controller = nullptr;
  ReplayRecorder* recorder = nullptr;
  ReplayPlayer* player = nullptr;
  bool isPlaying = false;

  void Awake() override;
  void OnDestroy() override;

  // The replay button: starts a replay, or stops the one playing.
  void ReplayButton();
  void Replay();
  void EndReplay();
  void TurnStarted();
  void TurnEnded();
  // Bus worker: MatchEvent records.
  void Listen(const GameEventPtr& record) override;

  // The label the button shows now ("Replay" or "Stop").
  const std::string& ButtonLabel() const { return label; }

 private:
  void SetLabel(const std::string& text);
  std::string label = "Replay";
  bool wasPaused = false;
  bool wasRecording = false;
  float timeScale = 1;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace com::quennerbolt::morvantis
