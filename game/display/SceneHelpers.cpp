/*
 * Keeps sprites turned with the main camera, orders a subtree by depth, and copies out a mesh's
 * bounds. The sort uses the list of transforms taken on waking.
 */
#include "game/display/SceneHelpers.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace com::quennerbolt::morvantis::display {

void BillboardSprite::LateUpdate() {
  if (engine::Camera* camera = engine::Camera::main())
    transform().SetRotation(camera->transform().rotation());
}

namespace {
void Gather(engine::Transform* t, std::vector<engine::Transform*>& out) {
  out.push_back(t);
  for (engine::Transform* child : t->children()) Gather(child, out);
}
}  // namespace

void SortUIBasedOnZ::Awake() {
  array.clear();
  Gather(&transform(), array);
}

void SortUIBasedOnZ::Update() {
  if (++count < 5) return;
  count = 0;
  Sort();
}

void SortUIBasedOnZ::Sort() {
  // Sorts a copy, so `array` keeps its hierarchy order and the stable sort settles equal depths
  // the same way each time.
  std::vector<engine::Transform*> sorted = array;
  std::stable_sort(sorted.begin(), sorted.end(), [](engine::Transform* a, engine::Transform* b) {
    return a->position().z > b->position().z;
  });
  for (size_t i = 0; i < sorted.size(); ++i) sorted[i]->SetSiblingIndex(static_cast<int>(i));
}

void MeshDetails::Awake() {
  if (!mesh) mesh = GetComponent<engine::MeshFilter>();
}

void MeshDetails::Update() {
  // Until a mesh is there, the bounds and extents keep their previous values.
  if (!mesh || !mesh->mesh) return;
  bounds = mesh->mesh->bounds();
  extents = bounds.extents;
}

}  // namespace com::quennerbolt::morvantis::display
