// Ray and sphere casts against the world.
#include <cmath>

#include "engine/physics/PhysicsInternal.h"

namespace engine {
using namespace physics;

// ---- queries ----
namespace {
// Whether a cast tests the object of `proxy`: its layer is in the mask, and a trigger only when the
// cast asks for triggers.
bool CastSees(const btBroadphaseProxy* proxy, int mask, bool triggers) {
  // The test is one-way: only the object's group bits are held against the cast's mask. With group
  // 4, a mask of 6 lets the object through (4 & 6 = 4) and a mask of 3 does not.
  if (!(proxy->m_collisionFilterGroup & mask)) return false;
  auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  // An object flagged CF_NO_CONTACT_RESPONSE counts as a trigger here.
  return triggers || !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
}
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  bool triggers;
  RayCallback(const btVector3& a, const btVector3& b, bool t)
      : ClosestRayResultCallback(a, b), triggers(t) {}
  // Replaces Bullet's own two-way filter, so the mask stored on the object has no say in whether a
  // ray sees it.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return CastSees(proxy, m_collisionFilterMask, triggers);
  }
};
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  bool triggers;
  SweepCallback(const btVector3& a, const btVector3& b, bool t)
      : ClosestConvexResultCallback(a, b), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return CastSees(proxy, m_collisionFilterMask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    // Returning the current closest fraction leaves the result as it was, and the sweep goes on to
    // objects farther along. The base method would record fraction 0, and nothing beyond could
    // then be closer.
    if (r.m_hitFraction <= 0) return m_closestHitFraction;  // touched at the start: skipped
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
  }
};
}  // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance, int layerMask, bool hitTriggers) {
  float len = glm::length(direction);
  // A direction this short cannot be normalised. On every false return `hit` keeps its old
  // contents.
  if (len < 1e-12f || maxDistance <= 0) return false;
  Sync();
  Vector3 d = direction / len;
  // The cap gives the ray a finite end even for an infinite maxDistance. From the origin with
  // direction (0, 0, 2) and maxDistance 10, d is (0, 0, 1) and the ray ends at (0, 0, 10).
  btVector3 from = ToBt(origin), to = ToBt(origin + d * std::min(maxDistance, 1e6f));
  RayCallback cb(from, to, hitTriggers);
  cb.m_collisionFilterGroup = -1;
  cb.m_collisionFilterMask = layerMask;
  impl_->world.rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = FromBt(cb.m_hitNormalWorld.normalized());
  // The fraction runs from 0 to 1 along the ray, so it must be scaled by the same capped length
  // that placed `to`: 0.25 of 40 is 10.
  hit.distance = cb.m_closestHitFraction * std::min(maxDistance, 1e6f);
  // Looking with count first keeps operator[] from inserting an entry for an unknown id. Such a
  // hit still returns true, with a null collider.
  hit.collider = impl_->colliders.count(impl_->IdOf(cb.m_collisionObject, -1))
                     ? impl_->colliders[impl_->IdOf(cb.m_collisionObject, -1)].collider
                     : nullptr;
  return true;
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                              RaycastHit& hit, float maxDistance, int layerMask, bool hitTriggers) {
  float len = glm::length(direction);
  if (len < 1e-12f || maxDistance <= 0 || radius <= 0) return false;
  Sync();
  Vector3 d = direction / len;
  float dist = std::min(maxDistance, 1e6f);
  btSphereShape sphere(radius);
  btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  btTransform to(btQuaternion::getIdentity(), ToBt(origin + d * dist));
  SweepCallback cb(from.getOrigin(), to.getOrigin(), hitTriggers);
  cb.m_collisionFilterGroup = -1;
  cb.m_collisionFilterMask = layerMask;
  impl_->world.convexSweepTest(&sphere, from, to, cb, 0);
  if (!cb.hasHit()) return false;
  // This is the contact point on the surface that was struck, not the sphere's centre at that
  // moment.
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = FromBt(cb.m_hitNormalWorld.normalized());
  // Measures how far the centre travelled, so the centre at contact is origin + d * distance.
  // Fraction 0.5 of a 20 long sweep gives 10.
  hit.distance = cb.m_closestHitFraction * dist;
  uint32_t id = impl_->IdOf(cb.m_hitCollisionObject, -1);
  auto it = impl_->colliders.find(id);
  hit.collider = it != impl_->colliders.end() ? it->second.collider : nullptr;
  return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance, int layerMask) {
  // Without a world the cast counts as a miss and `hit` is not written.
  return World() && World()->Raycast(origin, direction, hit, maxDistance, layerMask);
}
bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                         RaycastHit& hit, float maxDistance, int layerMask) {
  return World() && World()->SphereCast(origin, radius, direction, hit, maxDistance, layerMask);
}
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  // With no world the request is dropped, not kept for a later one.
  if (World()) World()->IgnoreLayerCollision(a, b, ignore);
}

}  // namespace engine
