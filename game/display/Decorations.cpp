/*
 * Turns scene objects to suit the main camera or their depth, and reads out a mesh's size. The
 * depth sort walks its subtree afresh before ordering it, and the rank in that list becomes the
 * sibling index.
 */
#include "game/display/Decorations.h"

#include <algorithm>
#include <functional>

#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace com::quennerbolt::morvantis::display {

void BillboardSprite::LateUpdate() {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  const engine::Transform& eye = camera->transform();
  transform().SetRotation(engine::math::LookRotation(eye.forward(), eye.up()));
}

void SortUIBasedOnZ::Awake() { Gather(); }

// Parents go in before their children; the walker is a std::function because a lambda cannot call
// itself by name.
void SortUIBasedOnZ::Gather() {
  array.clear();
  std::function<void(engine::Transform*)> add = [&](engine::Transform* t) {
    array.push_back(t);
    for (engine::Transform* child : t->children()) add(child);
  };
  add(&transform());
}

void SortUIBasedOnZ::Update() {
  if (++count < 5) return;
  count = 0;
  Sort();
}

void SortUIBasedOnZ::Sort() {
  // Gathered again: objects made or destroyed since the last sort are counted as they are now.
  Gather();
  std::vector<engine::Transform*> sorted = array;
  // Stable, so transforms at equal z keep the order of the walk and do not swap places between
  // sorts.
  std::stable_sort(sorted.begin(), sorted.end(), [](engine::Transform* a, engine::Transform* b) {
    return a->position().z > b->position().z;
  });
  for (size_t i = 0; i < sorted.size(); ++i) sorted[i]->SetSiblingIndex(static_cast<int>(i));
}

void MeshDetails::Awake() {
  if (!mesh) mesh = GetComponent<engine::MeshFilter>();
}

void MeshDetails::Update() {
  // Without a mesh the last bounds stay as they were.
  if (!mesh || !mesh->mesh) return;
  bounds = mesh->mesh->bounds();
  extents = bounds.extents;
}

}  // namespace com::quennerbolt::morvantis::display
