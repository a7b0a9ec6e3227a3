#pragma once
// Records the poses of the monitored objects at every fixed step while a turn runs. The lane of
// the last finished turn is the one a replay plays.
//
// Must: record exactly while its RecorderUpdate companion is enabled, one record per recorded
// component per fixed step, timed in game time from the lane's start; skip an object that has
// been destroyed while keeping its earlier records.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/replay/ComponentRecorder.h"

namespace com::quennerbolt::morvantis {

class ReplayPlayer;
class ReplayRecorder;

// Runs the recording in the fixed steps while it is enabled.
class RecorderUpdate : public engine::Behaviour {
 public:
  ReplayRecorder* recorder = nullptr;
  void FixedUpdate() override;
};

class ReplayRecorder : public engine::Behaviour {
 public:
  // Set in the scene.
  std::vector<std::string> componentTypes{"Transform"};
  std::vector<engine::GameObject*> objectsToMonitor;

  MemoryLane memoryLane;
  std::optional<MemoryLane> lastReplay;
  RecorderUpdate* recorderUpdate = nullptr;
  std::map<std::string, std::unique_ptr<ComponentRecorder>> recorders;

  void Awake() override;

  void StartRecording();
  // The lane being recorded becomes the last replay.
  void StopRecording();
  void PauseRecording();
  void ResumeRecording();
  // Starts `player` on the last replay; nothing when no turn was recorded to its end yet.
  void ReplayAt(ReplayPlayer& player);
  // The turn's shot has been seen (the match's Action record): the replay will start shortly
  // before it.
  void MarkShot();
  // Fixed steps of the lane kept before the shot was seen (the record reaches the main loop a
  // frame or two after the shot).
  int stepsBeforeShot = 10;
  // The records a replay plays: the last replay's from `stepsBeforeShot` steps before its shot
  // (the wait while the player aims is left out), timed from there; a turn without a shot whole.
  std::vector<std::shared_ptr<ReplayItem>> ReplayItems() const;
  // One record of every recorded component (called at each fixed step while recording).
  void RecordEvent();
  bool Recording() const;
  // Drops the lane being recorded and the last replay (a new match begins).
  void Forget();

 private:
  struct Monitored {
    engine::Transform* component;
    std::weak_ptr<const bool> life;
    std::string kind;
  };
  // The components to record, built at creation.
  std::vector<Monitored> components;
};

}  // namespace com::quennerbolt::morvantis
