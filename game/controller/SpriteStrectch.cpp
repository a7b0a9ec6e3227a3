/*
 * Lays a sprite between the coin and the aim marker. Awake keeps the original scale and flattens
 * the sprite; each Update then asks StartPoint for the coin's edge and rescales from the kept
 * values, so stretching never accumulates.
 */
#include "game/controller/SpriteStrectch.h"

#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "game/controller/PointerInputController.h"

using com::quennerbolt::morvantis::controller::CurrentCoinPosition;

void SpriteStrectch::Awake() {
  originalRotation = transform().rotation();
  originalScale = transform().localScale();
  if (auto* renderer = GetComponent<engine::MeshRenderer>()) size = renderer->bounds().size().z;
  mask = engine::LayerMask::GetMask({"Player"});
  engine::Vector3 scale = transform().localScale();
  scale.y = 0;
  transform().SetLocalScale(scale);
}

engine::Vector3 SpriteStrectch::StartPoint() const {
  engine::Vector3 coin = CurrentCoinPosition();
  if (!inputController) return coin;
  engine::Vector3 direction = inputController->Direction();
  if (glm::dot(direction, direction) < 1e-10f) return coin;
  // The ray starts behind the coin and runs along the shot, so it meets the rim on the drag's side
  // first.
  engine::RaycastHit hit;
  if (engine::Physics::Raycast(coin - direction * 1.2f, direction, hit, 8.0f, mask))
    return hit.point;
  return coin;
}

void SpriteStrectch::Update() {
  if (!inputController) return;
  engine::Vector3 s = StartPoint();
  engine::Vector3 p = inputController->Pointer();
  transform().SetPosition((s + p) * 0.5f);
  // A sprite without depth cannot be stretched to a length; it keeps its scale.
  if (!(size > 0)) return;
  // With size 2, original y scale 1 and a gap of 3, the y scale becomes 1.5.
  transform().SetLocalScale(
      {originalScale.x, glm::length(p - s) / size * originalScale.y, originalScale.z});
}
