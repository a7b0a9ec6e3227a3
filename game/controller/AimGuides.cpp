/*
 * Draws two aids from a controller's aim in LateUpdate: a bar that fills with power and boost, and
 * a row of dots along the shot. Both start with the same Aiming test and hide when it fails. The
 * bar sizes its quads through Span, while the dots take their reach from a sphere cast that starts
 * at the current coin.
 */
#include "game/controller/AimGuides.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "game/board/CoinContainer.h"
#include "game/controller/ControllerAnimation.h"
#include "game/controller/PointerInputController.h"

namespace com::quennerbolt::morvantis::controller {

namespace {
bool Aiming(const IInputController* c) {
  return c && c->IsEnabled() && c->State() == PointerState::Aiming && c->Magnitude() > 0;
}
// Places a quad lying along the parent's forward axis so that it runs from `from` to `from` +
// `length` (its own length being one unit).
void Span(engine::GameObject* quad, float from, float length) {
  if (!quad) return;
  auto& t = quad->transform();
  engine::Vector3 p = t.localPosition();
  // The quad scales about its centre, so the centre must move by half the length to keep the near
  // end at `from`: at half power and length 1.1 the fill runs from -0.55 to 0, centred at -0.275.
  p.z = from + length * 0.5f;
  t.SetLocalPosition(p);
  engine::Vector3 s = t.localScale();
  s.y = std::max(length, 1e-4f);  // the quad's height lies along the parent's forward axis
  t.SetLocalScale(s);
  quad->SetActive(length > 1e-4f);
}
}  // namespace

void PowerGauge::SetShown(bool value) {
  // shown_ starts true, so the first frame without an aim hides the pieces. Later calls with an
  // unchanged value return here and leave alone the parts Span has switched off.
  if (shown_ == value) return;
  shown_ = value;
  for (auto* p : pieces)
    if (p) p->SetActive(value);
}

void PowerGauge::LateUpdate() {
  const bool aiming = Aiming(controller);
  SetShown(aiming);
  if (!aiming) {
    shownPower = shownBoost = 0;
    return;
  }
  shownPower = engine::math::Clamp01(controller->PowerPercentage());
  shownBoost = engine::math::Clamp01(controller->Boost());
  const float start = -length * 0.5f;
  Span(fill, start, length * shownPower);
  Span(boostFill, start + length, boostLength * shownBoost);
  if (fill)
    if (auto* r = fill->GetComponent<engine::MeshRenderer>())
      r->material().SetColor(engine::Color::Lerp(minColor, maxColor, shownPower));
  if (boostFill)
    if (auto* r = boostFill->GetComponent<engine::MeshRenderer>())
      r->material().SetColor(boostColor);
}

void ShotGuide::Awake() {
  if (!mask) mask = engine::LayerMask::GetMask({"Nail", "Wall"});
}

int ShotGuide::VisibleDots() const {
  int n = 0;
  for (auto* d : dots) n += d && d->activeInHierarchy() ? 1 : 0;
  return n;
}

void ShotGuide::LateUpdate() {
  shownLength = 0;
  const bool aiming = Aiming(controller);
  auto* coin = CurrentCoin();
  engine::Vector3 direction = aiming ? controller->Direction() : engine::Vector3{0, 0, 0};
  direction.y = 0;
  // The length is tested before normalize, which has no valid result for a zero vector.
  if (!aiming || !coin || glm::dot(direction, direction) < 1e-8f) {
    for (auto* d : dots)
      if (d) d->SetActive(false);
    return;
  }
  direction = glm::normalize(direction);
  if (!mask) mask = engine::LayerMask::GetMask({"Nail", "Wall"});  // layers defined after creation
  const engine::Vector3 from = coin->transform().position();
  const float radius = coin->Collider ? coin->Collider->bounds().extents.x : 0.25f;
  float reach = maxLength;
  engine::RaycastHit hit;
  // The sphere has the coin's radius, so hit.distance is how far the coin's centre can travel, not
  // the gap to the obstacle's surface.
  if (engine::Physics::SphereCast(from, radius, direction, hit, maxLength, mask))
    reach = std::min(reach, hit.distance);
  shownLength = reach;
  // The dots start past the coin's rim and end where the coin would first touch something.
  float at = radius + spacing * 0.5f;
  // With radius 0.25 and spacing 0.22 the dots stand at 0.36, 0.58, 0.80 and so on; a reach of 0.7
  // shows the first two.
  for (auto* d : dots) {
    if (!d) continue;
    const bool on = at <= reach;
    d->SetActive(on);
    if (on) d->transform().SetPosition(from + direction * at + engine::Vector3{0, -0.01f, 0});
    at += spacing;
  }
}

}  // namespace com::quennerbolt::morvantis::controller
