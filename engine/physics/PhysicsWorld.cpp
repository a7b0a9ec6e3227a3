// The world: its Bullet objects kept in step with the scene, and stepping.
#include <cmath>

#include "engine/core/Scene.h"

#include "engine/physics/PhysicsInternal.h"

namespace engine {
using namespace physics;

namespace {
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

}  // namespace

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
  if (impl_->structureDirty) {
    impl_->structureDirty = false;
    statics = true;
    SyncOwners();
  }
  if (statics) SyncStatics();
  for (auto& [rb, e] : impl_->bodies) {
    Transform& t = rb->transform();
    bool moved = t.hierarchyVersion() > e.stamp;
    if (!e.dirty && moved && t.lossyScale() != e.scale) e.dirty = true;
    if (e.dirty) {
      RebuildBody(*rb, e);
    } else if (moved && e.body) {
      // The transform was moved: teleport.
      btTransform w(ToBt(t.rotation()), ToBt(t.position()));
      e.body->setWorldTransform(w);
      e.body->setInterpolationWorldTransform(w);
      if (!rb->isKinematic_) e.body->activate(true);
      impl_->world.updateSingleAabb(e.body.get());
      e.stamp = Transform::CurrentVersion();
    }
  }
}

// Which body each collider belongs to, after objects were added, removed or moved in the
// hierarchy: a collider that changed hands is built again (as a static, or in its new body).
void PhysicsWorld::SyncOwners() {
  Impl& m = *impl_;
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

// Static colliders: made again when new, changed or scaled; moved when their transform moved.
void PhysicsWorld::SyncStatics() {
  Impl& m = *impl_;
  for (auto& [id, e] : m.colliders) {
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
}

// A body made again from its colliders (in hierarchy order): one shape, or a compound of them.
void PhysicsWorld::RebuildBody(Rigidbody& rb, BodyEntry& e) {
  Impl& m = *impl_;
  Transform& t = rb.transform();
  m.triggersDirty = true;
  if (e.body) {
    rb.velocity_ = FromBt(e.body->getLinearVelocity());
    rb.angularVelocity_ = FromBt(e.body->getAngularVelocity());
    rb.sleeping_ = e.body->getActivationState() == ISLAND_SLEEPING;
    m.world.removeRigidBody(e.body.get());
    e.body.reset();
    rb.body_ = nullptr;
  }
  e.compound.reset();
  e.colliders.clear();
  std::vector<ColliderEntry*> parts;
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>()) {
    if (c->world_ != this) continue;
    auto ce = m.colliders.find(c->id_);
    if (ce != m.colliders.end() && ce->second.owner == &rb) parts.push_back(&ce->second);
  }
  e.dirty = false;
  e.scale = t.lossyScale();
  e.stamp = Transform::CurrentVersion();
  if (parts.empty()) return;  // a body without a shape does not simulate
  btCollisionShape* shape = nullptr;
  btQuaternion bodyRotInv = ToBt(glm::inverse(t.rotation()));
  Vector3 bodyPos = t.position();
  bool single = parts.size() == 1 && &parts[0]->collider->gameObject() == &rb.gameObject() &&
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
  AddBody(rb, e, shape, parts[0]->collider->material());
}

// The Bullet body for a shape, with the component's settings, velocities and pending impulses.
void PhysicsWorld::AddBody(Rigidbody& rb, BodyEntry& e, btCollisionShape* shape,
                           const PhysicMaterial& mat) {
  Transform& t = rb.transform();
  e.kinematic = rb.isKinematic_;
  e.detect = rb.detectCollisions_;
  float mass = rb.isKinematic_ ? 0.0f : std::max(1e-4f, rb.mass_);
  btVector3 inertia(0, 0, 0);
  if (mass > 0) shape->calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
  info.m_startWorldTransform = btTransform(ToBt(t.rotation()), ToBt(t.position()));
  info.m_friction = mat.friction;
  info.m_restitution = mat.bounciness;
  info.m_rollingFriction = mat.rollingFriction;
  info.m_linearDamping = 1.0f - std::exp(-rb.drag_);
  info.m_angularDamping = 1.0f - std::exp(-rb.angularDrag_);
  info.m_linearSleepingThreshold = rb.linearSleep_;
  info.m_angularSleepingThreshold = rb.angularSleep_;
  e.body = std::make_unique<btRigidBody>(info);
  btRigidBody* body = e.body.get();
  body->setUserPointer(&e);
  body->setUserIndex(kBodyEntry);
  int flags = body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (rb.isKinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body->setCollisionFlags(flags);
  if (!rb.useGravity_) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  int layer = rb.gameObject().layer & 31;
  int mask = rb.detectCollisions_ ? static_cast<int>(layerMasks_[static_cast<size_t>(layer)]) : 0;
  impl_->world.addRigidBody(body, static_cast<int>(1u << layer), mask);
  if (!rb.useGravity_) body->setGravity(btVector3(0, 0, 0));
  if (rb.isKinematic_) {
    body->setActivationState(DISABLE_DEACTIVATION);
  } else {
    body->setLinearVelocity(ToBt(rb.velocity_));
    body->setAngularVelocity(ToBt(rb.angularVelocity_));
    if (rb.pendingImpulse_ != Vector3(0) || rb.pendingAngularImpulse_ != Vector3(0)) {
      body->applyCentralImpulse(ToBt(rb.pendingImpulse_));
      body->applyTorqueImpulse(ToBt(rb.pendingAngularImpulse_));
      rb.pendingImpulse_ = rb.pendingAngularImpulse_ = Vector3(0);
      rb.sleeping_ = false;
    }
    if (rb.sleeping_) {
      body->setActivationState(ISLAND_SLEEPING);
      body->setLinearVelocity(btVector3(0, 0, 0));
      body->setAngularVelocity(btVector3(0, 0, 0));
    }
  }
  if (rb.continuous_) {
    btVector3 c;
    btScalar radius;
    shape->getBoundingSphere(c, radius);
    body->setCcdSweptSphereRadius(radius * rb.sweptFraction_);
    body->setCcdMotionThreshold(radius * 0.1f);
  }
  rb.body_ = body;
}

// ---- stepping ----
void PhysicsWorld::FixedStep(float dt) {
  int n = std::max(1, settings_.substeps);
  float h = dt / static_cast<float>(n);
  SyncParts(true);
  // A force acts over the fixed step as one step of the solver would take it: its impulse F·dt
  // at the step's start, before the spin limit. Spread over the substeps, an off-centre force
  // spun a body to its limit in the first substep while its speed came a quarter at a time: a
  // thin disc struck from behind drove its front rim into the ground and sprang up several times
  // higher than the same impulse throws it.
  for (auto& [rb, e] : impl_->bodies) {
    btRigidBody* b = e.body.get();
    if (b && !rb->isKinematic_ &&
        (rb->pendingForce_ != Vector3(0) || rb->pendingTorque_ != Vector3(0))) {
      b->applyCentralImpulse(ToBt(rb->pendingForce_ * dt));
      b->applyTorqueImpulse(ToBt(rb->pendingTorque_ * dt));
    }
    rb->pendingForce_ = rb->pendingTorque_ = Vector3(0);
  }
  for (int i = 0; i < n; ++i) {
    // A contact handler may have moved a body (or changed what is in the world) meanwhile.
    if (i > 0) SyncParts(false);
    Substep(h);
  }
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

}  // namespace engine
