// Kept apart from the physics side of SpriteStrectch: the render and physics headers each bring
// their own bounds type.
#include "engine/render/MeshRenderer.h"
#include "game/controller/SpriteStrectch.h"

float SpriteStrectch::SpriteDepth() const {
  auto* renderer = GetComponent<engine::MeshRenderer>();
  return renderer ? renderer->bounds().size().z : 0.0f;
}
