// Colliders: their settings, their joining the world and their bounds.
#include <cmath>

#include "engine/physics/PhysicsInternal.h"

namespace engine {
using namespace physics;

// ---- Collider ----
Collider::~Collider() {
  // Covers a collider that dies while still in a world, so the world is not left with a pointer to
  // it.
  if (world_) world_->Remove(this);
}
void Collider::SetTrigger(bool v) {
  if (isTrigger_ == v) return;
  isTrigger_ = v;
  Changed();
}
void Collider::SetMaterial(const PhysicMaterial& mt) {
  if (material_ == mt) return;
  material_ = mt;
  Changed();
}
void Collider::SetCenter(const Vector3& c) {
  center_ = c;
  Changed();
}
void Collider::Changed() {
  if (world_) world_->ColliderChanged(this);
}
Rigidbody* Collider::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }
void Collider::OnEnable() {
  if (auto* w = PhysicsWorld::Current()) w->Add(this);
}
void Collider::OnDisable() {
  if (world_) world_->Remove(this);
}
Bounds Collider::bounds() const {
  // Extents are half sizes along the world axes, so each branch works out how far the rotated
  // shape reaches along x, y and z.
  Bounds b;
  Vector3 scale = glm::abs(transform().lossyScale());
  Quaternion q = transform().rotation();
  b.center = transform().TransformPoint(center_);
  auto round = [&](float radius, float halfLength, int direction, float across, float along) {
    // Exact bounds of a rotated cylinder (or capsule core) of this radius and half length.
    Vector3 axis = q * (direction == 0 ? math::Right : direction == 2 ? math::Forward : math::Up);
    float r = radius * across, h = halfLength * along;
    // A disc of radius r reaches r × sqrt(1 - axis_i²) along world axis i: nothing along its own
    // axis, the full r across it. The max keeps rounding errors from making the root's input
    // negative.
    for (int i = 0; i < 3; ++i)
      b.extents[i] = std::abs(axis[i]) * h + r * std::sqrt(std::max(0.0f, 1 - axis[i] * axis[i]));
  };
  auto acrossAlong = [&](int direction, float& across, float& along) {
    along = direction == 0 ? scale.x : direction == 2 ? scale.z : scale.y;
    // The radius takes the larger of the two cross scales, so the shape stays round under uneven
    // scale.
    across = direction == 0   ? std::max(scale.y, scale.z)
             : direction == 2 ? std::max(scale.x, scale.y)
                              : std::max(scale.x, scale.z);
  };
  if (auto* c = dynamic_cast<const CylinderCollider*>(this)) {
    float across, along;
    acrossAlong(c->direction(), across, along);
    round(c->radius(), c->height() * 0.5f, c->direction(), across, along);
  } else if (auto* k = dynamic_cast<const CapsuleCollider*>(this)) {
    float across, along;
    acrossAlong(k->direction(), across, along);
    // round() multiplies by `along` again, hence the division below. Upright with radius 0.5,
    // height 2 and scale 1, the half core is 0.5, the y extent 0.5 + 0.5 = 1 and the x extent 0.5.
    float r = k->radius() * across;
    // The core cylinder, then the caps: |axis_i| × half core + r along every world axis.
    round(k->radius(), std::max(0.0f, k->height() * along * 0.5f - r) / std::max(along, 1e-6f),
          k->direction(), across, along);
    Vector3 axis = q * (k->direction() == 0   ? math::Right
                        : k->direction() == 2 ? math::Forward
                                              : math::Up);
    for (int i = 0; i < 3; ++i)
      b.extents[i] += r * (1 - std::sqrt(std::max(0.0f, 1 - axis[i] * axis[i])));
  } else if (auto* s = dynamic_cast<const SphereCollider*>(this)) {
    b.extents = Vector3(s->radius() * std::max({scale.x, scale.y, scale.z}));
  } else if (auto* x = dynamic_cast<const BoxCollider*>(this)) {
    Vector3 h = x->size() * scale * 0.5f;
    // Column j of m is the box's axis j in world space. A unit cube turned 45° about y reaches 0.5
    // × 0.707 + 0.5 × 0.707 = 0.707 along x.
    Matrix4 m = glm::toMat4(q);
    for (int i = 0; i < 3; ++i)
      b.extents[i] = std::abs(m[0][i]) * h.x + std::abs(m[1][i]) * h.y + std::abs(m[2][i]) * h.z;
  } else {
    // Other kinds measure a temporary Bullet shape, whose middle need not lie at center_.
    auto shape = MakeShape(transform().lossyScale());
    btVector3 lo, hi;
    shape->getAabb(WorldOf(transform(), center_), lo, hi);
    b.center = FromBt((lo + hi) * 0.5f);
    b.extents = FromBt((hi - lo) * 0.5f);
  }
  return b;
}

}  // namespace engine
