// Which pairs touch after each step, and the enter/exit messages that follow.
#include <cmath>

#include "engine/physics/PhysicsInternal.h"

namespace engine {
using namespace physics;

namespace {
// The convex parts of an object in world space, with their collider ids.
template <typename F>
void ForEachPart(const btCollisionObject* o, const std::vector<uint32_t>* ids, uint32_t single,
                 F&& f) {
  const btCollisionShape* shape = o->getCollisionShape();
  if (shape->isCompound()) {
    // Child i of a compound belongs to ids[i], so the two lists must keep the same order. Children
    // without an id, or not convex, are skipped.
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
  // Inclusive on both ends: boxes that merely share a face overlap.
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
    // A static collider has no body to wake, so it counts as not awake; a sleeping crate on a
    // static floor therefore keeps its pair.
    if (!it->second.owner) return false;
    auto b = m.bodies.find(it->second.owner);
    return b == m.bodies.end() || !b->second.body || b->second.body->isActive();
  };
  // touching_ still holds the previous step's pairs here. A pair that another collector also found
  // is added twice; DiffContacts removes the duplicate.
  for (const PairKey& k : touching_)
    if (!awake(k.a) && !awake(k.b)) m.now.push_back(k);
}

void PhysicsWorld::TriggerTouches() {
  // Tests each trigger against the dynamic world's bodies in rising order of cost: collision
  // filters, bounding boxes, the box containment shortcut, then exact distances between convex
  // parts. Pairs go to m.now and carry no contact points.
  Impl& m = *impl_;
  // The id list is rebuilt just when marked dirty, to spare a walk over all colliders each step.
  // Ids are looked up again below, since a listed collider may be gone.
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
      // One pass tests the body's whole compound, so just its first collider goes on. For a
      // trigger body with colliders 4, 7 and 9, id 4 does the work and 7 and 9 are skipped.
      if (tb->second.colliders.empty() || tb->second.colliders[0] != tid)
        continue;  // once per body
      t = tb->second.body.get();
      tids = &tb->second.colliders;
    }
    const btBroadphaseProxy* tp = t->getBroadphaseHandle();
    if (!tp) continue;
    for (auto& entry : m.bodies) {
      auto& be = entry.second;  // a plain reference: the lambdas below capture it
      const btRigidBody* b = be.body.get();
      if (!b || b == t || be.colliders.empty()) continue;
      const btBroadphaseProxy* bp = b->getBroadphaseHandle();
      // Both sides must accept each other: each one's group has to be in the other's mask.
      if (!bp || !(tp->m_collisionFilterGroup & bp->m_collisionFilterMask) ||
          !(bp->m_collisionFilterGroup & tp->m_collisionFilterMask))
        continue;
      if (!AabbOverlap(tp->m_aabbMin, tp->m_aabbMax, bp->m_aabbMin, bp->m_aabbMax)) continue;
      // A body whose bounds lie wholly inside an axis-aligned box trigger is inside it.
      if (!tids && t->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE &&
          t->getWorldTransform().getBasis() == btMatrix3x3::getIdentity()) {
        // The trigger has no rotation, so c - h and c + h are its true world corners. With centre
        // 0 and half size 2, a body spanning -1 to 1 on each axis is inside, and all its colliders
        // are recorded without a distance query.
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
                  // Distance returns false for overlapping shapes, so a false result counts as
                  // touching. Separated shapes still touch when the gap is within contactDistance.
                  bool separated = btGjkEpaSolver2::Distance(ts, tx, bs, bx, btVector3(1, 0, 0), r);
                  if (separated && r.distance > settings_.contactDistance) return;
                  m.now.push_back(tpart < bpart ? PairKey{tpart, bpart} : PairKey{bpart, tpart});
                });
          });
    }
  }
}

Vector3 PhysicsWorld::Impl::VelocityBefore(uint32_t id) const {
  auto it = colliders.find(id);
  // A static or removed collider counts as standing still.
  if (it == colliders.end() || !it->second.owner) return Vector3(0);
  auto b = bodies.find(it->second.owner);
  return b == bodies.end() ? Vector3(0) : b->second.preVelocity;
}

// The pairs of Bullet's contact manifolds that touch now, and the velocities each pair with
// contact points came in with.
void PhysicsWorld::CollectTouches() {
  // m.approach holds last step's pairs with the velocities they first came in with. approachNext
  // is built from it and replaces it at the end, so a pair that has no contact points for a step
  // is forgotten and gets fresh velocities when it returns.
  Impl& m = *impl_;
  auto approachLess = [](const Impl::Approach& x, const PairKey& y) { return x.key < y; };
  m.approachNext.clear();
  int count = m.dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* mf = m.dispatcher.getManifoldByIndexInternal(i);
    int pts = mf->getNumContacts();
    if (pts == 0) continue;
    // Point 0 supplies the child indices when no point passes the touching test below; the pair's
    // ids are needed even then, to record its approach.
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
    // Id 0 stands for no collider, and a pair needs two different ones.
    if (!a || !b || a == b) continue;
    // Keys keep the smaller id first so that one pair has one key. If body0 is id 9 and body1 is
    // id 4, the key is {4, 9} and swapped is true, which ContactEvents needs to hand out normals
    // the right way round.
    bool swapped = a > b;
    PairKey k = swapped ? PairKey{b, a} : PairKey{a, b};
    auto seen = std::lower_bound(m.approach.begin(), m.approach.end(), k, approachLess);
    // A known pair keeps its old velocities: by now the solver has changed the bodies' speed, and
    // a pair may have had points for several steps before it touches.
    if (seen != m.approach.end() && seen->key == k)
      m.approachNext.push_back(*seen);
    else
      m.approachNext.push_back({k, m.VelocityBefore(k.a), m.VelocityBefore(k.b)});
    // A pair that touches stays touching while it keeps any contact point (no flicker).
    if (!touching) touching = std::binary_search(touching_.begin(), touching_.end(), k);
    if (!touching) continue;
    // The manifold belongs to Bullet; the pointer is used just until this step's events are built.
    m.touches.push_back({k, mf, swapped});
    m.now.push_back(k);
  }
  // Sorted for next step's lower_bound, and made unique because several manifolds can yield the
  // same pair.
  std::sort(m.approachNext.begin(), m.approachNext.end(),
            [](const Impl::Approach& x, const Impl::Approach& y) { return x.key < y.key; });
  m.approachNext.erase(
      std::unique(m.approachNext.begin(), m.approachNext.end(),
                  [](const Impl::Approach& x, const Impl::Approach& y) { return x.key == y.key; }),
      m.approachNext.end());
  std::swap(m.approach, m.approachNext);
}

// One pair's begin or end. forA is what key.a is told about key.b, forB the reverse; both are
// filled before any handler runs.
struct PhysicsWorld::ContactEvent {
  PairKey key;
  bool begin;
  Collision forA, forB;
};

// What `self` is told about `other`: who it is and how fast it came in, relative to `self`.
void PhysicsWorld::Impl::Describe(uint32_t self, uint32_t other, Collision& out) const {
  // at() throws for an unknown id, so ContactEvents checks both ids beforehand.
  const ColliderEntry& o = colliders.at(other);
  out.collider = o.collider;
  out.rigidbody = o.owner;
  out.gameObject = &o.collider->gameObject();
  Vector3 vs = VelocityBefore(self), vo = VelocityBefore(other);
  PairKey k = self < other ? PairKey{self, other} : PairKey{other, self};
  auto seen = std::lower_bound(approach.begin(), approach.end(), k,
                               [](const Approach& x, const PairKey& y) { return x.key < y; });
  if (seen != approach.end() && seen->key == k) {
    // The stored velocities follow key order: for self 9 and other 4 the key is {4, 9}, so self
    // reads vb and other reads va. Pairs without an entry use the bodies' current preVelocity.
    vs = self == k.a ? seen->va : seen->vb;
    vo = self == k.a ? seen->vb : seen->va;
  }
  // A ball falling at -5 onto a static floor: the floor is told -5, the ball +5.
  out.relativeVelocity = vo - vs;
}

std::vector<PhysicsWorld::ContactEvent> PhysicsWorld::ContactEvents(
    const std::vector<PairKey>& begun, const std::vector<PairKey>& ended) const {
  const Impl& m = *impl_;
  std::vector<ContactEvent> events;
  // Ended pairs come first, so exits are delivered before enters. Their contacts stay empty, and a
  // pair with a removed collider gets no event.
  for (const PairKey& k : ended) {
    if (!m.colliders.count(k.a) || !m.colliders.count(k.b)) continue;
    ContactEvent ev{k, false, {}, {}};
    m.Describe(k.a, k.b, ev.forA);
    m.Describe(k.b, k.a, ev.forB);
    events.push_back(std::move(ev));
  }
  for (const PairKey& k : begun) {
    if (!m.colliders.count(k.a) || !m.colliders.count(k.b)) continue;
    ContactEvent ev{k, true, {}, {}};
    m.Describe(k.a, k.b, ev.forA);
    m.Describe(k.b, k.a, ev.forB);
    // A pair found by TriggerTouches alone has no entry in touches and keeps empty contacts.
    for (auto& t : m.touches) {
      if (!(t.key == k)) continue;
      for (int p = 0; p < t.manifold->getNumContacts(); ++p) {
        const btManifoldPoint& cp = t.manifold->getContactPoint(p);
        // The same test as in CollectTouches: a touching manifold can also hold points that are
        // still too far apart.
        if (cp.getDistance() > settings_.contactDistance && cp.getAppliedImpulse() <= 0) continue;
        // normalWorldOnB points from body1 to body0.
        Vector3 n = FromBt(cp.m_normalWorldOnB);
        Vector3 on0 = FromBt(cp.getPositionWorldOnA()), on1 = FromBt(cp.getPositionWorldOnB());
        // Each side gets the point on the other body's surface and a normal towards itself: n for
        // body0, -n for body1.
        ContactPoint for0{on1, n, cp.getDistance()}, for1{on0, -n, cp.getDistance()};
        // body0 is key.a unless swapped.
        ev.forA.contacts.push_back(t.swapped ? for1 : for0);
        ev.forB.contacts.push_back(t.swapped ? for0 : for1);
      }
      break;
    }
    events.push_back(std::move(ev));
  }
  return events;
}

namespace {
// Tells every component of the collider's object (and of its body's object) about the other.
void Deliver(Collider* self, Collider* other, const Collision& col, bool begin, bool trigger) {
  // The body's object is added just when it differs from the collider's own, so no object is told
  // twice.
  std::vector<GameObject*> targets{&self->gameObject()};
  if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != &self->gameObject())
    targets.push_back(&rb->gameObject());
  for (GameObject* go : targets) {
    if (go->destroyed() || !go->activeInHierarchy()) continue;
    // Handlers may add components, which could upset a loop over the live list, so it is copied
    // first. The destroyed() check then skips components that an earlier handler destroyed.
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
}
}  // namespace

void PhysicsWorld::DiffContacts() {
  // Gathers this step's pairs into m.now, compares them with touching_ and sends the differences
  // as messages. The collectors read touching_ as the previous step's result, so it must not be
  // replaced before they have run.
  Impl& m = *impl_;
  m.touches.clear();
  m.now.clear();
  CollectTouches();
  TriggerTouches();
  KeepRestingContacts();
  // set_difference, the equality test and the searches in touching_ need sorted lists without
  // duplicates.
  std::sort(m.now.begin(), m.now.end());
  m.now.erase(std::unique(m.now.begin(), m.now.end()), m.now.end());
  if (m.now == touching_) return;

  std::vector<PairKey> begun, ended;
  // If touching_ is {1,2}, {3,5} and now is {3,5}, {4,6}, then {4,6} has begun and {1,2} has
  // ended.
  std::set_difference(m.now.begin(), m.now.end(), touching_.begin(), touching_.end(),
                      std::back_inserter(begun));
  std::set_difference(touching_.begin(), touching_.end(), m.now.begin(), m.now.end(),
                      std::back_inserter(ended));
  // Stored before any handler runs, so the new state is in place even if a handler changes the
  // world.
  touching_ = m.now;
  // The whole event list is built before the first delivery, so handlers cannot disturb the
  // manifolds it reads.
  for (auto& ev : ContactEvents(begun, ended)) {
    // A handler may have removed either collider.
    auto ia = m.colliders.find(ev.key.a);
    auto ib = m.colliders.find(ev.key.b);
    if (ia == m.colliders.end() || ib == m.colliders.end()) continue;
    Collider* ca = ia->second.collider;
    Collider* cb = ib->second.collider;
    // One trigger in the pair is enough for both sides to get trigger messages instead of
    // collision ones.
    bool trigger = ca->isTrigger() || cb->isTrigger();
    Deliver(ca, cb, ev.forA, ev.begin, trigger);
    // Looked up again because the first delivery may have removed a collider, which would leave
    // the iterators and ca or cb invalid.
    ia = m.colliders.find(ev.key.a);
    ib = m.colliders.find(ev.key.b);
    if (ia == m.colliders.end() || ib == m.colliders.end()) continue;
    Deliver(cb, ca, ev.forB, ev.begin, trigger);
  }
}

}  // namespace engine
