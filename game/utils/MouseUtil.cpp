/*
 * Casts a ray from the main camera through a screen point and intersects it with a plane.
 */
#include "game/utils/MouseUtil.h"

#include "engine/render/Camera.h"

namespace com::quennerbolt::utils {

engine::Vector3 MouseUtil::WorldPos(const engine::Plane& plane,
                                    const engine::Vector3& screenPoint) {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return {0, 0, 0};
  return WorldPos(plane, camera->ScreenPointToRay(screenPoint));
}

engine::Vector3 MouseUtil::WorldPos(const engine::Plane& plane, const engine::Ray& ray) {
  float enter = 0;
  // A miss returns the same value as a hit at the origin, so callers cannot tell them apart.
  if (!plane.Raycast(ray, enter)) return {0, 0, 0};
  return ray.GetPoint(enter);
}

}  // namespace com::quennerbolt::utils
