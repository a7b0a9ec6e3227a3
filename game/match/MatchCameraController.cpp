#include "game/match/MatchCameraController.h"

#include <stdexcept>

namespace com::quennerbolt::morvantis {

using engine::Vector3;

void MatchCameraController::Awake() {}
void MatchCameraController::OnDestroy() {}
void MatchCameraController::LateUpdate() { UpdateCamera(false); }
void MatchCameraController::OnPreRender() {}

const CameraTemplate& MatchCameraController::CurrentTemplate() const {
  if (cameraIndex < 0 || cameraIndex >= static_cast<int>(templates.size()) || !templates[cameraIndex])
    throw std::out_of_range("camera view index out of range");
  return *templates[cameraIndex];
}

Vector3 MatchCameraController::TargetPosition(Vector3 goal, Vector3 coin) const {
  const CameraTemplate& t = CurrentTemplate();
  Vector3 v = coin - goal;
  float a = t.distance / glm::length(v) * 1.5f + 1.0f;
  return {goal.x + v.x * a, goal.y + v.y * a + t.height, goal.z + v.z * a};
}

void MatchCameraController::UpdateCamera(bool) {}

void MatchCameraController::SetTemplate(const CameraTemplate* cameraTemplate) {
  for (size_t i = 0; i < templates.size(); ++i)
    if (templates[i].get() == cameraTemplate) cameraIndex = static_cast<int>(i);
  UpdateCamera(true);
}

}  // namespace com::quennerbolt::morvantis
