#include "game/match/MatchCameraController.h"

#include <stdexcept>

#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"

namespace com::quennerbolt::morvantis {

using engine::Vector3;
namespace math = engine::math;

namespace {
Vector3 LerpVector(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * math::Clamp01(t); }
}  // namespace

void MatchCameraController::Awake() {
  cameraIndex = engine::Prefs::GetInt("CameraIndex", 1);
}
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

Vector3 MatchCameraController::CoinPosition() const { return {0, 0, 0}; }
Vector3 MatchCameraController::CoinVelocity() const { return {0, 0, 0}; }
Vector3 MatchCameraController::GoalPosition() const { return {0, 0, 0}; }

void MatchCameraController::UpdateCamera(bool direct) {
  if (direct) cameraIndex = engine::Prefs::GetInt("CameraIndex", 1);
  const CameraTemplate& t = CurrentTemplate();
  engine::Transform& tr = transform();

  if (t.ortho) {
    SetProjection(true, t.distance);
    tr.SetRotation(topRotation);
    tr.SetPosition(math::Up * t.distance + math::Forward * t.height);
    return;
  }
  SetProjection(false, 0);

  const float dt = engine::Time::deltaTime();
  const Vector3 coin = CoinPosition();
  float remainingSwoop = goalTimer.load();
  if (remainingSwoop > 0) {
    goalTimer.store(remainingSwoop - dt);
    tr.SetPosition(LerpVector(tr.position(), coin + 2.0f * math::Up, dt * goalSpeed));
    lastLookAtLerp = LerpVector(lastLookAtLerp, coin, dt * t.speed * 4.0f);
  } else {
    const Vector3 goal = GoalPosition();
    const Vector3 target = TargetPosition(goal, coin);
    float e = dt * t.speed;
    if (speedTimer > 0) {
      speedTimer -= dt;
      e *= speedIncrease;
    }
    Vector3 position = tr.position();
    if (direct) {
      position = target;
    } else if (engine::Time::timeScale() < 0.4f) {
      float f = math::Clamp01(2.0f * e);
      position.x += (target.x - position.x) * f;
      position.z += (target.z - position.z) * f;
      position.y += (coin.y - position.y) * math::Clamp01(e);
    } else {
      position = LerpVector(position, target, e);
    }
    const Vector3 lookPoint = goal + (coin - goal) * math::Clamp01(t.lookAt);
    lastLookAtLerp = LerpVector(lastLookAtLerp, lookPoint, e * (std::abs(CoinVelocity().z) / 10.0f + 1.0f));
    tr.SetPosition(position);
  }
  tr.LookAt(lastLookAtLerp);
}

void MatchCameraController::SetProjection(bool, float) {}

void MatchCameraController::SetTemplate(const CameraTemplate* cameraTemplate) {
  for (size_t i = 0; i < templates.size(); ++i)
    if (templates[i].get() == cameraTemplate) cameraIndex = static_cast<int>(i);
  engine::Prefs::SetInt("CameraIndex", cameraIndex);
  UpdateCamera(true);
}

}  // namespace com::quennerbolt::morvantis
