#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"

extern btScalar gDeactivationTime;

namespace engine {

namespace {

btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

btTransform WorldOf(const Transform& t, const Vector3& center) {
  Quaternion r = t.rotation();
  Vector3 p = t.TransformPoint(center);
  return btTransform(ToBt(r), ToBt(p));
}

// Two touching surfaces use the mean of their materials.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
  const btCollisionObject* a = w0->getCollisionObject();
  const btCollisionObject* b = w1->getCollisionObject();
  cp.m_combinedFriction = 0.5f * (a->getFriction() + b->getFriction());
  cp.m_combinedRestitution = 0.5f * (a->getRestitution() + b->getRestitution());
  cp.m_combinedRollingFriction = 0.5f * (a->getRollingFriction() + b->getRollingFriction());
  return true;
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

float Margin(float smallestHalfExtent) {
  return std::min(0.04f, std::max(1e-4f, 0.1f * smallestHalfExtent));
}

constexpr int kStaticEntry = 1;
constexpr int kBodyEntry = 2;

}  // namespace

// ---- shapes ----
std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const Vector3& s) const {
  Vector3 h = glm::abs(size_ * s) * 0.5f;
  h = glm::max(h, Vector3(1e-4f));
  auto shape = std::make_unique<btBoxShape>(ToBt(h));
  shape->setMargin(Margin(std::min({h.x, h.y, h.z})));
  return shape;
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const Vector3& s) const {
  float k = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
  return std::make_unique<btSphereShape>(std::max(1e-4f, radius_ * k));
}

std::unique_ptr<btCollisionShape> CylinderCollider::MakeShape(const Vector3& s) const {
  Vector3 a = glm::abs(s);
  std::unique_ptr<btCylinderShape> shape;
  float r, h;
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
  float cyl = std::max(0.0f, height_ * along - 2 * r);
  if (direction_ == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
  if (direction_ == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
  return std::make_unique<btCapsuleShape>(r, cyl);
}

// ---- the world ----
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

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  std::unordered_map<uint32_t, ColliderEntry> colliders;
  std::unordered_map<Rigidbody*, BodyEntry> bodies;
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

  uint32_t IdOf(const btCollisionObject* o, int childIndex) const {
    if (o->getUserIndex() == kStaticEntry)
      return static_cast<const ColliderEntry*>(o->getUserPointer())->id;
    auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
    if (b->colliders.empty()) return 0;
    if (b->compound && childIndex >= 0 && childIndex < static_cast<int>(b->colliders.size()))
      return b->colliders[static_cast<size_t>(childIndex)];
    return b->colliders[0];
  }
};

PhysicsWorld::PhysicsWorld(PhysicsSettings settings)
    : settings_(settings), impl_(std::make_unique<Impl>()) {
  layerMasks_.fill(0xffffffffu);
  impl_->world.setGravity(ToBt(settings_.gravity));
  impl_->world.getPairCache()->setOverlapFilterCallback(&impl_->filter);
  impl_->world.getSolverInfo().m_numIterations = settings_.solverIterations;
  // Only awake bodies move by themselves; statics get their bounds updated when they are moved.
  impl_->world.setForceUpdateAllAabbs(false);
  gDeactivationTime = settings_.deactivationTime;
  gContactAddedCallback = CombineMaterials;
  previous_ = current_;
  current_ = this;
  if (Engine::Current()) Engine::Current()->AddSubsystem(this);
  // Components that were enabled before the world existed join it now.
  if (Scene* s = Scene::Active())
    for (Component* c : s->AllComponents()) {
      if (!c->isActiveAndEnabled()) continue;
      if (auto* b = dynamic_cast<Rigidbody*>(c))
        Add(b);
      else if (auto* k = dynamic_cast<Collider*>(c))
        Add(k);
    }
}

PhysicsWorld::~PhysicsWorld() {
  if (Engine::Current()) Engine::Current()->RemoveSubsystem(this);
  for (auto& [id, e] : impl_->colliders) {
    if (e.object) impl_->world.removeCollisionObject(e.object.get());
    e.collider->world_ = nullptr;
  }
  for (auto& [rb, e] : impl_->bodies) {
    if (e.body) {
      rb->velocity_ = FromBt(e.body->getLinearVelocity());
      rb->angularVelocity_ = FromBt(e.body->getAngularVelocity());
      impl_->world.removeRigidBody(e.body.get());
    }
    rb->body_ = nullptr;
    rb->world_ = nullptr;
  }
  impl_->colliders.clear();
  impl_->bodies.clear();
  if (current_ == this) current_ = previous_;
}

void PhysicsWorld::SetGravity(const Vector3& g) {
  settings_.gravity = g;
  impl_->world.setGravity(ToBt(g));
  for (auto& [rb, e] : impl_->bodies)
    if (e.body && rb->useGravity_) e.body->setGravity(ToBt(g));
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || b < 0 || a >= LayerMask::Count || b >= LayerMask::Count) return;
  auto set = [&](int x, int y) {
    if (ignore)
      layerMasks_[static_cast<size_t>(x)] &= ~(1u << y);
    else
      layerMasks_[static_cast<size_t>(x)] |= (1u << y);
  };
  set(a, b);
  set(b, a);
  // Masks are given to Bullet when objects join: rebuild everything.
  for (auto& [id, e] : impl_->colliders) e.dirty = true;
  for (auto& [rb, e] : impl_->bodies) e.dirty = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || b < 0 || a >= LayerMask::Count || b >= LayerMask::Count) return false;
  return !(layerMasks_[static_cast<size_t>(a)] & (1u << b));
}

int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::staticCount() const {
  int n = 0;
  for (auto& [id, e] : impl_->colliders) n += e.owner ? 0 : 1;
  return n;
}

// ---- registration ----
void PhysicsWorld::Add(Collider* c) {
  if (c->world_ == this) return;
  if (c->world_) c->world_->Remove(c);
  c->world_ = this;
  // A collider keeps its identity when it comes back, so a collider switched off and on between
  // two steps keeps its contacts (nothing begins again).
  if (c->id_ == 0 || impl_->colliders.count(c->id_)) c->id_ = impl_->nextId++;
  auto& e = impl_->colliders[c->id_];
  e.collider = c;
  e.id = c->id_;
  impl_->structureDirty = true;
  impl_->triggersDirty = true;
}

void PhysicsWorld::Remove(Collider* c) {
  if (c->world_ != this) return;
  auto it = impl_->colliders.find(c->id_);
  if (it != impl_->colliders.end()) {
    ColliderEntry& e = it->second;
    if (e.object) impl_->world.removeCollisionObject(e.object.get());
    if (e.owner) {
      auto b = impl_->bodies.find(e.owner);
      if (b != impl_->bodies.end()) b->second.dirty = true;
    }
    // Its contacts stay listed until the next step: they end there without an exit unless the
    // collider has come back by then.
    impl_->colliders.erase(it);
  }
  c->world_ = nullptr;
  impl_->structureDirty = true;
  impl_->triggersDirty = true;
}

void PhysicsWorld::Add(Rigidbody* b) {
  if (b->world_ == this) return;
  if (b->world_) b->world_->Remove(b);
  b->world_ = this;
  auto& e = impl_->bodies[b];
  e.rb = b;
  impl_->structureDirty = true;
}

void PhysicsWorld::Remove(Rigidbody* b) {
  if (b->world_ != this) return;
  auto it = impl_->bodies.find(b);
  if (it != impl_->bodies.end()) {
    BodyEntry& e = it->second;
    if (e.body) {
      b->velocity_ = FromBt(e.body->getLinearVelocity());
      b->angularVelocity_ = FromBt(e.body->getAngularVelocity());
      impl_->world.removeRigidBody(e.body.get());
    }
    for (uint32_t id : e.colliders) {
      touching_.erase(std::remove_if(touching_.begin(), touching_.end(),
                                     [id](const PairKey& k) { return k.a == id || k.b == id; }),
                      touching_.end());
      auto c = impl_->colliders.find(id);
      if (c != impl_->colliders.end()) {
        c->second.owner = nullptr;
        c->second.dirty = true;
      }
    }
    impl_->bodies.erase(it);
  }
  b->body_ = nullptr;
  b->world_ = nullptr;
  impl_->structureDirty = true;
}

void PhysicsWorld::BodyChanged(Rigidbody* b) {
  auto it = impl_->bodies.find(b);
  if (it == impl_->bodies.end() || !it->second.body) return;
  BodyEntry& e = it->second;
  btRigidBody* body = e.body.get();
  // Kinematic or collision switches change how Bullet holds the body: it is made again.
  if (e.kinematic != b->isKinematic_ || e.detect != b->detectCollisions_) {
    e.dirty = true;
    return;
  }
  if (!b->isKinematic_) {
    float mass = std::max(1e-4f, b->mass_);
    btVector3 inertia(0, 0, 0);
    body->getCollisionShape()->calculateLocalInertia(mass, inertia);
    body->setMassProps(mass, inertia);
    body->updateInertiaTensor();
  }
  body->setDamping(1.0f - std::exp(-b->drag_), 1.0f - std::exp(-b->angularDrag_));
  body->setSleepingThresholds(b->linearSleep_, b->angularSleep_);
  if (b->useGravity_) {
    body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(ToBt(settings_.gravity));
  } else {
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
}

void PhysicsWorld::ColliderChanged(Collider* c) {
  auto it = impl_->colliders.find(c->id_);
  if (it == impl_->colliders.end()) return;
  impl_->triggersDirty = true;
  it->second.dirty = true;
  if (it->second.owner) {
    auto b = impl_->bodies.find(it->second.owner);
    if (b != impl_->bodies.end()) b->second.dirty = true;
  }
}

// ---- keeping Bullet in step with the scene ----
void PhysicsWorld::Sync() { SyncParts(true); }

void PhysicsWorld::SyncParts(bool statics) {
  Impl& m = *impl_;
  if (m.structureDirty) statics = true;
  if (m.structureDirty) {
    m.structureDirty = false;
    for (auto& [id, e] : m.colliders) {
      Rigidbody* owner = e.collider->attachedRigidbody();
      if (owner && !m.bodies.count(owner)) owner = nullptr;
      if (owner == e.owner) continue;
      if (e.owner) {
        auto b = m.bodies.find(e.owner);
        if (b != m.bodies.end()) b->second.dirty = true;
      }
      if (e.object) {
        m.world.removeCollisionObject(e.object.get());
        e.object.reset();
      }
      e.owner = owner;
      e.dirty = true;
      if (owner) m.bodies[owner].dirty = true;
    }
  }
  // Statics.
  for (auto& [id, e] : m.colliders) {
    if (!statics) break;
    if (e.owner) continue;
    if (e.dirty) m.triggersDirty = true;
    Transform& t = e.collider->transform();
    if (!e.dirty && t.hierarchyVersion() <= e.stamp) continue;
    Vector3 scale = t.lossyScale();
    if (e.dirty || scale != e.scale) {
      if (e.object) m.world.removeCollisionObject(e.object.get());
      e.shape = e.collider->MakeShape(scale);
      e.scale = scale;
      e.object = std::make_unique<btCollisionObject>();
      e.object->setCollisionShape(e.shape.get());
      e.object->setUserPointer(&e);
      e.object->setUserIndex(kStaticEntry);
      int flags =
          btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
      if (e.collider->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      e.object->setCollisionFlags(flags);
      e.object->setFriction(e.collider->material().friction);
      e.object->setRestitution(e.collider->material().bounciness);
      e.object->setRollingFriction(e.collider->material().rollingFriction);
      e.object->setWorldTransform(WorldOf(t, e.collider->center()));
      e.object->setActivationState(ISLAND_SLEEPING);
      int layer = e.collider->gameObject().layer & 31;
      m.world.addCollisionObject(e.object.get(), static_cast<int>(1u << layer),
                                 static_cast<int>(layerMasks_[static_cast<size_t>(layer)]));
      e.dirty = false;
    } else {
      e.object->setWorldTransform(WorldOf(t, e.collider->center()));
      m.world.updateSingleAabb(e.object.get());
    }
    e.stamp = Transform::CurrentVersion();
  }
  // Bodies.
  for (auto& [rb, e] : m.bodies) {
    Transform& t = rb->transform();
    bool moved = t.hierarchyVersion() > e.stamp;
    if (!e.dirty && moved && t.lossyScale() != e.scale) e.dirty = true;
    if (e.dirty) {
      m.triggersDirty = true;
      if (e.body) {
        rb->velocity_ = FromBt(e.body->getLinearVelocity());
        rb->angularVelocity_ = FromBt(e.body->getAngularVelocity());
        rb->sleeping_ = e.body->getActivationState() == ISLAND_SLEEPING;
        m.world.removeRigidBody(e.body.get());
        e.body.reset();
        rb->body_ = nullptr;
      }
      e.compound.reset();
      e.colliders.clear();
      // The body's colliders in hierarchy order.
      std::vector<ColliderEntry*> parts;
      for (Collider* c : rb->gameObject().GetComponentsInChildren<Collider>()) {
        if (c->world_ != this) continue;
        auto ce = m.colliders.find(c->id_);
        if (ce != m.colliders.end() && ce->second.owner == rb) parts.push_back(&ce->second);
      }
      e.dirty = false;
      e.scale = t.lossyScale();
      e.stamp = Transform::CurrentVersion();
      if (parts.empty()) continue;  // a body without a shape does not simulate
      btCollisionShape* shape = nullptr;
      btQuaternion bodyRotInv = ToBt(glm::inverse(t.rotation()));
      Vector3 bodyPos = t.position();
      bool single = parts.size() == 1 && &parts[0]->collider->gameObject() == &rb->gameObject() &&
                    parts[0]->collider->center() == Vector3(0);
      for (ColliderEntry* p : parts) {
        p->shape = p->collider->MakeShape(p->collider->transform().lossyScale());
        p->dirty = false;
        e.colliders.push_back(p->id);
      }
      if (single) {
        shape = parts[0]->shape.get();
      } else {
        e.compound = std::make_unique<btCompoundShape>();
        for (ColliderEntry* p : parts) {
          Transform& ct = p->collider->transform();
          Vector3 wp = ct.TransformPoint(p->collider->center());
          btTransform local(bodyRotInv * ToBt(ct.rotation()),
                            quatRotate(bodyRotInv, ToBt(wp - bodyPos)));
          e.compound->addChildShape(local, p->shape.get());
        }
        shape = e.compound.get();
      }
      e.trigger = parts[0]->collider->isTrigger();
      e.kinematic = rb->isKinematic_;
      e.detect = rb->detectCollisions_;
      const PhysicMaterial& mat = parts[0]->collider->material();
      float mass = rb->isKinematic_ ? 0.0f : std::max(1e-4f, rb->mass_);
      btVector3 inertia(0, 0, 0);
      if (mass > 0) shape->calculateLocalInertia(mass, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
      info.m_startWorldTransform = btTransform(ToBt(t.rotation()), ToBt(bodyPos));
      info.m_friction = mat.friction;
      info.m_restitution = mat.bounciness;
      info.m_rollingFriction = mat.rollingFriction;
      info.m_linearDamping = 1.0f - std::exp(-rb->drag_);
      info.m_angularDamping = 1.0f - std::exp(-rb->angularDrag_);
      info.m_linearSleepingThreshold = rb->linearSleep_;
      info.m_angularSleepingThreshold = rb->angularSleep_;
      e.body = std::make_unique<btRigidBody>(info);
      btRigidBody* body = e.body.get();
      body->setUserPointer(&e);
      body->setUserIndex(kBodyEntry);
      int flags = body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
      if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      if (rb->isKinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      body->setCollisionFlags(flags);
      if (!rb->useGravity_) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      int layer = rb->gameObject().layer & 31;
      int mask =
          rb->detectCollisions_ ? static_cast<int>(layerMasks_[static_cast<size_t>(layer)]) : 0;
      m.world.addRigidBody(body, static_cast<int>(1u << layer), mask);
      if (!rb->useGravity_) body->setGravity(btVector3(0, 0, 0));
      if (rb->isKinematic_) {
        body->setActivationState(DISABLE_DEACTIVATION);
      } else {
        body->setLinearVelocity(ToBt(rb->velocity_));
        body->setAngularVelocity(ToBt(rb->angularVelocity_));
        if (rb->pendingImpulse_ != Vector3(0) || rb->pendingAngularImpulse_ != Vector3(0)) {
          body->applyCentralImpulse(ToBt(rb->pendingImpulse_));
          body->applyTorqueImpulse(ToBt(rb->pendingAngularImpulse_));
          rb->pendingImpulse_ = rb->pendingAngularImpulse_ = Vector3(0);
          rb->sleeping_ = false;
        }
        if (rb->sleeping_) {
          body->setActivationState(ISLAND_SLEEPING);
          body->setLinearVelocity(btVector3(0, 0, 0));
          body->setAngularVelocity(btVector3(0, 0, 0));
        }
      }
      if (rb->continuous_) {
        btVector3 c;
        btScalar radius;
        shape->getBoundingSphere(c, radius);
        body->setCcdSweptSphereRadius(radius * rb->sweptFraction_);
        body->setCcdMotionThreshold(radius * 0.1f);
      }
      rb->body_ = body;
      continue;
    }
    if (moved && e.body) {
      // The transform was moved: teleport.
      btTransform w(ToBt(t.rotation()), ToBt(t.position()));
      e.body->setWorldTransform(w);
      e.body->setInterpolationWorldTransform(w);
      if (!rb->isKinematic_) e.body->activate(true);
      m.world.updateSingleAabb(e.body.get());
      e.stamp = Transform::CurrentVersion();
    }
  }
}

// ---- stepping ----
void PhysicsWorld::FixedStep(float dt) {
  int n = std::max(1, settings_.substeps);
  float h = dt / static_cast<float>(n);
  SyncParts(true);
  for (int i = 0; i < n; ++i) {
    // A contact handler may have moved a body (or changed what is in the world) meanwhile.
    if (i > 0) SyncParts(false);
    Substep(h);
  }
  for (auto& [rb, e] : impl_->bodies) rb->pendingForce_ = rb->pendingTorque_ = Vector3(0);
}

void PhysicsWorld::Substep(float h) {
  Impl& m = *impl_;
  for (auto& [rb, e] : m.bodies) {
    btRigidBody* b = e.body.get();
    if (!b) continue;
    e.preVelocity = FromBt(b->getLinearVelocity());
    // The spin limit holds before the step too (an impulse may have raised it).
    if (!rb->isKinematic_) {
      btVector3 w = b->getAngularVelocity();
      float max = rb->maxAngularVelocity_;
      if (w.length2() > max * max) b->setAngularVelocity(w * (max / w.length()));
    }
    if (rb->pendingForce_ != Vector3(0) || rb->pendingTorque_ != Vector3(0)) {
      b->applyCentralForce(ToBt(rb->pendingForce_));
      b->applyTorque(ToBt(rb->pendingTorque_));
    }
  }
  m.world.stepSimulation(h, 0, h);
  for (auto& [rb, e] : m.bodies) {
    btRigidBody* b = e.body.get();
    if (!b || rb->isKinematic_ || !b->isActive()) continue;
    btVector3 w = b->getAngularVelocity();
    float max = rb->maxAngularVelocity_;
    if (w.length2() > max * max) b->setAngularVelocity(w * (max / w.length()));
    // The pose goes back to the transform.
    const btTransform& x = b->getWorldTransform();
    Transform& t = rb->transform();
    t.SetPosition(FromBt(x.getOrigin()));
    t.SetRotation(FromBt(x.getRotation()));
    e.stamp = Transform::CurrentVersion();
  }
  DiffContacts();
}

namespace {
// The convex parts of an object in world space, with their collider ids.
template <typename F>
void ForEachPart(const btCollisionObject* o, const std::vector<uint32_t>* ids, uint32_t single,
                 F&& f) {
  const btCollisionShape* shape = o->getCollisionShape();
  if (shape->isCompound()) {
    auto* c = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < c->getNumChildShapes(); ++i) {
      const btCollisionShape* child = c->getChildShape(i);
      if (!child->isConvex() || !ids || i >= static_cast<int>(ids->size())) continue;
      f(static_cast<const btConvexShape*>(child), o->getWorldTransform() * c->getChildTransform(i),
        (*ids)[static_cast<size_t>(i)]);
    }
  } else if (shape->isConvex()) {
    f(static_cast<const btConvexShape*>(shape), o->getWorldTransform(), single);
  }
}
bool AabbOverlap(const btVector3& a0, const btVector3& a1, const btVector3& b0,
                 const btVector3& b1) {
  return a0.x() <= b1.x() && a1.x() >= b0.x() && a0.y() <= b1.y() && a1.y() >= b0.y() &&
         a0.z() <= b1.z() && a1.z() >= b0.z();
}
}  // namespace

// A contact where no side is awake cannot have ended, yet Bullet makes no contact points between
// a sleeping body and a collider that has just (re)joined the world: such a pair stays touching.
void PhysicsWorld::KeepRestingContacts() {
  Impl& m = *impl_;
  auto awake = [&](uint32_t id) {
    auto it = m.colliders.find(id);
    if (it == m.colliders.end()) return true;  // gone: the contact ends
    if (!it->second.owner) return false;
    auto b = m.bodies.find(it->second.owner);
    return b == m.bodies.end() || !b->second.body || b->second.body->isActive();
  };
  for (const PairKey& k : touching_)
    if (!awake(k.a) && !awake(k.b)) m.now.push_back(k);
}

void PhysicsWorld::TriggerTouches() {
  Impl& m = *impl_;
  if (m.triggersDirty) {
    m.triggersDirty = false;
    m.triggers.clear();
    for (auto& [id, e] : m.colliders)
      if (e.collider->isTrigger()) m.triggers.push_back(id);
  }
  for (uint32_t tid : m.triggers) {
    auto found = m.colliders.find(tid);
    if (found == m.colliders.end()) continue;
    ColliderEntry& te = found->second;
    const btCollisionObject* t = nullptr;
    const std::vector<uint32_t>* tids = nullptr;
    if (!te.owner) {
      if (!te.collider->isTrigger() || !te.object) continue;
      t = te.object.get();
    } else {
      auto tb = m.bodies.find(te.owner);
      if (tb == m.bodies.end() || !tb->second.trigger || !tb->second.body) continue;
      if (tb->second.colliders.empty() || tb->second.colliders[0] != tid)
        continue;  // once per body
      t = tb->second.body.get();
      tids = &tb->second.colliders;
    }
    const btBroadphaseProxy* tp = t->getBroadphaseHandle();
    if (!tp) continue;
    for (auto& [rb, be] : m.bodies) {
      const btRigidBody* b = be.body.get();
      if (!b || b == t || be.colliders.empty()) continue;
      const btBroadphaseProxy* bp = b->getBroadphaseHandle();
      if (!bp || !(tp->m_collisionFilterGroup & bp->m_collisionFilterMask) ||
          !(bp->m_collisionFilterGroup & tp->m_collisionFilterMask))
        continue;
      if (!AabbOverlap(tp->m_aabbMin, tp->m_aabbMax, bp->m_aabbMin, bp->m_aabbMax)) continue;
      // A body whose bounds lie wholly inside an axis-aligned box trigger is inside it.
      if (!tids && t->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE &&
          t->getWorldTransform().getBasis() == btMatrix3x3::getIdentity()) {
        btVector3 h =
            static_cast<const btBoxShape*>(t->getCollisionShape())->getHalfExtentsWithMargin();
        btVector3 c = t->getWorldTransform().getOrigin();
        btVector3 lo = c - h, hi = c + h;
        if (bp->m_aabbMin.x() >= lo.x() && bp->m_aabbMin.y() >= lo.y() &&
            bp->m_aabbMin.z() >= lo.z() && bp->m_aabbMax.x() <= hi.x() &&
            bp->m_aabbMax.y() <= hi.y() && bp->m_aabbMax.z() <= hi.z()) {
          for (uint32_t part : be.colliders)
            m.now.push_back(tid < part ? PairKey{tid, part} : PairKey{part, tid});
          continue;
        }
      }
      ForEachPart(
          t, tids, tid, [&](const btConvexShape* ts, const btTransform& tx, uint32_t tpart) {
            ForEachPart(
                b, &be.colliders, be.colliders[0],
                [&](const btConvexShape* bs, const btTransform& bx, uint32_t bpart) {
                  if (tpart == bpart) return;
                  btGjkEpaSolver2::sResults r;
                  bool separated = btGjkEpaSolver2::Distance(ts, tx, bs, bx, btVector3(1, 0, 0), r);
                  if (separated && r.distance > settings_.contactDistance) return;
                  m.now.push_back(tpart < bpart ? PairKey{tpart, bpart} : PairKey{bpart, tpart});
                });
          });
    }
  }
}

void PhysicsWorld::DiffContacts() {
  Impl& m = *impl_;
  m.touches.clear();
  m.now.clear();
  auto less = [](const PairKey& x, const PairKey& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; };
  auto velocityOf = [&](uint32_t id) {
    auto it = m.colliders.find(id);
    if (it == m.colliders.end() || !it->second.owner) return Vector3(0);
    auto b = m.bodies.find(it->second.owner);
    return b == m.bodies.end() ? Vector3(0) : b->second.preVelocity;
  };
  m.approachNext.clear();
  int count = m.dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* mf = m.dispatcher.getManifoldByIndexInternal(i);
    int pts = mf->getNumContacts();
    if (pts == 0) continue;
    int index0 = mf->getContactPoint(0).m_index0, index1 = mf->getContactPoint(0).m_index1;
    bool touching = false;
    for (int p = 0; p < pts; ++p) {
      const btManifoldPoint& cp = mf->getContactPoint(p);
      // Touching: the points are within the contact distance, or the solver pushed them apart
      // before they met (a fast bounce never closes the last gap).
      if (cp.getDistance() <= settings_.contactDistance || cp.getAppliedImpulse() > 0) {
        touching = true;
        index0 = cp.m_index0;
        index1 = cp.m_index1;
        break;
      }
    }
    uint32_t a = m.IdOf(mf->getBody0(), index0);
    uint32_t b = m.IdOf(mf->getBody1(), index1);
    if (!a || !b || a == b) continue;
    bool swapped = a > b;
    PairKey k = swapped ? PairKey{b, a} : PairKey{a, b};
    auto seen =
        std::lower_bound(m.approach.begin(), m.approach.end(), k,
                         [&](const Impl::Approach& x, const PairKey& y) { return less(x.key, y); });
    if (seen != m.approach.end() && seen->key == k)
      m.approachNext.push_back(*seen);
    else
      m.approachNext.push_back({k, velocityOf(k.a), velocityOf(k.b)});
    // A pair that touches stays touching while it keeps any contact point (no flicker).
    if (!touching) touching = std::binary_search(touching_.begin(), touching_.end(), k, less);
    if (!touching) continue;
    m.touches.push_back({k, mf, swapped});
    m.now.push_back(k);
  }
  std::sort(m.approachNext.begin(), m.approachNext.end(),
            [&](const Impl::Approach& x, const Impl::Approach& y) { return less(x.key, y.key); });
  m.approachNext.erase(
      std::unique(m.approachNext.begin(), m.approachNext.end(),
                  [](const Impl::Approach& x, const Impl::Approach& y) { return x.key == y.key; }),
      m.approachNext.end());
  std::swap(m.approach, m.approachNext);
  TriggerTouches();
  KeepRestingContacts();
  std::sort(m.now.begin(), m.now.end(), less);
  m.now.erase(std::unique(m.now.begin(), m.now.end()), m.now.end());
  if (m.now == touching_) return;

  std::vector<PairKey> begun, ended;
  std::set_difference(m.now.begin(), m.now.end(), touching_.begin(), touching_.end(),
                      std::back_inserter(begun), less);
  std::set_difference(touching_.begin(), touching_.end(), m.now.begin(), m.now.end(),
                      std::back_inserter(ended), less);
  touching_ = m.now;

  struct Ev {
    PairKey key;
    bool begin;
    Collision forA, forB;
  };
  std::vector<Ev> events;
  auto side = [&](uint32_t self, uint32_t other, Collision& out) {
    ColliderEntry& o = m.colliders.at(other);
    out.collider = o.collider;
    out.rigidbody = o.owner;
    out.gameObject = &o.collider->gameObject();
    Vector3 vs = velocityOf(self), vo = velocityOf(other);
    PairKey k = self < other ? PairKey{self, other} : PairKey{other, self};
    auto seen =
        std::lower_bound(m.approach.begin(), m.approach.end(), k,
                         [&](const Impl::Approach& x, const PairKey& y) { return less(x.key, y); });
    if (seen != m.approach.end() && seen->key == k) {
      vs = self == k.a ? seen->va : seen->vb;
      vo = self == k.a ? seen->vb : seen->va;
    }
    out.relativeVelocity = vo - vs;
  };
  for (const PairKey& k : ended) {
    if (!m.colliders.count(k.a) || !m.colliders.count(k.b)) continue;
    Ev ev{k, false, {}, {}};
    side(k.a, k.b, ev.forA);
    side(k.b, k.a, ev.forB);
    events.push_back(std::move(ev));
  }
  for (const PairKey& k : begun) {
    if (!m.colliders.count(k.a) || !m.colliders.count(k.b)) continue;
    Ev ev{k, true, {}, {}};
    side(k.a, k.b, ev.forA);
    side(k.b, k.a, ev.forB);
    for (auto& t : m.touches) {
      if (!(t.key == k)) continue;
      for (int p = 0; p < t.manifold->getNumContacts(); ++p) {
        const btManifoldPoint& cp = t.manifold->getContactPoint(p);
        if (cp.getDistance() > settings_.contactDistance && cp.getAppliedImpulse() <= 0) continue;
        // normalWorldOnB points from body1 to body0.
        Vector3 n = FromBt(cp.m_normalWorldOnB);
        Vector3 on0 = FromBt(cp.getPositionWorldOnA()), on1 = FromBt(cp.getPositionWorldOnB());
        ContactPoint for0{on1, n, cp.getDistance()}, for1{on0, -n, cp.getDistance()};
        // body0 is key.a unless swapped.
        ev.forA.contacts.push_back(t.swapped ? for1 : for0);
        ev.forB.contacts.push_back(t.swapped ? for0 : for1);
      }
      break;
    }
    events.push_back(std::move(ev));
  }

  auto deliver = [&](Collider* self, Collider* other, const Collision& col, bool begin,
                     bool trigger) {
    std::vector<GameObject*> targets{&self->gameObject()};
    if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != &self->gameObject())
      targets.push_back(&rb->gameObject());
    for (GameObject* go : targets) {
      if (go->destroyed() || !go->activeInHierarchy()) continue;
      std::vector<Component*> comps;
      for (auto& c : go->components()) comps.push_back(c.get());
      for (Component* c : comps) {
        if (c->destroyed()) continue;
        if (trigger) {
          if (begin)
            c->OnTriggerEnter(*other);
          else
            c->OnTriggerExit(*other);
        } else {
          if (begin)
            c->OnCollisionEnter(col);
          else
            c->OnCollisionExit(col);
        }
      }
    }
  };
  for (auto& ev : events) {
    // A handler may have removed either collider.
    auto ia = m.colliders.find(ev.key.a);
    auto ib = m.colliders.find(ev.key.b);
    if (ia == m.colliders.end() || ib == m.colliders.end()) continue;
    Collider* ca = ia->second.collider;
    Collider* cb = ib->second.collider;
    bool trigger = ca->isTrigger() || cb->isTrigger();
    deliver(ca, cb, ev.forA, ev.begin, trigger);
    ia = m.colliders.find(ev.key.a);
    ib = m.colliders.find(ev.key.b);
    if (ia == m.colliders.end() || ib == m.colliders.end()) continue;
    deliver(cb, ca, ev.forB, ev.begin, trigger);
  }
}

// ---- queries ----
namespace {
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  bool triggers;
  RayCallback(const btVector3& a, const btVector3& b, bool t)
      : ClosestRayResultCallback(a, b), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!(proxy->m_collisionFilterGroup & m_collisionFilterMask)) return false;
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!triggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
      return false;
    return true;
  }
};
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  bool triggers;
  SweepCallback(const btVector3& a, const btVector3& b, bool t)
      : ClosestConvexResultCallback(a, b), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!(proxy->m_collisionFilterGroup & m_collisionFilterMask)) return false;
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!triggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
      return false;
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    if (r.m_hitFraction <= 0) return m_closestHitFraction;  // touched at the start: skipped
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
  }
};
}  // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance, int layerMask, bool hitTriggers) {
  float len = glm::length(direction);
  if (len < 1e-12f || maxDistance <= 0) return false;
  Sync();
  Vector3 d = direction / len;
  btVector3 from = ToBt(origin), to = ToBt(origin + d * std::min(maxDistance, 1e6f));
  RayCallback cb(from, to, hitTriggers);
  cb.m_collisionFilterGroup = -1;
  cb.m_collisionFilterMask = layerMask;
  impl_->world.rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = FromBt(cb.m_hitNormalWorld.normalized());
  hit.distance = cb.m_closestHitFraction * std::min(maxDistance, 1e6f);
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
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = FromBt(cb.m_hitNormalWorld.normalized());
  hit.distance = cb.m_closestHitFraction * dist;
  uint32_t id = impl_->IdOf(cb.m_hitCollisionObject, -1);
  auto it = impl_->colliders.find(id);
  hit.collider = it != impl_->colliders.end() ? it->second.collider : nullptr;
  return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance, int layerMask) {
  return World() && World()->Raycast(origin, direction, hit, maxDistance, layerMask);
}
bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                         RaycastHit& hit, float maxDistance, int layerMask) {
  return World() && World()->SphereCast(origin, radius, direction, hit, maxDistance, layerMask);
}
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (World()) World()->IgnoreLayerCollision(a, b, ignore);
}

// ---- Collider ----
Collider::~Collider() {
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
  Bounds b;
  Vector3 scale = glm::abs(transform().lossyScale());
  Quaternion q = transform().rotation();
  b.center = transform().TransformPoint(center_);
  auto round = [&](float radius, float halfLength, int direction, float across, float along) {
    // Exact bounds of a rotated cylinder (or capsule core) of this radius and half length.
    Vector3 axis = q * (direction == 0 ? math::Right : direction == 2 ? math::Forward : math::Up);
    float r = radius * across, h = halfLength * along;
    for (int i = 0; i < 3; ++i)
      b.extents[i] = std::abs(axis[i]) * h + r * std::sqrt(std::max(0.0f, 1 - axis[i] * axis[i]));
  };
  auto acrossAlong = [&](int direction, float& across, float& along) {
    along = direction == 0 ? scale.x : direction == 2 ? scale.z : scale.y;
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
    Matrix4 m = glm::toMat4(q);
    for (int i = 0; i < 3; ++i)
      b.extents[i] = std::abs(m[0][i]) * h.x + std::abs(m[1][i]) * h.y + std::abs(m[2][i]) * h.z;
  } else {
    auto shape = MakeShape(transform().lossyScale());
    btVector3 lo, hi;
    shape->getAabb(WorldOf(transform(), center_), lo, hi);
    b.center = FromBt((lo + hi) * 0.5f);
    b.extents = FromBt((hi - lo) * 0.5f);
  }
  return b;
}

// ---- Rigidbody ----
Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() {
  if (world_) world_->Remove(this);
}
void Rigidbody::OnEnable() {
  if (auto* w = PhysicsWorld::Current()) w->Add(this);
}
void Rigidbody::OnDisable() {
  if (world_) world_->Remove(this);
}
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
void Rigidbody::SetContinuousCollision(bool on, float fraction) {
  continuous_ = on;
  sweptFraction_ = fraction;
  if (!body_) return;
  btVector3 c;
  btScalar radius = 0;
  body_->getCollisionShape()->getBoundingSphere(c, radius);
  body_->setCcdSweptSphereRadius(on ? radius * fraction : 0);
  body_->setCcdMotionThreshold(on ? radius * 0.1f : 0);
}
void Rigidbody::SetSleepThresholds(float linear, float angular) {
  linearSleep_ = linear;
  angularSleep_ = angular;
  if (body_) body_->setSleepingThresholds(linear, angular);
}
Vector3 Rigidbody::velocity() const {
  return body_ ? FromBt(body_->getLinearVelocity()) : velocity_;
}
void Rigidbody::SetVelocity(const Vector3& v) {
  velocity_ = v;
  if (!body_) return;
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
bool Rigidbody::IsSleeping() const {
  if (!body_) return sleeping_;
  return body_->getActivationState() == ISLAND_SLEEPING;
}
void Rigidbody::Sleep() {
  sleeping_ = true;
  velocity_ = angularVelocity_ = Vector3(0);
  if (!body_) return;
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  body_->setActivationState(ISLAND_SLEEPING);
}
void Rigidbody::WakeUp() {
  sleeping_ = false;
  if (body_) body_->activate(true);
}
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
void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force:
      pendingForce_ += f;
      break;
    case ForceMode::Acceleration:
      pendingForce_ += f * mass_;
      break;
    case ForceMode::Impulse:
      ApplyImpulse(f, Vector3(0));
      return;
    case ForceMode::VelocityChange:
      ApplyImpulse(f * mass_, Vector3(0));
      return;
  }
  sleeping_ = false;
  if (body_) body_->activate(true);
}
void Rigidbody::AddRelativeForce(const Vector3& f, ForceMode mode) {
  AddForce(rotation() * f, mode);
}
void Rigidbody::AddForceAtPosition(const Vector3& f, const Vector3& p, ForceMode mode) {
  Vector3 torque = glm::cross(p - worldCenterOfMass(), f);
  switch (mode) {
    case ForceMode::Force:
      pendingForce_ += f;
      pendingTorque_ += torque;
      break;
    case ForceMode::Acceleration:
      pendingForce_ += f * mass_;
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
