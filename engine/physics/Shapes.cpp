// The Bullet shapes of the collider kinds, at a transform's scale.
#include <cmath>

#include "engine/physics/PhysicsInternal.h"

namespace engine {
using namespace physics;

// ---- shapes ----
std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const Vector3& s) const {
  // Bullet takes half extents, and abs lets a mirrored scale work: size 2 at scale -3 gives 3.
  Vector3 h = glm::abs(size_ * s) * 0.5f;
  // The floor keeps a flat box from having zero thickness.
  h = glm::max(h, Vector3(1e-4f));
  auto shape = std::make_unique<btBoxShape>(ToBt(h));
  // The margin follows the thinnest side, since a fixed one could be larger than a thin box.
  shape->setMargin(Margin(std::min({h.x, h.y, h.z})));
  return shape;
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const Vector3& s) const {
  // A sphere must stay round, so the largest axis scale wins: radius 0.5 at scale (1, 2, -3)
  // becomes 1.5.
  float k = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
  return std::make_unique<btSphereShape>(std::max(1e-4f, radius_ * k));
}

std::unique_ptr<btCollisionShape> CylinderCollider::MakeShape(const Vector3& s) const {
  Vector3 a = glm::abs(s);
  std::unique_ptr<btCylinderShape> shape;
  float r, h;
  // 0 is the X axis, 2 is Z and any other value is Y. The height scales along the axis, the radius
  // by the larger of the other two.
  switch (direction_) {
    case 0:
      r = radius_ * std::max(a.y, a.z), h = height_ * 0.5f * a.x;
      shape = std::make_unique<btCylinderShapeX>(btVector3(h, r, r));
      break;
    case 2:
      r = radius_ * std::max(a.x, a.y), h = height_ * 0.5f * a.z;
      shape = std::make_unique<btCylinderShapeZ>(btVector3(r, r, h));
      break;
    default:
      r = radius_ * std::max(a.x, a.z), h = height_ * 0.5f * a.y;
      shape = std::make_unique<btCylinderShape>(btVector3(r, h, r));
      break;
  }
  shape->setMargin(Margin(std::min(r, h)));
  return shape;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const Vector3& s) const {
  Vector3 a = glm::abs(s);
  float along = direction_ == 0 ? a.x : direction_ == 2 ? a.z : a.y;
  float across = direction_ == 0   ? std::max(a.y, a.z)
                 : direction_ == 2 ? std::max(a.x, a.y)
                                   : std::max(a.x, a.z);
  float r = std::max(1e-4f, radius_ * across);
  // height_ includes both caps, while Bullet wants the length between their centres: height 2 with
  // radius 0.5 leaves 1. A height below the diameter leaves 0, a plain sphere.
  float cyl = std::max(0.0f, height_ * along - 2 * r);
  if (direction_ == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
  if (direction_ == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
  return std::make_unique<btCapsuleShape>(r, cyl);
}

}  // namespace engine
