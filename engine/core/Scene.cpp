/*
 * Owns a scene's objects and takes their components through activation, frame phases and
 * destruction. Objects own their components, while components_ and the per-type lists hold plain
 * pointers in creation order. Build holds back activation until the outermost tree is complete,
 * the Run methods call the frame hooks, and Destroy only queues. ProcessDestroyQueue first runs
 * the callbacks of the due entries and frees memory afterwards, so that torn-down objects can
 * still be read in between.
 */
#include "engine/core/Scene.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// The function-local static is created on first use, so registration also works during static
// initialization. The transparent std::less<> allows lookup by string_view without building a
// string.
std::map<std::string, Prefab::Factory, std::less<>>& Prefabs() {
  static std::map<std::string, Prefab::Factory, std::less<>> prefabs;
  return prefabs;
}
std::vector<GameObject*>& PendingRoots() {
  static std::vector<GameObject*> roots;
  return roots;
}
}  // namespace

void Prefab::Register(const std::string& name, Factory factory) {
  // Registering a name again replaces its factory.
  Prefabs()[name] = std::move(factory);
}
bool Prefab::Has(std::string_view name) { return Prefabs().find(name) != Prefabs().end(); }

Scene::Scene(std::string name) : name_(std::move(name)) {}

// Clears while the scene may still be the active one, so the static helpers keep working for
// OnDestroy callbacks; the active pointer is dropped only afterwards.
Scene::~Scene() {
  Clear();
  if (active_ == this) active_ = nullptr;
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  auto obj = std::make_unique<GameObject>(this, std::move(name));
  GameObject* raw = obj.get();
  objects_.push_back(std::move(obj));
  if (parent) raw->transform().SetParent(parent, false);
  return raw;
}

GameObject* Scene::Build(const std::function<GameObject*()>& build) {
  // Builds nest: a factory that instantiates another prefab raises the count to 2, and the inner
  // root waits in the list until the outermost build brings the count back to 0.
  ++suspend_;
  GameObject* root = nullptr;
  try {
    root = build();
  } catch (...) {
    --suspend_;
    throw;
  }
  if (root) PendingRoots().push_back(root);
  if (--suspend_ == 0) {
    // Moving the list out first lets builds started by the activation callbacks collect their
    // roots in a fresh one.
    auto roots = std::move(PendingRoots());
    PendingRoots().clear();
    for (auto* r : roots)
      if (!r->destroyed() && r->activeInHierarchy()) r->PropagateActive(true);
  }
  return root;
}

GameObject* Scene::Instantiate(std::string_view prefab, Transform* parent) {
  auto it = Prefabs().find(prefab);
  if (it == Prefabs().end()) throw std::out_of_range("Unknown prefab: " + std::string(prefab));
  auto factory = it->second;  // the factory may register other prefabs
  return Build([&] { return factory(*this, parent); });
}

void Scene::OnAttached(Component* c) {
  components_.push_back(c);
  StructureChanged();
  // Only types already asked for have a list; OfType fills the others on their first request.
  for (auto& [type, kept] : byType_)
    if (kept.is(c)) kept.list.push_back(c);
}

const std::vector<Component*>& Scene::OfType(std::type_index type,
                                             bool (*is)(const Component*)) const {
  auto [it, added] = byType_.try_emplace(type);
  // The first request scans all components once. An empty result is kept too, and OnAttached
  // extends it later.
  if (added) {
    it->second.is = is;
    for (auto* c : components_)
      if (is(c)) it->second.list.push_back(c);
  }
  return it->second.list;
}

void Scene::Destroy(GameObject* object, float delay) {
  if (!object || object->destroyed()) return;
  // The delay counts in scaled time: at time 10 with a delay of 2 the entry falls due at 12.
  destroyQueue_.push_back({object, nullptr, Time::timeAsDouble() + delay});
}

void Scene::Destroy(Component* component) {
  if (!component || component->destroyed_) return;
  destroyQueue_.push_back({nullptr, component, Time::timeAsDouble()});
}

void Scene::TearDown(GameObject* object) {
  if (object->destroyed_) return;
  // Read before the teardown changes anything, since it decides whether OnDisable is delivered.
  bool active = object->activeInHierarchy();
  // Children go first, so their callbacks run while the parent's components are not yet torn down.
  for (auto* child : object->transform_.children_) TearDown(child->gameObject_);
  for (auto& c : object->components_) {
    if (c->destroyed_) continue;
    if (active && c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
    routines_.StopAll(c.get());
    if (c->awoken_) c->OnDestroy();
    c->destroyed_ = true;
  }
  object->destroyed_ = true;
  GameObject::ActivityChanged();
  StructureChanged();
}

void Scene::DestroyNow(GameObject* object) {
  if (object->destroyed_) return;
  TearDown(object);
  if (auto* p = object->transform_.parent_) {
    // The parent may live on, so it must drop its pointer before this object is freed.
    auto& s = p->children_;
    s.erase(std::remove(s.begin(), s.end(), &object->transform_), s.end());
    object->transform_.parent_ = nullptr;
    GameObject::ActivityChanged();
  }
}

void Scene::DestroyComponentNow(Component* c) {
  if (c->destroyed_) return;
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->OnDisable();
  }
  routines_.StopAll(c);
  if (c->awoken_) c->OnDestroy();
  c->destroyed_ = true;
  StructureChanged();
}

void Scene::ProcessDestroyQueue() {
  if (destroyQueue_.empty()) return;
  double now = Time::timeAsDouble();
  // Due entries leave the queue before any callback runs, because a callback may call Destroy and
  // grow it. What it adds waits for a later call.
  std::vector<Pending> due;
  for (size_t i = 0; i < destroyQueue_.size();) {
    if (destroyQueue_[i].due <= now + 1e-9) {
      due.push_back(destroyQueue_[i]);
      destroyQueue_.erase(destroyQueue_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  if (due.empty()) return;
  // An object may be queued twice, or together with one of its components. Nothing is freed during
  // this loop, so the destroyed_ checks can turn the later entry into a no-op.
  for (auto& d : due) {
    if (d.object)
      DestroyNow(d.object);
    else if (d.component)
      DestroyComponentNow(d.component);
  }
  // Release the memory of everything torn down.
  components_.erase(std::remove_if(components_.begin(), components_.end(),
                                   [](Component* c) { return c->destroyed_; }),
                    components_.end());
  // These are plain pointers, so they are purged while destroyed_ can still be read, before the
  // owners free the components.
  for (auto& [type, kept] : byType_)
    std::erase_if(kept.list, [](Component* c) { return c->destroyed_; });
  for (auto& o : objects_) {
    if (o->destroyed_) continue;
    auto& cs = o->components_;
    cs.erase(std::remove_if(cs.begin(), cs.end(), [](auto& c) { return c->destroyed_; }), cs.end());
  }
  // Queue entries that point at objects about to be freed are dropped.
  destroyQueue_.erase(std::remove_if(destroyQueue_.begin(), destroyQueue_.end(),
                                     [](const Pending& p) {
                                       return (p.object && p.object->destroyed_) ||
                                              (p.component && p.component->destroyed_);
                                     }),
                      destroyQueue_.end());
  objects_.erase(
      std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return o->destroyed_; }),
      objects_.end());
  StructureChanged();  // after the memory went: nothing found before may be kept
}

void Scene::Clear() {
  // Keeps a callback that calls Clear from starting a second teardown inside the first.
  if (clearing_) return;
  clearing_ = true;
  // Roots suffice, since TearDown recurses into the children.
  for (auto& o : objects_)
    if (!o->transform_.parent_) TearDown(o.get());
  routines_.Clear();
  components_.clear();
  byType_.clear();
  destroyQueue_.clear();
  objects_.clear();
  StructureChanged();
  clearing_ = false;
}

GameObject* Scene::Find(std::string_view nameOrPath) const {
  size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    std::string_view first = nameOrPath.substr(0, slash);
    // For "Canvas/Panel" this looks for an active root "Canvas" and asks it for "Panel". If that
    // fails, the search goes on with further roots of the same name.
    for (auto& o : objects_)
      if (!o->transform_.parent_ && o->name == first && o->activeInHierarchy()) {
        Transform* t = o->transform_.Find(nameOrPath.substr(slash + 1));
        if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
      }
    return nullptr;
  }
  for (auto& o : objects_)
    if (o->name == nameOrPath && o->activeInHierarchy()) return o.get();
  return nullptr;
}

namespace {
template <typename F>
void ForEachLive(const std::vector<Component*>& list, F&& f) {
  size_t n = list.size();  // components added during the pass wait for the next frame
  // The second bound covers a list that shrinks during the pass.
  for (size_t i = 0; i < n && i < list.size(); ++i) {
    Component* c = list[i];
    if (c->destroyed() || !c->enabled() || !c->gameObject().activeInHierarchy()) continue;
    f(c);
  }
}
}  // namespace

void Scene::RunStarts() {
  // The size is read anew on each turn, so components attached by a Start call are reached in this
  // same pass.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c->started_ || !c->awoken_ || c->destroyed_ || !c->enabled_ ||
        !c->gameObject().activeInHierarchy())
      continue;
    c->started_ = true;
    c->Start();
  }
}

void Scene::RunFixedUpdate() {
  ForEachLive(components_, [](Component* c) {
    // A component attached since the last RunStarts is skipped until its Start has run.
    if (c->started_) c->FixedUpdate();
  });
}
void Scene::RunUpdate() {
  ForEachLive(components_, [](Component* c) {
    if (c->started_) c->Update();
  });
}
void Scene::RunLateUpdate() {
  ForEachLive(components_, [](Component* c) {
    if (c->started_) c->LateUpdate();
  });
}
void Scene::RunPreRender() {
  ForEachLive(components_, [](Component* c) {
    if (c->started_) c->OnPreRender();
  });
}

GameObject* Instantiate(std::string_view prefab, Transform* parent) {
  // Instantiate has to return an object, so it throws without an active scene, whereas the Destroy
  // helpers do nothing.
  if (!Scene::Active()) throw std::logic_error("No active scene");
  return Scene::Active()->Instantiate(prefab, parent);
}
void Destroy(GameObject* object, float delay) {
  if (Scene::Active()) Scene::Active()->Destroy(object, delay);
}
void Destroy(Component* component) {
  if (Scene::Active()) Scene::Active()->Destroy(component);
}

}  // namespace engine
