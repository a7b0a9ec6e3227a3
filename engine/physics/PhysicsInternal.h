#pragma once
// The physics world's own state, shared by its source files (not for use outside engine/physics):
// conversions to and from Bullet, the entries the world keeps for each collider and body, and the
// Bullet world itself.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/Physics.h"

extern btScalar gDeactivationTime;

namespace engine::physics {

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

inline btTransform WorldOf(const Transform& t, const Vector3& center) {
  Quaternion r = t.rotation();
  Vector3 p = t.TransformPoint(center);
  return btTransform(ToBt(r), ToBt(p));
}

// Static–static pairs never touch; everything else follows the layer matrix (group/mask).
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
    if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
    auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
    if (a->isStaticObject() && b->isStaticObject()) return false;
    // Triggers only need to know whether they overlap: the world tests them itself, without the
    // contact points and penetration depths Bullet would compute.
    return !(a->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) &&
           !(b->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
  }
};

// A collision margin that suits a shape this thin.
inline float Margin(float smallestHalfExtent) {
  return std::min(0.04f, std::max(1e-4f, 0.1f * smallestHalfExtent));
}

// What a Bullet object's user index says its user pointer is.
constexpr int kStaticEntry = 1;
constexpr int kBodyEntry = 2;

struct ColliderEntry {
  Collider* collider = nullptr;
  uint32_t id = 0;
  Rigidbody* owner = nullptr;  // nullptr: static
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // statics only
  Vector3 scale{1};
  uint64_t stamp = 0;
  bool dirty = true;
};

struct BodyEntry {
  Rigidbody* rb = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<uint32_t> colliders;
  bool trigger = false;
  uint64_t stamp = 0;
  Vector3 scale{1};
  Vector3 preVelocity{0};
  bool kinematic = false, detect = true;  // as built
  bool dirty = true;
};

}  // namespace engine::physics

namespace engine {

struct PhysicsWorld::Impl {
  // Bullet's default pools hold 4096 manifolds and algorithms (3.6 MB); a board has a few dozen
  // bodies and statics, and a full pool only falls back to the general allocator.
  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }
  btDefaultCollisionConfiguration config{PoolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  physics::PairFilter filter;
  std::unordered_map<uint32_t, physics::ColliderEntry> colliders;
  std::unordered_map<Rigidbody*, physics::BodyEntry> bodies;
  uint32_t nextId = 1;
  bool structureDirty = false;
  // The trigger objects (static trigger colliders, and the first collider of each trigger body).
  std::vector<uint32_t> triggers;
  bool triggersDirty = true;
  // Scratch for the contact diff.
  struct Touch {
    PairKey key;
    btPersistentManifold* manifold;
    bool swapped;  // the manifold's body0 is key.b
  };
  std::vector<Touch> touches;
  std::vector<PairKey> now;
  // Pairs with contact points (touching or about to): the bodies' velocities when the pair was
  // first seen, so a contact reports the speed it came in with, not the speed left after the
  // solver began to slow it down.
  struct Approach {
    PairKey key;
    Vector3 va, vb;
  };
  std::vector<Approach> approach, approachNext;

  // The velocity a collider's body had before the current substep (zero for a static).
  Vector3 VelocityBefore(uint32_t id) const;
  void Describe(uint32_t self, uint32_t other, Collision& out) const;

  uint32_t IdOf(const btCollisionObject* o, int childIndex) const {
    if (o->getUserIndex() == physics::kStaticEntry)
      return static_cast<const physics::ColliderEntry*>(o->getUserPointer())->id;
    auto* b = static_cast<const physics::BodyEntry*>(o->getUserPointer());
    if (b->colliders.empty()) return 0;
    if (b->compound && childIndex >= 0 && childIndex < static_cast<int>(b->colliders.size()))
      return b->colliders[static_cast<size_t>(childIndex)];
    return b->colliders[0];
  }
};

}  // namespace engine
