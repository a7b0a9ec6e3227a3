/*
 * Eases the camera after the coin in LateUpdate, or places it at once when asked. Position and
 * look point are eased separately, the latter kept in lastLookAtLerp between frames. Asking the
 * controller for GoalPosition may call UpdateCamera(true) from within UpdateCamera; the outer call
 * then goes on from the place the inner one set.
 */
#include "game/challenge/ChallengeCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "game/board/CoinContainer.h"
#include "game/challenge/ChallengeController.h"
#include "game/match/Setting.h"

using com::quennerbolt::morvantis::Setting;
using engine::Vector3;
namespace math = engine::math;

void ChallengeCameraController::Awake() {
  if (!controller)
    controller =
        gameObject().scene().FindObjectOfType<com::quennerbolt::morvantis::ChallengeController>(
            true);
  cameraIndex = Setting::Get(Setting::CameraIndex);
}

const CameraTemplate* ChallengeCameraController::Current() const {
  if (templates.empty()) return nullptr;
  // An index outside the list picks the nearest end: 5 with three views gives 2.
  int i = std::clamp(cameraIndex, 0, static_cast<int>(templates.size()) - 1);
  return templates[static_cast<size_t>(i)].get();
}

void ChallengeCameraController::SetTemplate(const std::shared_ptr<const CameraTemplate>& view) {
  auto it = std::find(templates.begin(), templates.end(), view);
  if (it != templates.end()) cameraIndex = static_cast<int>(it - templates.begin());
  Setting::Set(Setting::CameraIndex, cameraIndex);
  UpdateCamera(true);
}

void ChallengeCameraController::OnGoal(int, int, bool) { goalTimer = goaltime; }

void ChallengeCameraController::UpdateCamera(bool direct) {
  const CameraTemplate* view = Current();
  if (!view || view->ortho || !controller) return;
  auto& t = transform();
  float dt = engine::Time::deltaTime();
  Vector3 c = controller->CoinPosition();
  if (goalTimer > 0) {
    // The close-up eases even when direct is set, and does not ask for GoalPosition.
    goalTimer -= dt;
    float k = math::Clamp01(dt * goalSpeed);
    t.SetPosition(t.position() + (c + 2.0f * math::Up - t.position()) * k);
    float l = math::Clamp01(dt * view->speed * 4);
    lastLookAtLerp += (c - lastLookAtLerp) * l;
  } else {
    Vector3 g = controller->GoalPosition();
    Vector3 v = c - g;
    float length = glm::length(v);
    // Puts the camera 1.5 times distance beyond the coin: with distance 4 and a coin 10 from the
    // goal, a is 1.6 and the target lies 16 from the goal, before the height is added.
    float a = length > 1e-4f ? view->distance / length * 1.5f + 1 : 1;
    Vector3 target = g + v * a + Vector3{0, view->height, 0};
    Vector3 look = g + (c - g) * math::Clamp01(view->lookAt);
    if (direct) {
      t.SetPosition(target);
      lastLookAtLerp += (look - lastLookAtLerp) * 0.8f;
    } else {
      float s = 1;
      if (auto* coin = controller->CurrentCoin())
        s = std::max(1.0f, glm::length(coin->Body->velocity()));
      // The square root tempers the speed: a coin at speed 9 is followed three times as closely as
      // one at 1 or slower.
      float k = math::Clamp01(std::sqrt(s) * dt * view->speed);
      t.SetPosition(t.position() + (target - t.position()) * k);
      lastLookAtLerp += (look - lastLookAtLerp) * k;
    }
  }
  if (glm::distance(t.position(), lastLookAtLerp) > 1e-4f) t.LookAt(lastLookAtLerp);
}
