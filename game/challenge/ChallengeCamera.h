#pragma once
// The challenge camera: follows the current coin towards the nearer goal, standing on the line
// from that goal through the coin, beyond the coin; a fast coin is followed more closely. It has
// no top view (an orthographic view leaves it where it is).
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/match/CameraTemplate.h"

namespace com::quennerbolt::morvantis {
class ChallengeController;
}

class ChallengeCameraController : public engine::Behaviour {
 public:
  std::vector<std::shared_ptr<const CameraTemplate>> templates;
  float goalSpeed = 2.5f;
  float goaltime = 0.8f;
  com::quennerbolt::morvantis::ChallengeController* controller = nullptr;
  int cameraIndex = 1;
  engine::Vector3 lastLookAtLerp{0};
  float goalTimer = 0;

  void Awake() override;
  void LateUpdate() override { UpdateCamera(false); }

  // Places the camera; `direct` jumps to the target instead of easing.
  void UpdateCamera(bool direct);
  void SetTemplate(const std::shared_ptr<const CameraTemplate>& view);
  // Starts the close-up of a goal.
  void OnGoal(int playerId, int goalId, bool isCPU);

 private:
  const CameraTemplate* Current() const;
};
