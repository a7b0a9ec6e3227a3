/*
 * Delivers component callbacks and keeps the transform tree with its cached world matrices. A pose
 * change takes a new version stamp, which makes the matrices below it stale; an activity change
 * moves a global epoch on, after which PropagateActive walks the subtree. SetEnabled,
 * PropagateActive and Attach share the awoken_ and enabledCalled_ flags, which keep Awake single
 * and OnEnable and OnDisable paired.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

// ---- Component ----
Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name; }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // The new value is stored by now; for a component that is inactive or not yet awoken,
  // PropagateActive reads it later and delivers OnEnable then.
  if (destroyed_ || !awoken_ || !gameObject_->activeInHierarchy()) return;
  if (value && !enabledCalled_) {
    enabledCalled_ = true;
    OnEnable();
  } else if (!value && enabledCalled_) {
    enabledCalled_ = false;
    OnDisable();
  }
}

RoutineId Component::StartCoroutine(Routine routine) {
  if (destroyed_ || !gameObject_->activeInHierarchy()) {
    Log::Error("Coroutine couldn't be started because the game object '" + gameObject_->name +
               "' is inactive");
    return 0;
  }
  return gameObject_->scene().routines().Start(this, std::move(routine));
}
void Component::StopAllCoroutines() { gameObject_->scene().routines().StopAll(this); }

// ---- Transform ----
void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  // Clamped after the removal, so the limit is the number of other siblings: among 4 children,
  // index 9 becomes 3, the end.
  const auto at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(siblings.size())));
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), this);
  Touch();
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto& siblings = parent_->children_;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Activity and world pose are read through the old parent, so this has to come before the
  // relinking.
  bool wasActive = gameObject_->activeInHierarchy();
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  // Without the new epoch, activeInHierarchy() below would return the answer cached under the old
  // parent.
  GameObject::ActivityChanged();
  if (parent_) parent_->children_.push_back(this);
  Touch();
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    // Divides the world scale by the new parent's, per axis: world 6 under a parent of 2 gives
    // local 3. An axis where the parent's scale is 0 takes the world scale undivided.
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1);
    localScale_ = Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                          ps.z != 0 ? ws.z / ps.z : ws.z);
    Touch();
  }
  bool nowActive = gameObject_->activeInHierarchy();
  if (wasActive != nowActive) gameObject_->PropagateActive(nowActive);
}

// Descends one name at a time, taking the first child that matches and never going back to try
// another. An empty path returns this transform, and "Panel/" gives the same result as "Panel".
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (auto* c : cur->children_)
      if (!c->gameObject_->destroyed() && c->gameObject_->name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Matrix4 Transform::localToWorldMatrix() const {
  const uint64_t version = hierarchyVersion();
  // Stamps only grow and a reparent takes a new one too, so an equal version means nothing up the
  // chain has changed. The initial worldVersion_ is the largest value, which forces the first
  // calculation.
  if (worldVersion_ == version) return world_;
  Matrix4 local = glm::translate(Matrix4(1), localPosition_) * glm::toMat4(localRotation_) *
                  glm::scale(Matrix4(1), localScale_);
  world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
  worldVersion_ = version;
  return world_;
}
Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const {
  if (!parent_) return localPosition_;
  return parent_->TransformPoint(localPosition_);
}
void Transform::SetPosition(const Vector3& world) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
  Touch();
}
Quaternion Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}
void Transform::SetRotation(const Quaternion& world) {
  localRotation_ = parent_ ? glm::inverse(parent_->rotation()) * world : world;
  Touch();
}
static Vector3 EulerDegrees(const Quaternion& q) {
  // Inverse of math::Euler (y, then x, then z).
  Matrix4 m = glm::toMat4(q);
  float x, y, z;
  float sx = -m[2][1];
  // Rounding can push the sine slightly past 1, where asin would return NaN.
  sx = math::Clamp(sx, -1.0f, 1.0f);
  x = std::asin(sx);
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking straight up or down, y and z turn about the same axis, so the whole turn goes into
    // y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  // Negative angles move up a full turn: -90 becomes 270.
  auto wrap = [](float deg) { return deg < 0 ? deg + 360.0f : deg; };
  return {wrap(x * math::Rad2Deg), wrap(y * math::Rad2Deg), wrap(z * math::Rad2Deg)};
}
Vector3 Transform::localEulerAngles() const { return EulerDegrees(localRotation_); }
Vector3 Transform::eulerAngles() const { return EulerDegrees(rotation()); }
// Multiplies scales per axis and ignores rotations between the levels, so it is approximate under
// a rotated, unevenly scaled parent.
Vector3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
  return Vector3(localToWorldMatrix() * Vector4(p, 1));
}
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(worldToLocalMatrix() * Vector4(p, 1));
}

void Transform::LookAt(const Vector3& target, const Vector3& up) {
  Vector3 d = target - position();
  // A target at this position gives no direction, so the rotation stays as it is.
  if (glm::length(d) < 1e-6f) return;
  SetRotation(math::LookRotation(d, up));
}

// ---- GameObject ----
GameObject::GameObject(Scene* scene, std::string n)
    : name(std::move(n)), scene_(scene), transform_(this) {}
GameObject::~GameObject() = default;

// Walks up until an object that is switched off is found, then stores the answer with the current
// epoch; activeInHierarchy() reuses it until the epoch moves.
bool GameObject::WorkOutActive() const {
  bool active = !destroyed_;
  for (const Transform* t = &transform_; t && active; t = t->parent_)
    if (!t->gameObject_->activeSelf_) active = false;
  activeCached_ = active;
  activeEpoch_ = activityEpoch_;
  return active;
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  // Read before activeSelf_ changes. Under an inactive parent both answers are false, so no
  // callbacks go out.
  bool was = activeInHierarchy();
  activeSelf_ = value;
  ActivityChanged();
  bool now = activeInHierarchy();
  if (was != now) PropagateActive(now);
}

void GameObject::PropagateActive(bool nowActive, bool root) {
  // The object that started the walk passes even when switched off, as it must deliver OnDisable.
  // A child switched off by itself was inactive before and after, so its subtree is skipped.
  if (destroyed_ || (!root && !activeSelf_)) return;
  if (nowActive && scene_->AwakeSuspended()) return;  // delivered when the build completes
  // Index loops: a callback may add components or children.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
    if (nowActive) {
      if (!c->awoken_) {
        // Set before the call, so a nested activation from within Awake can't run it twice.
        c->awoken_ = true;
        c->Awake();
      }
      if (!activeInHierarchy()) return;  // Awake deactivated us
      // Awake may have toggled the component and had OnEnable delivered already; the flag prevents
      // a second one.
      if (c->enabled_ && !c->enabledCalled_) {
        c->enabledCalled_ = true;
        c->OnEnable();
      }
    } else {
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
      }
      // Deactivation ends routines even on disabled components, whereas SetEnabled(false) leaves
      // them running.
      scene_->routines().StopAll(c);
    }
  }
  // Copied because callbacks may reparent or reorder children during the loop.
  auto children = transform_.children_;
  for (auto* child : children) child->gameObject_->PropagateActive(nowActive, false);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  scene_->OnAttached(raw);
  // If this is skipped, awoken_ stays false and PropagateActive delivers Awake when the object
  // becomes active.
  if (!scene_->AwakeSuspended() && activeInHierarchy()) {
    raw->awoken_ = true;
    raw->Awake();
    // Awake may have disabled the component, deactivated the object or destroyed either, so
    // everything is checked again.
    if (raw->enabled_ && !raw->enabledCalled_ && activeInHierarchy() && !raw->destroyed_) {
      raw->enabledCalled_ = true;
      raw->OnEnable();
    }
  }
}

}  // namespace engine
