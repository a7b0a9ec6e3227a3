#pragma once
// Colliders: the shapes objects collide with. A collider belongs to the nearest Rigidbody on its
// object or a parent; without one it is static (it follows its transform when that is moved).
// A trigger collider reports OnTriggerEnter/Exit and pushes nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/GameObject.h"

class btCollisionShape;

namespace engine {

class Rigidbody;
class PhysicsWorld;

// Surface properties. Two touching colliders use the mean of their values.
struct PhysicMaterial {
  float friction = 0.6f;
  float bounciness = 0.0f;
  // Rolling resistance of round shapes (0: none).
  float rollingFriction = 0.0f;
  bool operator==(const PhysicMaterial&) const = default;
};

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool value);
  const PhysicMaterial& material() const { return material_; }
  void SetMaterial(const PhysicMaterial& m);
  // Offset of the shape in the object's local space.
  Vector3 center() const { return center_; }
  void SetCenter(const Vector3& c);

  // World-space bounds of the shape (from its transform when it is not in a physics world).
  Bounds bounds() const;
  // The Rigidbody the collider moves with, or nullptr for a static collider.
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;

  // Internal: the shape at the given world scale, in the collider's own frame (centre applied by
  // the caller). Made by each kind.
  virtual std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) const = 0;

 protected:
  Collider() = default;
  // Geometry changed: the world rebuilds the shape.
  void Changed();

 private:
  friend class PhysicsWorld;
  bool isTrigger_ = false;
  PhysicMaterial material_;
  Vector3 center_{0};
  PhysicsWorld* world_ = nullptr;
  uint32_t id_ = 0;
};

class BoxCollider : public Collider {
 public:
  explicit BoxCollider(Vector3 size = {1, 1, 1}) : size_(size) {}
  Vector3 size() const { return size_; }
  std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) const override;

 private:
  Vector3 size_;
};

class SphereCollider : public Collider {
 public:
  explicit SphereCollider(float radius = 0.5f) : radius_(radius) {}
  float radius() const { return radius_; }
  std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) const override;

 private:
  float radius_;
};

// Axis: 0 = x, 1 = y, 2 = z. `height` is the whole length along the axis.
class CylinderCollider : public Collider {
 public:
  CylinderCollider(float radius = 0.5f, float height = 1.0f, int direction = 1)
      : radius_(radius), height_(height), direction_(direction) {}
  float radius() const { return radius_; }
  float height() const { return height_; }
  int direction() const { return direction_; }
  std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) const override;

 private:
  float radius_, height_;
  int direction_;
};

// `height` includes both caps.
class CapsuleCollider : public Collider {
 public:
  CapsuleCollider(float radius = 0.5f, float height = 2.0f, int direction = 1)
      : radius_(radius), height_(height), direction_(direction) {}
  float radius() const { return radius_; }
  float height() const { return height_; }
  int direction() const { return direction_; }
  std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) const override;

 private:
  float radius_, height_;
  int direction_;
};

// One point of a contact.
struct ContactPoint {
  Vector3 point{0};
  // Points away from the other collider, towards this one.
  Vector3 normal{0};
  float separation = 0;
};

// What OnCollisionEnter/Exit receive: the other side of the contact.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // its body, or nullptr when static
  GameObject* gameObject = nullptr;  // its object
  Transform* transform() const { return gameObject ? &gameObject->transform() : nullptr; }
  // Velocity of the other side relative to this one, just before the contact began.
  Vector3 relativeVelocity{0};
  std::vector<ContactPoint> contacts;
};

}  // namespace engine
