#include "game/match/MatchCameraController.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "game/board/CoinContainer.h"
#include "game/match/BaseMatchController.h"
#include "game/match/Controller.h"
#include "game/match/MatchDisplayLink.h"
#include "game/match/Setting.h"

namespace com::quennerbolt::morvantis {

using engine::Vector3;
namespace math = engine::math;

namespace {
Vector3 LerpVector(const Vector3& a, const Vector3& b, float t) {
  return a + (b - a) * math::Clamp01(t);
}
}  // namespace

void MatchCameraController::Awake() {
  cam = GetComponent<engine::Camera>();
  matchController = FindMatchController(*this);
  if (templates.empty()) templates = CameraTemplate::LoadAuthored();
  cameraIndex = StoredIndex();
  Q::Subscribe(this, {GameEventType::MatchEvent});
}

void MatchCameraController::OnDestroy() { Q::Unsubscribe(this); }

void MatchCameraController::Listen(const GameEventPtr& data) {
  auto* e = dynamic_cast<const MatchEvent*>(data.get());
  if (e && e->EventType() == MatchEventType::Scored) goalTimer.store(goaltime);
}

void MatchCameraController::LateUpdate() { UpdateCamera(false); }

void MatchCameraController::OnPreRender() {
  if (engine::Prefs::GetInt(Setting::Head2Head, -1) != 1) return;
  if (!matchController) matchController = FindMatchController(*this);
  if (!matchController || matchController->PlayerMode() != PlayerMode::TwoPlayers) return;
  auto state = matchController->MatchState();
  if (!state || state->CurrentPlayer() != 1) return;
  if (CurrentTemplate().ortho) return;
  transform().Rotate(rotateTarget);
}

const CameraTemplate& MatchCameraController::CurrentTemplate() const {
  if (cameraIndex < 0 || cameraIndex >= static_cast<int>(templates.size()) ||
      !templates[cameraIndex])
    throw std::out_of_range("camera view " + std::to_string(cameraIndex) +
                            " is not in the list of " + std::to_string(templates.size()) +
                            " views");
  return *templates[cameraIndex];
}

int MatchCameraController::StoredIndex() const {
  const int stored = engine::Prefs::GetInt(Setting::CameraIndex, 1);
  const int count = static_cast<int>(templates.size());
  if (stored >= 0 && stored < count) return stored;
  // A stored view that is not in the list (the list of views changed): show the default view and
  // leave the stored value alone.
  const int fallback = count > 1 ? 1 : 0;
  engine::Log::Error("Stored camera view " + std::to_string(stored) + " is not among the " +
                     std::to_string(count) + " views; showing view " + std::to_string(fallback));
  return fallback;
}

Vector3 MatchCameraController::TargetPosition(Vector3 goal, Vector3 coin) const {
  const CameraTemplate& t = CurrentTemplate();
  Vector3 v = coin - goal;
  float length = glm::length(v);
  if (length < 1e-4f) {
    // The coin on the goal itself: no line to follow. Look along the board from the goal towards
    // the middle (the board's length runs along z), a hair in front of the goal.
    v = Vector3{0, 0, goal.z > 0 ? -1e-4f : 1e-4f};
    length = 1e-4f;
  }
  float a = t.distance / length * 1.5f + 1.0f;
  return {goal.x + v.x * a, goal.y + v.y * a + t.height, goal.z + v.z * a};
}

bool MatchCameraController::Follows() const {
  return matchController && BaseMatchController::Instance && QRX::CurrentCoin() != nullptr;
}

Vector3 MatchCameraController::CoinPosition() const { return QRX::CoinPosition(); }

Vector3 MatchCameraController::CoinVelocity() const {
  auto* body = QRX::CoinBody();
  return body ? body->velocity() : Vector3{0, 0, 0};
}

void MatchCameraController::UpdateCamera(bool direct) {
  if (direct) cameraIndex = StoredIndex();
  const CameraTemplate& t = CurrentTemplate();
  engine::Transform& tr = transform();

  if (t.ortho) {
    if (cam) {
      cam->orthographic = true;
      cam->orthographicSize = t.distance;
    }
    tr.SetRotation(topRotation);
    tr.SetPosition(math::Up * t.distance + math::Forward * t.height);
    return;
  }
  if (cam) cam->orthographic = false;
  if (!matchController) matchController = FindMatchController(*this);  // made before the controller
  // Nothing to follow (no match controller or no coin in this scene): the camera stands still.
  if (!Follows()) return;

  const float dt = engine::Time::deltaTime();
  const Vector3 coin = CoinPosition();
  const float swoop = goalTimer.load();
  if (swoop > 0) {
    goalTimer.store(swoop - dt);
    tr.SetPosition(LerpVector(tr.position(), coin + 2.0f * math::Up, dt * goalSpeed));
    lastLookAtLerp = LerpVector(lastLookAtLerp, coin, dt * t.speed * 4.0f);
  } else {
    const Vector3 goal = matchController->GoalPosition();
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
      // Goal and end-of-match slow motion: the camera drops towards the table.
      const float f = math::Clamp01(2.0f * e);
      position.x += (target.x - position.x) * f;
      position.z += (target.z - position.z) * f;
      position.y += (coin.y - position.y) * math::Clamp01(e);
    } else {
      position = LerpVector(position, target, e);
    }
    const Vector3 lookPoint = goal + (coin - goal) * math::Clamp01(t.lookAt);
    // The faster the coin runs along the board, the faster the view keeps up.
    lastLookAtLerp =
        LerpVector(lastLookAtLerp, lookPoint, e * (std::abs(CoinVelocity().z) / 10.0f + 1.0f));
    tr.SetPosition(position);
  }
  if (glm::length(lastLookAtLerp - tr.position()) > 1e-6f) tr.LookAt(lastLookAtLerp);
}

void MatchCameraController::SetTemplate(const CameraTemplate* cameraTemplate) {
  for (size_t i = 0; i < templates.size(); ++i)
    if (templates[i].get() == cameraTemplate) cameraIndex = static_cast<int>(i);
  engine::Prefs::SetInt(Setting::CameraIndex, cameraIndex);
  UpdateCamera(true);
}

}  // namespace com::quennerbolt::morvantis
