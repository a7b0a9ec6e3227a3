// Rigid bodies: their settings, velocities, forces and sleep.
#include <cmath>

#include "engine/physics/PhysicsInternal.h"

namespace engine {
using namespace physics;

// ---- Rigidbody ----
Rigidbody::Rigidbody() = default;
// A body can be destroyed while still in a world, so it is taken out here as well as in OnDisable.
Rigidbody::~Rigidbody() {
  if (world_) world_->Remove(this);
}
// With no current world the body stays out, and the setters then only fill its fields.
void Rigidbody::OnEnable() {
  if (auto* w = PhysicsWorld::Current()) w->Add(this);
}
void Rigidbody::OnDisable() {
  if (world_) world_->Remove(this);
}
// The field is written before BodyChanged, which gets just this pointer and so has to find the new
// value in the object. The other setters that call it keep the same order.
void Rigidbody::SetMass(float m) {
  mass_ = m;
  if (world_) world_->BodyChanged(this);
}
void Rigidbody::SetDrag(float d) {
  drag_ = d;
  if (world_) world_->BodyChanged(this);
}
void Rigidbody::SetAngularDrag(float d) {
  angularDrag_ = d;
  if (world_) world_->BodyChanged(this);
}
void Rigidbody::SetUseGravity(bool v) {
  useGravity_ = v;
  if (world_) world_->BodyChanged(this);
}
void Rigidbody::SetKinematic(bool v) {
  isKinematic_ = v;
  if (world_) world_->BodyChanged(this);
}
void Rigidbody::SetDetectCollisions(bool v) {
  detectCollisions_ = v;
  if (world_) world_->BodyChanged(this);
}
// Both settings are stored before the test of body_, so they are not lost when there is no Bullet
// body yet.
void Rigidbody::SetContinuousCollision(bool on, float fraction) {
  continuous_ = on;
  sweptFraction_ = fraction;
  if (!body_) return;
  btVector3 c;
  btScalar radius = 0;
  body_->getCollisionShape()->getBoundingSphere(c, radius);
  // The radius comes from the shape the body has now. With a bounding radius of 1 and a fraction
  // of 0.5, the swept sphere has radius 0.5 and the sweep starts once a substep moves the body
  // more than 0.1. A threshold of 0 turns Bullet's sweep off.
  body_->setCcdSweptSphereRadius(on ? radius * fraction : 0);
  body_->setCcdMotionThreshold(on ? radius * 0.1f : 0);
}
void Rigidbody::SetSleepThresholds(float linear, float angular) {
  linearSleep_ = linear;
  angularSleep_ = angular;
  if (body_) body_->setSleepingThresholds(linear, angular);
}
// While a Bullet body exists its velocity is the current one; velocity_ holds just the last value
// set through this class.
Vector3 Rigidbody::velocity() const {
  return body_ ? FromBt(body_->getLinearVelocity()) : velocity_;
}
void Rigidbody::SetVelocity(const Vector3& v) {
  velocity_ = v;
  if (!body_) return;
  // Bullet does not move a sleeping body, so a non-zero velocity has to wake it first. Setting
  // zero leaves a sleeping body asleep.
  if (v != Vector3(0)) body_->activate(true);
  body_->setLinearVelocity(ToBt(v));
}
Vector3 Rigidbody::angularVelocity() const {
  return body_ ? FromBt(body_->getAngularVelocity()) : angularVelocity_;
}
void Rigidbody::SetAngularVelocity(const Vector3& w) {
  angularVelocity_ = w;
  if (!body_) return;
  if (w != Vector3(0)) body_->activate(true);
  body_->setAngularVelocity(ToBt(w));
}
Vector3 Rigidbody::position() const {
  return body_ ? FromBt(body_->getWorldTransform().getOrigin()) : transform().position();
}
Quaternion Rigidbody::rotation() const {
  return body_ ? FromBt(body_->getWorldTransform().getRotation()) : transform().rotation();
}
// sleeping_ answers only while there is no Bullet body; after that Bullet's activation state
// decides.
bool Rigidbody::IsSleeping() const {
  if (!body_) return sleeping_;
  return body_->getActivationState() == ISLAND_SLEEPING;
}
// Velocities are cleared in the fields and in Bullet, so the body does not resume its old motion
// when something wakes it.
void Rigidbody::Sleep() {
  sleeping_ = true;
  velocity_ = angularVelocity_ = Vector3(0);
  if (!body_) return;
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  body_->setActivationState(ISLAND_SLEEPING);
}
// With a Bullet body the impulse acts at once. Without one, impulses add up in the pending fields
// until they are taken.
void Rigidbody::ApplyImpulse(const Vector3& linear, const Vector3& angular) {
  sleeping_ = false;
  if (!body_) {
    pendingImpulse_ += linear;
    pendingAngularImpulse_ += angular;
    return;
  }
  body_->activate(true);
  body_->applyCentralImpulse(ToBt(linear));
  body_->applyTorqueImpulse(ToBt(angular));
}
// Force and Acceleration collect in pendingForce_ and fall through to the wake-up at the end. The
// two impulse modes return early because ApplyImpulse does its own waking.
void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force:
      pendingForce_ += f;
      break;
    case ForceMode::Acceleration:
      // The mass is applied at the time of the call, so a later SetMass does not rescale what is
      // already pending.
      pendingForce_ += f * mass_;
      break;
    case ForceMode::Impulse:
      ApplyImpulse(f, Vector3(0));
      return;
    case ForceMode::VelocityChange:
      // Momentum is mass times velocity: for a mass of 2, a change of 3 becomes an impulse of 6.
      ApplyImpulse(f * mass_, Vector3(0));
      return;
  }
  sleeping_ = false;
  if (body_) body_->activate(true);
}
void Rigidbody::AddForceAtPosition(const Vector3& f, const Vector3& p, ForceMode mode) {
  // The lever arm runs from the centre of mass to the point. An arm of (2, 0, 0) and a force of
  // (0, 3, 0) give a torque of (0, 0, 6); a force whose line passes through the centre gives none.
  Vector3 torque = glm::cross(p - worldCenterOfMass(), f);
  switch (mode) {
    case ForceMode::Force:
      pendingForce_ += f;
      pendingTorque_ += torque;
      break;
    case ForceMode::Acceleration:
      pendingForce_ += f * mass_;
      // Here `torque` was built from an acceleration, so it needs the same mass factor as the
      // force to stay the torque of that force.
      pendingTorque_ += torque * mass_;
      break;
    case ForceMode::Impulse:
      ApplyImpulse(f, torque);
      return;
    case ForceMode::VelocityChange:
      ApplyImpulse(f * mass_, torque * mass_);
      return;
  }
  sleeping_ = false;
  if (body_) body_->activate(true);
}
void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force:
      pendingTorque_ += t;
      break;
    case ForceMode::Acceleration:
      pendingTorque_ += t * mass_;
      break;  // approximation: no inertia scaling
    case ForceMode::Impulse:
      ApplyImpulse(Vector3(0), t);
      return;
    case ForceMode::VelocityChange:
      ApplyImpulse(Vector3(0), t * mass_);
      return;
  }
  sleeping_ = false;
  if (body_) body_->activate(true);
}

}  // namespace engine
