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
  nailLayer = engine::LayerMask::NameToLayer("Nail");
}

void CPUController::Start() {
  if (auto* constructor = gameObject().scene().FindObjectOfType<CoinConstructor>(true))
    coinList = constructor->coinList;
}

Vector3 CPUController::Start() const {
  throw std::logic_error("CPUController: Start is not implemented");
}

void CPUController::Enable() {
  if (!matchController) matchController = BaseMatchController::Instance;
  if (!matchController) matchController = Controller::Instance();
  SetEnabled(true);
  playing = true;
  variance = std::pow(2.0f, 5.0f - level) / 100.0f;
  deltaSeconds = engine::Random::Range(1.2f, 1.2f * level);
  thinkingSeconds = 1;
  if (turnText) turnText(ui::LocaleManager::Localized("label-thinking"));
}

void CPUController::Disable() {
  StopAllCoroutines();
  searchRoutine = 0;
  playing = false;
  aiStarted = false;
  hasMoved = true;
  SetEnabled(false);
}

void CPUController::Update() {
  if (!playing) return;
  auto* coin = matchController->CurrentCoin();
  if (!coin || !coin->Body->IsSleeping()) return;
  if (!aiStarted) {
    aiStarted = true;
    hasMoved = false;
    sp = ShootProperties();
    searchRoutine = StartCoroutine(Search());
    return;
  }
  float dt = engine::Time::deltaTime();
  thinkingSeconds -= dt;
  if (thinkingSeconds <= 0 && sp.trueShot) {
    Shoot();
    return;
  }
  deltaSeconds -= dt;
  if (deltaSeconds <= 0) Shoot();
}

engine::Routine CPUController::Search() {
  Vector3 target = matchController->GoalPosition();
  Vector3 from = matchController->CurrentCoin()->transform().position();
  Vector3 v = target - from;
  float tryMag = glm::length(v);
  Vector3 direction = tryMag > 0.00001f ? v / tryMag : Vector3{0, 0, 0};
  sp = ShootProperties(0, tryMag, direction);
  co_await engine::NextFrame();
  AIHelper helper(tryMag, direction);
  for (;;) {
    if (hasMoved || !enabled()) co_return;
    if (!Blocked(helper.currentDirection)) {
      sp = helper.SuccessAngle();
      co_return;
    }
    sp = helper.NextAngle((6.0f - level) * 0.5f);
    co_await engine::Wait{0.01f};
  }
}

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
  body->AddForceAtPosition(d * f, body->position() + body->centerOfMass() + Vector3{0, dy, 0},
                           engine::ForceMode::Impulse);
  return true;
}

void CPUController::Shoot() {
  if (!matchController->IsOutside() && DoSomethingStupid()) {
    ++shots;
    ++blunders;
    matchController->Shot();
    playing = false;
    aiStarted = false;
    return;
  }
  hasMoved = true;
  auto* body = matchController->CurrentCoin()->Body;
  float reference = coinList ? coinList->referenceWeight : 0.6f;
  float force = std::clamp(body->mass() / reference * (sp.tryMag * 50.0f), minForce, maxForce);
  force *= 1.0f + engine::Random::Range(-variance, variance);
  Vector3 a = ShootDirection();
  Vector3 q = body->position();
  if (matchController->IsOutside()) {
    ++throwIns;
    Vector3 n = glm::length(a) > 0 ? glm::normalize(a) : a;
    a = glm::normalize(a + 1.5f * engine::math::Up) / 1.5f;
    q = q - n;
  }
  body->AddForceAtPosition(a * force, q, engine::ForceMode::Force);
  ++shots;
  matchController->Shot();
  playing = false;
  aiStarted = false;
}

}  // namespace com::quennerbolt::morvantis
