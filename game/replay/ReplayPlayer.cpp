/*
 * Plays recorded poses on the scene's objects and afterwards restores what it disturbed.
 * StartReplay saves and switches off colliders, gravity and collision detection, then enables the
 * updater, which calls PlaySegment each frame until the players are done. Reaching the end only
 * stops the motion; the saved state comes back in StopReplay. Awake must have run first, since it
 * supplies the updater.
 */
#include "game/replay/ReplayPlayer.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace com::quennerbolt::morvantis {

void ReplayUpdater::Update() {
  // Unscaled time, because MatchReplay sets the time scale to 0 during a replay and scaled steps
  // would be zero.
  if (player) player->PlaySegment(engine::Time::unscaledDeltaTime());
}

void ReplayPlayer::Awake() {
  updater = GetComponent<ReplayUpdater>();
  if (!updater) updater = gameObject().AddComponent<ReplayUpdater>();
  updater->player = this;
  updater->SetEnabled(false);
}

// Needs a StopReplay between two starts: the saved lists are refilled here, so a second start
// would record the switched-off values as the ones to restore.
void ReplayPlayer::StartReplay(const std::vector<std::shared_ptr<ReplayItem>>& items) {
  colliderState.clear();
  for (auto* object : colliderEnvironment) {
    if (!object) continue;
    for (auto* collider : object->GetComponentsInChildren<engine::Collider>()) {
      // A collider reached through two listed objects is saved once; a second visit would store it
      // as disabled.
      if (colliderState.count(collider)) continue;
      colliderState[collider] = {collider->enabled(), collider};
      collider->SetEnabled(false);
    }
  }
  // The clock is not reset between replays, so each one measures from its own start.
  startTime = clock;
  oldRecords.clear();
  bodies.clear();
  for (auto* object : namedObjects) {
    if (!object) continue;
    auto* body = object->GetComponent<engine::Rigidbody>();
    if (!body) continue;
    // Saved before the two setters below change gravity and collision detection.
    bodies.push_back({body, ObjectLife::Of(*object), body->useGravity(), body->detectCollisions(),
                      body->IsSleeping(), body->velocity(), body->angularVelocity()});
    body->SetDetectCollisions(false);
    body->SetUseGravity(false);
    oldRecords.push_back(TransformRecord::Of(object->transform()));
  }
  players.clear();
  players.push_back(std::make_unique<TransformPlayer>(items));
  updater->SetEnabled(true);
}

void ReplayPlayer::PlaySegment(float realSeconds) {
  // At a replaySpeed of 0.1, a frame of 0.02 real seconds advances the replay by 0.002.
  clock += realSeconds * replaySpeed;
  std::vector<ComponentPlayer*> toRemove;
  for (auto& p : players)
    if (!p->Play(startTime, clock)) toRemove.push_back(p.get());
  std::erase_if(players, [&](const std::unique_ptr<ComponentPlayer>& p) {
    return std::find(toRemove.begin(), toRemove.end(), p.get()) != toRemove.end();
  });
  // The objects keep the last pose applied.
  if (players.empty()) updater->SetEnabled(false);
}

void ReplayPlayer::StopReplay() {
  updater->SetEnabled(false);
  players.clear();
  for (auto& [collider, state] : colliderState) state.collider->SetEnabled(state.isEnabled);
  colliderState.clear();
  for (const auto& b : bodies) {
    // An object destroyed during the replay leaves a dangling body pointer, so its entry is
    // skipped here and in the later loop.
    if (b.life.expired()) continue;
    b.body->SetUseGravity(b.useGravity);
    b.body->SetDetectCollisions(b.detectCollisions);
  }
  for (const auto& record : oldRecords) record.ApplyToObject();
  oldRecords.clear();
  // The world takes the restored poses now, so the bodies can be put back to sleep in them.
  if (auto* world = engine::PhysicsWorld::Current()) world->Sync();
  // A second pass, because velocity and sleep belong to the restored poses and must follow them. A
  // body that slept is only put to sleep; the others get their saved velocities back.
  for (const auto& b : bodies) {
    if (b.life.expired()) continue;
    if (b.sleeping) {
      b.body->Sleep();
    } else {
      b.body->SetVelocity(b.velocity);
      b.body->SetAngularVelocity(b.angularVelocity);
    }
  }
  bodies.clear();
}

}  // namespace com::quennerbolt::morvantis
