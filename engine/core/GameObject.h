#pragma once
// Scene objects, their transforms and components.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Scene;
class Transform;
class Collider;
struct Collision;

// Base of everything attached to a GameObject. The engine calls the lifecycle methods:
// Awake once when the object is first active, OnEnable/OnDisable as it becomes (in)active or the
// component is (dis)abled, Start before the first Update, Update/LateUpdate once per frame,
// FixedUpdate once per fixed step, OnDestroy when it is destroyed (after OnDisable).
class Component {
 public:
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  template <typename T>
  T* GetComponent() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;

  // Lifecycle.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnPreRender() {}
  // Physics callbacks (called on every enabled component of the objects involved).
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}

  // Routines owned by this component.
  RoutineId StartCoroutine(Routine routine);
  void StopAllCoroutines();

  bool destroyed() const { return destroyed_; }

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and no OnDisable since
  bool destroyed_ = false;
};

// A component with game behaviour. Same as Component; kept as the usual name for scripts.
class Behaviour : public Component {};

class Transform {
 public:
  explicit Transform(GameObject* owner) : gameObject_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *gameObject_; }
  Transform* parent() const { return parent_; }
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
  const std::vector<Transform*>& children() const { return children_; }
  // Moves this transform to place `index` among its parent's children (clamped; earlier children
  // are drawn first by the interface).
  void SetSiblingIndex(int index);
  int GetSiblingIndex() const;
  // Finds a descendant by a path of names separated by '/', e.g. "Panel/Score".
  Transform* Find(std::string_view path) const;
  Transform* root();

  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    Touch();
  }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q) {
    localRotation_ = q;
    Touch();
  }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s) {
    localScale_ = s;
    Touch();
  }
  Vector3 localEulerAngles() const;
  void SetLocalEulerAngles(const Vector3& deg) {
    localRotation_ = math::Euler(deg);
    Touch();
  }

  Vector3 position() const;
  void SetPosition(const Vector3& world);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& world);
  Vector3 eulerAngles() const;
  void SetEulerAngles(const Vector3& deg) { SetRotation(math::Euler(deg)); }
  Vector3 lossyScale() const;

  Vector3 forward() const { return rotation() * math::Forward; }
  Vector3 right() const { return rotation() * math::Right; }
  Vector3 up() const { return rotation() * math::Up; }

  Matrix4 localToWorldMatrix() const;
  Matrix4 worldToLocalMatrix() const;
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;

  void Rotate(const Vector3& eulerDeg) {
    localRotation_ = localRotation_ * math::Euler(eulerDeg);
    Touch();
  }
  void LookAt(const Vector3& target, const Vector3& up = math::Up);

  // Change stamps: every change of a local position, rotation, scale or parent takes a new value
  // of one global counter. hierarchyVersion() is the newest stamp of this transform and its
  // parents, so a world pose changed since stamp s exactly when hierarchyVersion() > s.
  uint64_t version() const { return version_; }
  uint64_t hierarchyVersion() const {
    uint64_t v = version_;
    for (const Transform* p = parent_; p; p = p->parent_)
      if (p->version_ > v) v = p->version_;
    return v;
  }
  static uint64_t CurrentVersion() { return versionCounter_; }

 private:
  void Touch() { version_ = ++versionCounter_; }
  static inline uint64_t versionCounter_ = 0;
  uint64_t version_ = 0;
  // localToWorldMatrix() as last worked out and the hierarchyVersion() it was worked out at.
  mutable Matrix4 world_{1};
  mutable uint64_t worldVersion_ = ~uint64_t{0};
  friend class GameObject;
  friend class Scene;
  GameObject* gameObject_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
};

class GameObject {
 public:
  GameObject(Scene* scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  Scene& scene() const { return *scene_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  std::string name;
  int layer = 0;
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const {
    return activeEpoch_ == activityEpoch_ ? activeCached_ : WorkOutActive();
  }
  void SetActive(bool value);
  bool destroyed() const { return destroyed_; }

  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <typename T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* child : transform_.children_)
      if (auto* t = child->gameObject().template GetComponentInChildren<T>(includeInactive))
        return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <typename T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g;
         g = g->transform_.parent_ ? &g->transform_.parent_->gameObject() : nullptr)
      if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend class Component;
  friend class Transform;
  void Attach(std::unique_ptr<Component> c);
  template <typename T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto* child : transform_.children_)
      child->gameObject().template CollectInChildren<T>(out, includeInactive);
  }
  // Delivers Awake/OnEnable or OnDisable down the hierarchy after an activity change.
  void PropagateActive(bool nowActive, bool root = true);

  Scene* scene_;
  Transform transform_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool destroyed_ = false;
  std::vector<std::unique_ptr<Component>> components_;
  // activeInHierarchy() as last worked out, valid while no object anywhere changed its activity,
  // parent or destruction since (every such change moves the epoch on).
  static inline uint64_t activityEpoch_ = 1;
  bool WorkOutActive() const;
  mutable uint64_t activeEpoch_ = 0;
  mutable bool activeCached_ = false;

 public:
  // Told by whatever changes an object's activity, parent or destruction.
  static void ActivityChanged() { ++activityEpoch_; }
};

template <typename T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent() const {
  return gameObject_->GetComponentInParent<T>();
}

}  // namespace engine
