/*
 * Places the coin and turns its physics into CoinEvent records on the queue. After Center, or
 * while the coin is outside, thrown holds back the movement and flip events until the body sleeps;
 * ResetEvents then stores the resting direction. Later rests are compared with that direction to
 * detect a flip. Pin and wall events come straight from collisions and do not wait for thrown.
 */
#include "game/board/CoinController.h"

#include <cmath>

#include "engine/core/Random.h"
#include "game/board/Environment.h"
#include "game/events/EventQueue.h"

namespace com::quennerbolt::morvantis {

using engine::Vector3;

void CoinController::Awake() {
  rb = GetComponent<engine::Rigidbody>();
  // The start pose must be saved before Center, which moves the coin back to it.
  startLocation = transform().position();
  startRotation = transform().eulerAngles();
  if (rb) rb->SetMaxAngularVelocity(50);
  nails = engine::LayerMask::NameToLayer("Nail");
  walls = engine::LayerMask::NameToLayer("Wall");
  Center();
}

void CoinController::Publish(CoinEventType type) { Q::Publish(std::make_shared<CoinEvent>(type)); }

void CoinController::StopMovement() {
  if (rb) {
    rb->SetVelocity(Vector3(0));
    rb->SetAngularVelocity(Vector3(0));
  }
  movementStarted = false;
}

void CoinController::Center() {
  StopMovement();
  transform().SetPosition(startLocation);
  transform().SetEulerAngles(startRotation);
  // Half the time the other face is up.
  if (engine::Random::value() < 0.5f)
    transform().SetRotation(transform().rotation() *
                            engine::math::AngleAxis(180, engine::math::Right));
  if (rb) rb->AddTorque(initialTorque * revolveForce, forceMode);
  thrown = true;
}

void CoinController::SetPosition(const Vector3& position) {
  StopMovement();
  float u = engine::Random::value();
  transform().SetEulerAngles(u < 0.5f ? plane[0] : plane[1]);
  transform().SetPosition(position);
}

void CoinController::Reset() {
  Center();
  rebounds = 0;
}

void CoinController::ThrowIn(const Limits& limits) {
  StopMovement();
  Vector3 p = transform().position();
  Vector3 tl = limits.TopLeft(), br = limits.BottomRight();
  // The side follows the sign of x: a coin at x = -3 goes to the top left corner's x, one at 0 or
  // more to the bottom right's. z is kept but clamped between the two corners.
  float x = p.x < 0 ? tl.x : br.x;
  float y = tl.y;
  float z = p.z;
  if (z > tl.z)
    z = tl.z;
  else if (z < br.z)
    z = br.z;
  float angle = engine::Random::value() < 0.5f ? 90.0f : -90.0f;
  transform().SetRotation(engine::math::AngleAxis(angle, engine::math::Right));
  transform().SetPosition({x, y, z});
  OutOfBounds();
}

void CoinController::SetRotation(const engine::Quaternion& rotation) {
  transform().SetRotation(rotation);
}

int CoinController::GetRebounds() {
  int r = rebounds;
  rebounds = 0;
  return r;
}

void CoinController::ResetEvents() {
  pinCount = 0;
  thrown = false;
  forward = transform().forward();
  movementStarted = false;
}

void CoinController::Update() {
  if (outside) {
    // Set on each frame spent outside, so a coin that comes back must first fall asleep before its
    // movement counts again.
    thrown = true;
    return;
  }
  bool asleep = rb && rb->IsSleeping();
  if (thrown) {
    if (asleep) ResetEvents();
    return;
  }
  if (asleep) {
    // Four pins must be hit within one movement; coming to rest starts the count again.
    pinCount = 0;
    Vector3 r = forward, f = transform().forward();
    float lengths = glm::length(r) * glm::length(f);
    if (lengths < 1e-15f) return;
    // Rounding can push the quotient slightly past 1 or -1, where acos would return NaN.
    float cosine = engine::math::Clamp(glm::dot(r, f) / lengths, -1.0f, 1.0f);
    float angle = std::acos(cosine) * 57.29578f;
    // Opposite directions have cosine -1 and give 180 degrees. Storing the new direction below
    // makes the same rest report its flip once.
    if (angle != 0 && std::abs(angle) >= 178 && std::abs(angle) <= 182) {
      Flip();
      forward = f;
    }
    return;
  }
  if (!movementStarted) {
    movementStarted = true;
    MovementStart();
  }
}

void CoinController::OnCollisionEnter(const engine::Collision& collision) {
  if (!collision.gameObject) return;
  int layer = collision.gameObject->layer;
  if (layer == nails) {
    rebounds += 1;
    pinCount += 1;
    Pin();
    if (pinCount >= 4) {
      FourPins();
      pinCount = 0;
    }
  } else if (layer == walls) {
    rebounds += 1;
    if (collision.gameObject->CompareTag("LateralWall")) Wall();
  }
}

}  // namespace com::quennerbolt::morvantis
