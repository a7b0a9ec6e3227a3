#include "game/match/MatchCameraController.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/physics/Collider.h"
#include "engine/core/Scene.h"
#include "game/board/Environment.h"
#include "game/board/SurfaceRenderer.h"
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

void MatchCameraController::LateUpdate() {
  UpdateCamera(false);
  FadeOccluders(!CurrentTemplate().ortho && Follows());
  if (afterMove) afterMove();
}

void MatchCameraController::OnPreRender() {
  if (!Setting::IsOn(Setting::Head2Head)) return;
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
  const int stored = Setting::Get(Setting::CameraIndex);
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

namespace {
// Moves `from` towards `to` by the fraction f, going round `pivot` (angle about the vertical,
// distance from it and height interpolated apart), so a move to the other side of the pivot keeps
// its distance instead of passing over it.
Vector3 OrbitLerp(const Vector3& from, const Vector3& to, const Vector3& pivot, float f) {
  const Vector3 a = from - pivot, b = to - pivot;
  const float ra = std::hypot(a.x, a.z), rb = std::hypot(b.x, b.z);
  const float angleA = std::atan2(a.x, a.z), angleB = std::atan2(b.x, b.z);
  float turn = angleB - angleA;
  while (turn > math::Pi) turn -= 2 * math::Pi;
  while (turn < -math::Pi) turn += 2 * math::Pi;
  const float angle = angleA + turn * f, r = ra + (rb - ra) * f;
  return pivot + Vector3{std::sin(angle) * r, a.y + (b.y - a.y) * f, std::cos(angle) * r};
}

float SmoothStep(float t) {
  t = math::Clamp01(t);
  return t * t * (3 - 2 * t);
}
}  // namespace

void MatchCameraController::GatherKeyPoints() {
  keyPoints.clear();
  auto* coin = QRX::CurrentCoin();
  if (!coin) return;
  float radius = 0.25f;
  if (coin->Collider) radius = std::max(coin->Collider->bounds().extents.x, 0.05f);
  AddCoinPoints(keyPoints, coin->transform().position(), radius);
  if (!environment) environment = gameObject().scene().FindObjectOfType<Environment>();
  auto state = matchController ? matchController->MatchState() : nullptr;
  if (!environment || !environment->Field || !state) return;
  auto* goal = environment->Field->GoalColliders[state->CurrentPlayer().Slot()];
  if (!goal) return;
  bool any = false;
  engine::Bounds box;
  for (auto* c : goal->gameObject().GetComponents<engine::Collider>()) {
    const engine::Bounds b = c->bounds();
    if (!any) box = b;
    box.Encapsulate(b.min());
    box.Encapsulate(b.max());
    any = true;
  }
  if (any) AddBoxPoints(keyPoints, box.min(), box.max());
}

namespace {
// Whether the segment from a to b passes through the box (slab test).
bool SegmentThroughBox(const Vector3& a, const Vector3& b, const engine::Bounds& box) {
  const Vector3 d = b - a, lo = box.min(), hi = box.max();
  float t0 = 0, t1 = 1;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-9f) {
      if (a[i] < lo[i] || a[i] > hi[i]) return false;
      continue;
    }
    float u = (lo[i] - a[i]) / d[i], v = (hi[i] - a[i]) / d[i];
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u);
    t1 = std::min(t1, v);
    if (t0 > t1) return false;
  }
  return true;
}
}  // namespace

void MatchCameraController::FadeOccluders(bool any) {
  occluderScan_ -= engine::Time::unscaledDeltaTime();
  if (occluderScan_ <= 0) {
    // The board's rails and posts (looked up again now and then: a board is built after the
    // camera).
    occluders_.clear();
    for (SurfaceRenderer* s : gameObject().scene().FindObjectsOfType<SurfaceRenderer>())
      if (s->role == SurfaceRole::Rail || s->role == SurfaceRole::Post) occluders_.push_back(s);
    occluderScan_ = 1.0f;
  }
  const float step = fadeRate * engine::Time::unscaledDeltaTime();
  const Vector3 eye = transform().position();
  const Vector3 coin = any ? CoinPosition() + Vector3{0, 0.02f, 0} : Vector3{0, 0, 0};
  for (SurfaceRenderer* s : occluders_) {
    auto* c = s->GetComponent<engine::Collider>();
    bool between = false;
    if (any && c) {
      engine::Bounds b = c->bounds();
      b.extents += Vector3{0.05f, 0.05f, 0.05f};  // a coin half hidden behind an edge counts
      between = SegmentThroughBox(eye, coin, b);
    }
    const float target = between ? fadedOpacity : 1.0f;
    if (s->opacity < target)
      s->opacity = std::min(target, s->opacity + step);
    else if (s->opacity > target)
      s->opacity = std::max(target, s->opacity - step);
  }
}

std::vector<engine::ui::ScreenRect> MatchCameraController::Blocked() const {
  return interfaceRects ? interfaceRects() : std::vector<engine::ui::ScreenRect>{};
}

void MatchCameraController::Frame(bool direct) {
  engine::Transform& tr = transform();
  GatherKeyPoints();
  const float dt = engine::Time::deltaTime();
  const Vector3 forward = tr.forward();
  const float want = direct ? 0.0f : std::max(0.0f, pullBack - pullBackRelax * dt);
  tr.SetPosition(followPosition - forward * want);
  pullBack = want;
  if (!cam || keyPoints.empty()) return;
  const auto blocked = Blocked();
  const float margin =
      framingMargin * static_cast<float>(std::min(engine::Platform::ScreenWidth(),
                                                  engine::Platform::ScreenHeight()));
  if (FirstUnclearPoint(*cam, keyPoints, blocked, margin) < 0) return;
  // Not clear: the nearest pull-back that clears every point (in steps of 0.1 unit); when none
  // does (the interface stands where no pull-back can clear it), the nearest that keeps the points
  // inside the window, so the picture never shrinks to a speck.
  for (const auto& avoid : {blocked, std::vector<engine::ui::ScreenRect>{}}) {
    for (float back = want; back <= maxPullBack; back += 0.1f) {
      tr.SetPosition(followPosition - forward * back);
      pullBack = back;
      if (FirstUnclearPoint(*cam, keyPoints, avoid, margin) < 0) return;
    }
  }
  pullBack = want;
  tr.SetPosition(followPosition - forward * want);
}

void MatchCameraController::SettledPose(const Vector3& goal, const Vector3& coin, Vector3& position,
                                        Vector3& look) {
  const CameraTemplate& t = CurrentTemplate();
  engine::Transform& tr = transform();
  const Vector3 keepPosition = tr.position();
  const engine::Quaternion keepRotation = tr.rotation();
  const Vector3 keepFollow = followPosition;
  const float keepPull = pullBack;
  followPosition = TargetPosition(goal, coin);
  look = goal + (coin - goal) * math::Clamp01(t.lookAt);
  tr.SetPosition(followPosition);
  if (glm::length(look - followPosition) > 1e-6f) tr.LookAt(look);
  pullBack = 0;
  Frame(true);
  position = tr.position();
  tr.SetPosition(keepPosition);
  tr.SetRotation(keepRotation);
  followPosition = keepFollow;
  pullBack = keepPull;
}

void MatchCameraController::StartSwing(const Vector3& goal, const Vector3& coin) {
  swingFrom_ = transform().position();
  swingLookFrom_ = lastLookAtLerp;
  SettledPose(goal, coin, swingTo_, swingLookTo_);
  // A coin put somewhere far (the next kicker's spot in a shootout): go there straight, as going
  // round the coin from far away would sweep through a wide, tilted picture.
  swingStraight_ = glm::length(swingFrom_ - coin) > 2.0f * glm::length(swingTo_ - coin);
  swingTimer = turnSwing;
  goalTimer.store(0);  // the goal's swoop ends with the celebration
}

void MatchCameraController::PlaceTopView(const CameraTemplate& t) {
  engine::Transform& tr = transform();
  if (cam) cam->orthographic = true;
  const float width = static_cast<float>(std::max(1, engine::Platform::ScreenWidth()));
  const float height = static_cast<float>(std::max(1, engine::Platform::ScreenHeight()));
  const bool landscape = width >= height;
  // The board with its rails and goal boxes (half extents across and along it), its length along
  // the window's longer side; in landscape player 0 attacks to the right.
  const float across = 5.0f, along = 8.8f;
  const float halfW = landscape ? along : across, halfH = landscape ? across : along;
  const float margin = framingMargin * std::min(width, height);
  const auto blocked = Blocked();
  // The smallest view (largest board) whose board rectangle fits the window and, moved up or
  // down, passes between the interface rectangles above and below it.
  float size =
      std::max(halfH * height / (height - 2 * margin), halfW * height / (width - 2 * margin));
  float middle = height * 0.5f;
  for (int step = 0; step < 60; ++step, size *= 1.02f) {
    const float pixels = height * 0.5f / size;  // per world unit
    const float bw = halfW * pixels, bh = halfH * pixels;
    float top = height, bottom = 0;
    for (const auto& r : blocked) {
      if (r.x > width * 0.5f + bw + margin || r.x + r.width < width * 0.5f - bw - margin) continue;
      if (r.y + r.height * 0.5f > height * 0.5f)
        top = std::min(top, r.y);
      else
        bottom = std::max(bottom, r.y + r.height);
    }
    if (top - bottom - 2 * margin >= 2 * bh) {
      middle = (top + bottom) * 0.5f;
      break;
    }
  }
  size = std::max(size, t.distance * 0.25f);
  if (cam) cam->orthographicSize = size;
  engine::Quaternion rotation = topRotation;
  if (landscape) rotation = engine::math::Euler(0, -90, 0) * topRotation;
  tr.SetRotation(rotation);
  // Shift so the board's middle sits in the middle of the free band.
  const float shift = (middle / height - 0.5f) * 2 * size;
  tr.SetPosition(math::Up * t.distance + math::Forward * t.height - tr.up() * shift);
}

void MatchCameraController::UpdateCamera(bool direct) {
  if (direct) cameraIndex = StoredIndex();
  const CameraTemplate& t = CurrentTemplate();
  engine::Transform& tr = transform();

  if (t.ortho) {
    PlaceTopView(t);
    followPlaced_ = false;
    return;
  }
  if (cam) cam->orthographic = false;
  if (!matchController) matchController = FindMatchController(*this);  // made before the controller
  // Nothing to follow (no match controller or no coin in this scene): the camera stands still.
  if (!Follows()) return;
  if (!followPlaced_) {
    followPosition = tr.position() + tr.forward() * pullBack;
    followPlaced_ = true;
  }

  const float dt = engine::Time::deltaTime();
  const Vector3 coin = CoinPosition();
  const Vector3 goal = matchController->GoalPosition();
  const bool goalChanged = hasGoal_ && glm::length(goal - lastGoal_) > 0.5f;
  lastGoal_ = goal;
  hasGoal_ = true;
  const float swoop = goalTimer.load();
  const bool slowMotion = engine::Time::timeScale() < 0.4f;
  if (!direct && (goalChanged || (swoop > 0 && !slowMotion && dt > 0))) StartSwing(goal, coin);

  if (direct) {
    swingTimer = 0;
    goalTimer.store(0);
  }
  if (StepSwing(dt, coin)) return;
  Vector3 position =
      swoop > 0 ? SwoopStep(swoop, dt, coin, t) : FollowStep(direct, slowMotion, dt, goal, coin, t);
  followPosition = position;
  tr.SetPosition(position);
  if (glm::length(lastLookAtLerp - tr.position()) > 1e-6f) tr.LookAt(lastLookAtLerp);
  // The swoop and the slow motion come close on purpose; otherwise the framing keeps the coin
  // and the goal in the clear.
  if (swoop > 0 || slowMotion) {
    pullBack = std::max(0.0f, pullBack - pullBackRelax * dt);
    tr.SetPosition(followPosition - tr.forward() * pullBack);
  } else {
    Frame(direct);
  }
}

bool MatchCameraController::StepSwing(float dt, const Vector3& coin) {
  if (swingTimer <= 0) return false;
  if (dt <= 0) return true;  // paused mid-swing: hold the pose
  engine::Transform& tr = transform();
  swingTimer = std::max(0.0f, swingTimer - dt);
  const float f = SmoothStep(1 - swingTimer / turnSwing);
  const Vector3 position = swingStraight_ ? swingFrom_ + (swingTo_ - swingFrom_) * f
                                          : OrbitLerp(swingFrom_, swingTo_, coin, f);
  lastLookAtLerp = swingLookFrom_ + (swingLookTo_ - swingLookFrom_) * f;
  followPosition = position;
  pullBack = 0;
  tr.SetPosition(position);
  if (glm::length(lastLookAtLerp - position) > 1e-6f) tr.LookAt(lastLookAtLerp);
  return true;
}

Vector3 MatchCameraController::SwoopStep(float swoop, float dt, const Vector3& coin,
                                         const CameraTemplate& t) {
  goalTimer.store(swoop - dt);
  lastLookAtLerp = LerpVector(lastLookAtLerp, coin, dt * t.speed * 4.0f);
  return LerpVector(followPosition, coin + 2.0f * math::Up, dt * goalSpeed);
}

Vector3 MatchCameraController::FollowStep(bool direct, bool slowMotion, float dt,
                                          const Vector3& goal, const Vector3& coin,
                                          const CameraTemplate& t) {
  Vector3 position = followPosition;
  const Vector3 target = TargetPosition(goal, coin);
  float e = dt * t.speed;
  if (speedTimer > 0) {
    speedTimer -= dt;
    e *= speedIncrease;
  }
  if (direct) {
    position = target;
  } else if (slowMotion) {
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
  lastLookAtLerp = direct ? lookPoint
                          : LerpVector(lastLookAtLerp, lookPoint,
                                       e * (std::abs(CoinVelocity().z) / 10.0f + 1.0f));
  return position;
}

void MatchCameraController::SetTemplate(const CameraTemplate* cameraTemplate) {
  for (size_t i = 0; i < templates.size(); ++i)
    if (templates[i].get() == cameraTemplate) cameraIndex = static_cast<int>(i);
  Setting::Set(Setting::CameraIndex, cameraIndex);
  UpdateCamera(true);
}

}  // namespace com::quennerbolt::morvantis
