#pragma once
// Plays a recorded lane back: the board's colliders and the replayed objects' physics are
// switched off, the poses are applied again, interpolated between records, and stopping puts
// everything back as it was.
//
// Must: leave the game's own clock alone (the replay has its own clock, `replaySpeed` × real
// time), restore every collider to its former state, every replayed body to its former pose,
// velocity, spin, switches and sleep.
#include <map>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/replay/ComponentRecorder.h"

namespace com::quennerbolt::morvantis {

class ReplayPlayer;

// Runs the playback every frame while it is enabled.
class ReplayUpdater : public engine::Behaviour {
 public:
  ReplayPlayer* player = nullptr;
  void Update() override;
};

class ReplayPlayer : public engine::Behaviour {
 public:
  struct ColliderState {
    bool isEnabled = false;
    engine::Collider* collider = nullptr;
  };

  // Set in the scene.
  std::vector<engine::GameObject*> colliderEnvironment;
  std::vector<engine::GameObject*> namedObjects;
  // Replay seconds per real second.
  float replaySpeed = 0.1f;

  ReplayUpdater* updater = nullptr;
  // Replay clock (seconds) at which the replay began, and the clock now.
  float startTime = 0;
  float clock = 0;
  std::vector<std::unique_ptr<ComponentPlayer>> players;
  std::map<const engine::Collider*, ColliderState> colliderState;
  std::vector<TransformRecord> oldRecords;

  void Awake() override;

  void StartReplay(const std::vector<std::shared_ptr<ReplayItem>>& items);
  void StopReplay();
  // One step of playback: advances the replay clock by `realSeconds` × `replaySpeed`.
  void PlaySegment(float realSeconds);
  // Playback has records left to play.
  bool Playing() const { return updater && updater->enabled(); }

 private:
  struct BodyState {
    engine::Rigidbody* body;
    std::weak_ptr<const bool> life;
    bool useGravity, detectCollisions, sleeping;
    engine::Vector3 velocity, angularVelocity;
  };
  std::vector<BodyState> bodies;
};

}  // namespace com::quennerbolt::morvantis
