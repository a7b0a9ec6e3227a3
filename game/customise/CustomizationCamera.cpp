#include "game/customise/CustomizationCamera.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "game/match/MatchCameraController.h"

namespace com::quennerbolt::morvantis::customise {
namespace {

using engine::Vector3;
namespace math = engine::math;

// Pitch (down positive) and yaw of a view direction, roll 0.
Vector3 AnglesOf(const Vector3& forward) {
  const Vector3 d = glm::normalize(forward);
  return {std::asin(math::Clamp(-d.y, -1, 1)) * math::Rad2Deg, std::atan2(d.x, d.z) * math::Rad2Deg,
          0};
}

// The fraction t of the way from angle a to angle b, the short way round.
float EaseAngle(float a, float b, float t) {
  float delta = std::fmod(b - a, 360.0f);
  if (delta > 180) delta -= 360;
  if (delta < -180) delta += 360;
  return a + delta * t;
}

}  // namespace

CustomizeCameraSetup CustomizeCameraSetup::Looking(const Vector3& eye, const Vector3& subject,
                                                   float aside) {
  CustomizeCameraSetup s;
  s.position = eye;
  const Vector3 d = subject - eye;
  const float across = std::sqrt(d.x * d.x + d.z * d.z);
  if (across < 1e-6f) {
    s.rotation = AnglesOf(d);
    return s;
  }
  // The ray through the place `aside` right of the centre is forward + aside × right (right level,
  // no roll): its depression is asin(r √((1 + aside²) / (1 + r²))), r the subject's depression
  // tangent, and its heading lies atan2(aside, cos pitch) right of the view's.
  const float r = -d.y / across;
  const float pitch =
      std::asin(math::Clamp(r * std::sqrt((1 + aside * aside) / (1 + r * r)), -1, 1));
  s.rotation = {pitch * math::Rad2Deg,
                (std::atan2(d.x, d.z) - std::atan2(aside, std::cos(pitch))) * math::Rad2Deg, 0};
  return s;
}

engine::Transform* CustomizationCamera::Moved() {
  if (!camera) camera = engine::Camera::main();
  return camera ? &camera->transform() : nullptr;
}

void CustomizationCamera::OnEnable() {
  engine::Transform* t = Moved();
  if (!t) return;
  // The match camera would move it back every frame: it rests while this one moves the camera.
  if (auto* match = t->gameObject().GetComponent<MatchCameraController>();
      match && match->enabled()) {
    match->SetEnabled(false);
    handedFrom_ = match;
  }
  current_.position = t->position();
  current_.rotation = AnglesOf(t->rotation() * math::Forward);
}

void CustomizationCamera::OnDisable() {
  if (handedFrom_ && !handedFrom_->destroyed()) handedFrom_->SetEnabled(true);
  handedFrom_ = nullptr;
}

void CustomizationCamera::SetPosition(int index) {
  if (index < 0 || index >= static_cast<int>(setups.size())) return;
  target_ = index;
}

void CustomizationCamera::LateUpdate() {
  engine::Transform* t = Moved();
  if (!t || target_ >= static_cast<int>(setups.size())) return;
  const CustomizeCameraSetup& goal = setups[static_cast<size_t>(target_)];
  const float step = math::Clamp01(speed * engine::Time::unscaledDeltaTime());
  current_.position += (goal.position - current_.position) * step;
  for (int i = 0; i < 3; ++i)
    current_.rotation[i] = EaseAngle(current_.rotation[i], goal.rotation[i], step);
  t->SetPosition(current_.position);
  t->SetRotation(current_.Rotation());
}

}  // namespace com::quennerbolt::morvantis::customise
