/*
 * Plays one computer turn per Enable. Update waits for the coin to sleep, starts Search as a
 * coroutine and runs two timers while Search keeps its latest candidate in sp. BeginShot then
 * either blunders at once or fixes force, point and direction for the aim display, and Strike
 * applies them when aimSeconds have passed. Both endings clear playing, so nothing more happens
 * until the next Enable. A match controller must be found by then, since Update uses it unchecked.
 */
#include "game/controller/CPUController.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "game/board/CoinContainer.h"
#include "game/board/CoinConstructor.h"
#include "game/controller/AIHelper.h"
#include "game/locale/LocaleManager.h"
#include "game/match/BaseMatchController.h"
#include "game/match/Controller.h"
#include "game/utils/Lottery.h"

namespace com::quennerbolt::morvantis {

using engine::Vector3;

void CPUController::Awake() {
  if (!matchController)
    matchController = gameObject().scene().FindObjectOfType<BaseMatchController>(true);
  physicsMask = engine::LayerMask::GetMask({"Wall", "Nail", "Objective"});
  // A layer index, not a bit mask like physicsMask: Blocked compares it with the layer of the
  // object hit.
  nailLayer = engine::LayerMask::NameToLayer("Nail");
}

void CPUController::Start() {
  if (auto* constructor = gameObject().scene().FindObjectOfType<CoinConstructor>(true))
    coinList = constructor->coinList;
}

float CPUController::AimProgress() const {
  // An aimSeconds of zero or less counts as fully drawn, which also avoids the division.
  if (!aiming_ || !(aimSeconds > 0)) return aiming_ ? 1.0f : 0.0f;
  const float t = engine::math::Clamp01(aimElapsed_ / aimSeconds);
  // Half the time gives 0.5 * 1.5 = 0.75 of the pull.
  return t * (2 - t);  // drawn back quickly at first, settling at full length
}

float CPUController::PowerPercentage() const {
  const float pulled = AimProgress();
  // Squared because the pull grows with the root of aimPower: at power 0.49 the full pull covers
  // 0.7 of the aimPull range, and 0.7 squared is 0.49 again.
  return aimPower * pulled * pulled;
}

Vector3 CPUController::Pointer() const {
  const float pull =
      aimPull.min + (aimPull.max - aimPull.min) * std::sqrt(aimPower) * AimProgress();
  return aimFrom_ - aimDirection_ * pull;
}

float CPUController::Magnitude() const {
  if (!aiming_) return 0;
  const float pull =
      aimPull.min + (aimPull.max - aimPull.min) * std::sqrt(aimPower) * AimProgress();
  // A pull still at its minimum reads as 0, the interface's value for a drag too short to shoot.
  return pull > aimPull.min + 1e-4f ? pull : 0.0f;
}

void CPUController::Enable() {
  if (!matchController) matchController = BaseMatchController::Instance;
  if (!matchController) matchController = Controller::Instance();
  SetEnabled(true);
  playing = true;
  // Halves with each level: 0.16 at level 1, 0.01 at level 5.
  variance = std::pow(2.0f, 5.0f - level) / 100.0f;
  // The latest moment to shoot, with or without a clear path: exactly 1.2 seconds at level 1,
  // between 1.2 and 6 at level 5.
  deltaSeconds = engine::Random::Range(1.2f, 1.2f * level);
  thinkingSeconds = 1;
  aiming_ = false;
  for (auto* animation : controllerAnimations) animation->Show();
  if (turnText) turnText(ui::LocaleManager::Localized("label-thinking"));
}

void CPUController::Disable() {
  StopAllCoroutines();
  searchRoutine = 0;
  playing = false;
  aiStarted = false;
  hasMoved = true;
  // Drops a shot that is shown but not yet struck.
  aiming_ = false;
  SetEnabled(false);
  for (auto* animation : controllerAnimations) animation->Hide();
}

void CPUController::Update() {
  if (!playing) return;
  if (aiming_) {
    aimElapsed_ += engine::Time::deltaTime();
    if (aimElapsed_ >= aimSeconds) Strike();
    return;
  }
  auto* coin = matchController->CurrentCoin();
  // Neither timer runs while the coin is still moving.
  if (!coin || !coin->Body->IsSleeping()) return;
  if (!aiStarted) {
    aiStarted = true;
    // Must be cleared before Search starts, because Search ends as soon as it sees it set.
    hasMoved = false;
    sp = ShootProperties();
    searchRoutine = StartCoroutine(Search());
    return;
  }
  float dt = engine::Time::deltaTime();
  thinkingSeconds -= dt;
  if (thinkingSeconds <= 0 && sp.trueShot) {
    BeginShot();
    return;
  }
  deltaSeconds -= dt;
  if (deltaSeconds <= 0) BeginShot();
}

engine::Routine CPUController::Search() {
  Vector3 target = matchController->GoalPosition();
  Vector3 from = matchController->CurrentCoin()->transform().position();
  Vector3 v = target - from;
  float tryMag = glm::length(v);
  Vector3 direction = tryMag > 0.00001f ? v / tryMag : Vector3{0, 0, 0};
  // The straight line to the goal stands as the candidate until the first test, so a deadline shot
  // has a direction.
  sp = ShootProperties(0, tryMag, direction);
  co_await engine::NextFrame();
  AIHelper helper(tryMag, direction);
  for (;;) {
    if (hasMoved || !enabled()) co_return;
    if (!Blocked(helper.currentDirection)) {
      sp = helper.SuccessAngle();
      co_return;
    }
    // The argument shrinks with the level, from 2.5 at level 1 to 0.5 at level 5.
    sp = helper.NextAngle((6.0f - level) * 0.5f);
    co_await engine::Wait{0.01f};
  }
}

// Sweeps a sphere of the coin's half width up to 20 units. Only the first hit counts, so a nail
// behind a wall or the objective does not block. Needs a coin in play.
bool CPUController::Blocked(const Vector3& direction) const {
  auto* coin = matchController->CurrentCoin();
  float radius = coin->Collider->bounds().extents.x;
  engine::RaycastHit hit;
  if (!engine::Physics::SphereCast(coin->transform().position(), radius, direction, hit, 20.0f,
                                   physicsMask))
    return false;
  return hit.collider->gameObject().layer == nailLayer;
}

Vector3 CPUController::ShootDirection() const {
  float r = engine::Random::Range(-variance / 2.0f, variance / 2.0f);
  // With tryMag 6 the yaw is about 1 at level 1 and 0.2 at level 5, before the random share r.
  float yaw = (1.0f + r) * (6.0f - level) * (sp.tryMag / 30.0f);
  return AIHelper::Turn(sp.tryDirection, yaw);
}

bool CPUController::DoSomethingStupid() {
  float x = engine::Random::Range(0.0f, 100.0f);
  if (!IsBlunder(x)) return false;
  const utils::Interval& band = Lottery::Chance(0.5f) ? stupidForceHigh : stupidForceLow;
  float f = band.min + (band.max - band.min) * engine::Random::value();
  float dy = stupidImpactY.min + (stupidImpactY.max - stupidImpactY.min) * engine::Random::value();
  Vector3 d = ShootDirection();
  if (glm::length(d) > 0) d = glm::normalize(d);
  auto* body = matchController->CurrentCoin()->Body;
  // An impulse acts whole at once, while Strike's force acts over a fixed step, so the blunder
  // bands are not on the scale of minForce and maxForce.
  body->AddForceAtPosition(d * f, body->position() + body->centerOfMass() + Vector3{0, dy, 0},
                           engine::ForceMode::Impulse);
  return true;
}

void CPUController::Shoot() {
  BeginShot();
  // After a blunder aiming_ is false, so the coin is not struck twice.
  if (aiming_) Strike();
}

void CPUController::BeginShot() {
  // The outside test comes first, so a throw-in never blunders here.
  if (!matchController->IsOutside() && DoSomethingStupid()) {
    // A blunder is a slip of the hand: struck at once, nothing shown.
    ++shots;
    ++blunders;
    matchController->Shot();
    playing = false;
    aiStarted = false;
    return;
  }
  // Ends a running Search, which would otherwise go on replacing sp.
  hasMoved = true;
  auto* body = matchController->CurrentCoin()->Body;
  float reference = coinList ? coinList->referenceWeight : 0.6f;
  // For a coin of the reference weight, tryMag 6 gives 300; below 2 the minimum holds, above 14
  // the maximum.
  float force = std::clamp(body->mass() / reference * (sp.tryMag * 50.0f), minForce, maxForce);
  force *= 1.0f + engine::Random::Range(-variance, variance);
  // Each call draws a new stray, so the result is kept and the shown aim matches the strike.
  Vector3 a = ShootDirection();
  Vector3 q = body->position();
  shotThrowIn_ = matchController->IsOutside();
  Vector3 flat{a.x, 0, a.z};
  aimDirection_ = glm::length(flat) > 1e-6f ? glm::normalize(flat) : Vector3{0, 0, 1};
  if (shotThrowIn_) {
    // Only ever lowers the force, so a weak throw-in stays weak.
    force = std::min(force, LobForce(body->mass(), throwInReach * sp.tryMag));
    Vector3 n = glm::length(a) > 0 ? glm::normalize(a) : a;
    a = glm::normalize(a + 1.5f * engine::math::Up) / 1.5f;
    q = q - n;
  }
  shotForce_ = a * force;
  shotPoint_ = q;
  aimFrom_ = body->position();
  // The random spread comes after the clamp and can lift force above maxForce, hence the limit to
  // 1.
  aimPower = maxForce > 0 ? engine::math::Clamp01(force / maxForce) : 1.0f;
  aimElapsed_ = 0;
  aiming_ = true;
}

// The throw-in's force a·F has |a| = 1/1.5 and rises at atan(1.5) over the board; acting for one
// fixed step it gives the coin the speed v = F·dt / (1.5·m), which carries it v²·sin 2θ / g.
float CPUController::LobForce(float mass, float distance) {
  const auto* world = engine::PhysicsWorld::Current();
  const float g = world ? std::abs(world->settings().gravity.y) : 9.81f;
  const float sin2Theta = 2 * 1.5f / (1 + 1.5f * 1.5f);
  // For g 9.81 and distance 3, sin2Theta is 3 / 3.25, about 0.923, and v about 5.65.
  const float v = std::sqrt(g * std::max(distance, 0.0f) / sin2Theta);
  return 1.5f * mass * v / engine::Time::fixedDeltaTime();
}

// Applies the stored force and point unchanged; only the body is looked up again.
void CPUController::Strike() {
  aiming_ = false;
  if (shotThrowIn_) ++throwIns;
  auto* body = matchController->CurrentCoin()->Body;
  body->AddForceAtPosition(shotForce_, shotPoint_, engine::ForceMode::Force);
  ++shots;
  matchController->Shot();
  playing = false;
  aiStarted = false;
}

}  // namespace com::quennerbolt::morvantis
