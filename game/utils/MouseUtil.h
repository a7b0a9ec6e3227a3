#pragma once
// Projects a screen point onto a plane of the world, through the main camera.
#include "engine/core/Math.h"

namespace com::quennerbolt::utils {

class MouseUtil {
 public:
  // The point where the main camera's ray through `screenPoint` (pixels, origin bottom-left) meets
  // `plane`; the world origin when the ray does not meet it, or when there is no main camera.
  static engine::Vector3 WorldPos(const engine::Plane& plane, const engine::Vector3& screenPoint);
  // The point where `ray` meets `plane`; the world origin when it does not.
  static engine::Vector3 WorldPos(const engine::Plane& plane, const engine::Ray& ray);
};

}  // namespace com::quennerbolt::utils
