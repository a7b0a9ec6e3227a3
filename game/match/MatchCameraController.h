#pragma once
// The match camera: follows the coin on the line from the goal the player in charge attacks
// through the coin, behind and above it; swoops to the coin after a goal, speeds up after a turn
// change, and offers the authored views (one of them a top-down orthographic view).
#include <atomic>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "game/events/EventQueue.h"
#include "game/match/CameraTemplate.h"

namespace engine {
class Camera;
}

namespace com::quennerbolt::morvantis {

class BaseMatchController;

class MatchCameraController : public engine::Behaviour, public IEventSubscriber {
 public:
  std::vector<std::shared_ptr<const CameraTemplate>> templates;  // the views offered
  float goalSpeed = 2.5f;      // rate of the swoop to the coin after a goal
  float goaltime = 0.8f;       // length of the swoop, seconds of game time
  float playSpeed = 0.2f;      // not used by the camera
  float speedIncrease = 1.5f;  // factor on the follow rate just after a turn change
  BaseMatchController* matchController = nullptr;
  int cameraIndex = 1;
  // Set by the goal record on the bus worker, run down on the main loop.
  std::atomic<float> goalTimer{0.0f};
  // What is left of the speed-up; the match controller sets it at every turn change.
  float speedTimer = 0.0f;
  engine::Vector3 lastLookAtLerp{0, 0, 0};
  engine::Vector3 rotateTarget{0, 0, 180};
  engine::Quaternion topRotation = engine::math::Euler(90, 0, 0);
  engine::Camera* cam = nullptr;

  // Creation: finds the camera and the match controller, reads the stored view (loading the
  // authored views when none were set) and subscribes to match records.
  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;
  // Head-to-head: turns the picture upside down while player 1 of a two-person match is in charge.
  void OnPreRender() override;
  // Bus worker: a goal starts the swoop.
  void Listen(const GameEventPtr& data) override;

  // Places the camera; `direct` puts it at its target at once and re-reads the stored view.
  void UpdateCamera(bool direct);
  // Chooses a view (the view buttons of the play screen).
  void SetTemplate(const CameraTemplate* cameraTemplate);
  void ChangeTurn(float delay) { speedTimer = delay * 0.5f; }
  // The point on the line from the goal through the followed position, 1.5 × distance beyond it,
  // raised by height (for the current view).
  engine::Vector3 TargetPosition(engine::Vector3 goalPosition,
                                 engine::Vector3 followPosition) const;

  const CameraTemplate& CurrentTemplate() const;

 private:
  // The stored view, or the default one (logged as an error) when the stored one is not listed.
  int StoredIndex() const;
  bool Follows() const;
  engine::Vector3 CoinPosition() const;
  engine::Vector3 CoinVelocity() const;
};

}  // namespace com::quennerbolt::morvantis
