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
                                                   float aside, float above) {
  CustomizeCameraSetup s;
  s.position = eye;
  const Vector3 d = subject - eye;
  const float length = glm::length(d);
  if (length < 1e-6f) return s;
  // The ray through the subject's place is (aside, above, 1) in the camera's own axes. Without
  // roll, pitch p turns it to height above·cos p − sin p (per unit along the view), which must be
  // the subject's: with R = √(above² + 1) and φ = atan2(1, above) that is R·cos(p + φ). Then the
  // heading turns the ray's level part (aside, above·sin p + cos p) onto the subject's.
  const float ray = std::sqrt(aside * aside + above * above + 1);
  const float height = ray * d.y / length;
  const float r = std::sqrt(above * above + 1);
  const float pitch = std::acos(math::Clamp(height / r, -1, 1)) - std::atan2(1.0f, above);
  const float level = above * std::sin(pitch) + std::cos(pitch);
  s.rotation = {pitch * math::Rad2Deg,
                (std::atan2(d.x, d.z) - std::atan2(aside, level)) * math::Rad2Deg, 0};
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
