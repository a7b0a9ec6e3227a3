#pragma once
// A scene: the objects, their components, their routines and the end-of-frame destruction queue.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace engine {

// A named factory that builds an object tree under `parent`: the engine's templates.
class Prefab {
 public:
  using Factory = std::function<GameObject*(Scene& scene, Transform* parent)>;
  static void Register(const std::string& name, Factory factory);
  static bool Has(std::string_view name);
};

class Scene {
 public:
  explicit Scene(std::string name = "Scene");
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene the engine is running (the one the static helpers work on).
  static Scene* Active() { return active_; }
  static void SetActive(Scene* scene) { active_ = scene; }

  const std::string& name() const { return name_; }

  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // Builds the named prefab under `parent`. Awake/OnEnable run once the whole tree is built.
  // Throws std::out_of_range for an unknown prefab.
  GameObject* Instantiate(std::string_view prefab, Transform* parent = nullptr);
  // Builds an object tree with `build`, delivering Awake/OnEnable once it is complete.
  GameObject* Build(const std::function<GameObject*()>& build);
  // Destruction takes effect at the end of the frame (or once `delay` seconds of scaled time
  // passed).
  void Destroy(GameObject* object, float delay = 0);
  void Destroy(Component* component);
  // Destroys every object at once (scene unload).
  void Clear();

  // Components of a type in creation order. The components of each type asked for are kept in a
  // list of their own (kept up as components come and go), so a search looks at those only.
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto* c : OfType<T>())
      if (!c->destroyed_ && (includeInactive || c->gameObject().activeInHierarchy()))
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto* c : OfType<T>())
      if (!c->destroyed_ && (includeInactive || c->gameObject().activeInHierarchy()))
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }
  // An active object by name, or by a path from a root ("Canvas/Panel").
  GameObject* Find(std::string_view nameOrPath) const;

  RoutineRunner& routines() { return routines_; }

  // Loop phases, called by the engine.
  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();
  void RunPreRender();
  void ProcessDestroyQueue();

  // Components registered in creation order (for subsystems such as physics and rendering).
  const std::vector<Component*>& AllComponents() const { return components_; }

  // Moves on whenever a component is attached, destroyed or freed in any scene: what was found
  // among an object's components stays valid while it keeps its value.
  static uint64_t StructureVersion() { return structureVersion_; }

 private:
  friend class GameObject;
  friend class Component;
  void OnAttached(Component* c);
  bool AwakeSuspended() const { return suspend_ > 0; }
  void DestroyNow(GameObject* object);
  void DestroyComponentNow(Component* c);
  void TearDown(GameObject* object);

  // The components of one type (those `is` accepts), in creation order; destroyed ones stay
  // until the scene lets go of them, as in `components_`.
  struct TypeList {
    bool (*is)(const Component*) = nullptr;
    std::vector<Component*> list;
  };
  template <typename T>
  const std::vector<Component*>& OfType() const {
    return OfType(std::type_index(typeid(T)),
                  [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; });
  }
  const std::vector<Component*>& OfType(std::type_index type, bool (*is)(const Component*)) const;
  mutable std::unordered_map<std::type_index, TypeList> byType_;

  static inline Scene* active_ = nullptr;
  static inline uint64_t structureVersion_ = 1;
  static void StructureChanged() { ++structureVersion_; }
  std::string name_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;
  struct Pending {
    GameObject* object = nullptr;
    Component* component = nullptr;
    double due = 0;
  };
  std::vector<Pending> destroyQueue_;
  int suspend_ = 0;
  RoutineRunner routines_;
  bool clearing_ = false;
};

// Shorthands on the active scene.
GameObject* Instantiate(std::string_view prefab, Transform* parent = nullptr);
void Destroy(GameObject* object, float delay = 0);
void Destroy(Component* component);
template <typename T>
T* FindObjectOfType(bool includeInactive = false) {
  return Scene::Active() ? Scene::Active()->FindObjectOfType<T>(includeInactive) : nullptr;
}
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return Scene::Active() ? Scene::Active()->FindObjectsOfType<T>(includeInactive)
                         : std::vector<T*>{};
}

}  // namespace engine
