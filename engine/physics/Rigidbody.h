#pragma once
// A body moved by the physics world. Its shape is made of the colliders on its object and on the
// children that have no body of their own. Values set while the body is not in a world are kept
// and applied when it joins one.
#include <memory>

#include "engine/core/GameObject.h"

class btRigidBody;

namespace engine {

class PhysicsWorld;
class Collider;

enum class ForceMode {
  Force = 0,           // a force over the next fixed step (mass-dependent)
  Impulse = 1,         // an instantaneous change of momentum
  VelocityChange = 2,  // an instantaneous change of velocity (mass ignored)
  Acceleration = 3,    // an acceleration over the next fixed step (mass ignored)
};

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float m);
  // Linear and angular drag: the velocity decays by e^(−drag) per second.
  float drag() const { return drag_; }
  void SetDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool v);
  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool v);
  bool detectCollisions() const { return detectCollisions_; }
  void SetDetectCollisions(bool v);
  // Radians per second; faster spins are clamped after each substep.
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float v) { maxAngularVelocity_ = v; }
  // Below both speeds for the world's deactivation time, the body falls asleep.
  float linearSleepThreshold() const { return linearSleep_; }
  float angularSleepThreshold() const { return angularSleep_; }
  void SetSleepThresholds(float linear, float angular);

  // Continuous collision: a fast body sweeps a sphere of `sweptRadiusFraction` × its bounding
  // radius along each substep's motion and stops where the sphere first meets a solid, so it
  // cannot pass through thin parts. Off by default.
  bool continuousCollision() const { return continuous_; }
  void SetContinuousCollision(bool on, float sweptRadiusFraction = 0.5f);

  Vector3 velocity() const;
  void SetVelocity(const Vector3& v);
  Vector3 angularVelocity() const;
  void SetAngularVelocity(const Vector3& w);

  Vector3 position() const;
  Quaternion rotation() const;
  // Centre of mass in the body's local space (the object's origin for now).
  Vector3 centerOfMass() const { return {0, 0, 0}; }
  Vector3 worldCenterOfMass() const { return position(); }

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint,
                          ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

  // What was given the body and not yet applied by a world: forces and torques for the next fixed
  // step, and impulses given while the body is in no world. Taking them clears them (a copy that
  // only shows a body can so learn the push an input gave it and send it elsewhere).
  struct Pending {
    Vector3 force{0}, torque{0}, impulse{0}, angularImpulse{0};
  };
  Pending TakePending() {
    Pending p{pendingForce_, pendingTorque_, pendingImpulse_, pendingAngularImpulse_};
    pendingForce_ = pendingTorque_ = pendingImpulse_ = pendingAngularImpulse_ = Vector3(0);
    return p;
  }

  bool IsSleeping() const;
  void Sleep();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  void ApplyImpulse(const Vector3& linear, const Vector3& angular);

  float mass_ = 1, drag_ = 0, angularDrag_ = 0.05f;
  bool useGravity_ = true, isKinematic_ = false, detectCollisions_ = true;
  float maxAngularVelocity_ = 7;
  float linearSleep_ = 0.05f, angularSleep_ = 0.05f;
  Vector3 velocity_{0}, angularVelocity_{0};
  // Forces and torques for the next fixed step (Force and Acceleration modes).
  Vector3 pendingForce_{0}, pendingTorque_{0};
  // Impulses given before the body joined a world.
  Vector3 pendingImpulse_{0}, pendingAngularImpulse_{0};
  bool sleeping_ = false;
  bool continuous_ = false;
  float sweptFraction_ = 0.5f;
  PhysicsWorld* world_ = nullptr;
  btRigidBody* body_ = nullptr;
};

}  // namespace engine
