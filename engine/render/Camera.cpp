/*
 * Finds the active cameras and converts points between screen, viewport and world space. The
 * screen conversions pass through the viewport ones, which work directly from the field of view or
 * orthographic size and the object's position and rotation, without inverting the projection
 * matrix. Both routes share aspect(), so a change to the projection has to be made in the matrix
 * and in the viewport functions alike.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/render/Texture.h"

namespace engine {

// Remembers the first active camera while looking for a tagged one; null when no camera is active.
Camera* Camera::main() {
  Camera* first = nullptr;
  for (auto* c : allCameras()) {
    if (c->CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (auto* c : FindObjectsOfType<Camera>())
    if (c->isActiveAndEnabled()) out.push_back(c);
  return out;
}

int Camera::pixelWidth() const {
  const int width = targetTexture ? targetTexture->width() : Platform::ScreenWidth();
  // Adding 0.5 rounds to the nearest pixel: half of 1279 is 639.5 and becomes 640. The minimum of
  // 1 keeps aspect() and the viewport conversion from dividing by zero.
  return std::max(1, static_cast<int>(width * rect.z + 0.5f));
}
int Camera::pixelHeight() const {
  const int height = targetTexture ? targetTexture->height() : Platform::ScreenHeight();
  return std::max(1, static_cast<int>(height * rect.w + 0.5f));
}
float Camera::aspect() const {
  return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

Matrix4 Camera::projectionMatrix() const {
  float a = aspect();
  // Size 5 at an aspect of 2 shows 20 by 10 world units.
  if (orthographic)
    return glm::orthoLH_NO(-orthographicSize * a, orthographicSize * a, -orthographicSize,
                           orthographicSize, nearClipPlane, farClipPlane);
  return glm::perspectiveLH_NO(fieldOfView * math::Deg2Rad, a, nearClipPlane, farClipPlane);
}

Matrix4 Camera::cameraToWorldMatrix() const {
  // The object's scale is left out, so scaling the camera or its parent does not stretch the
  // picture.
  return glm::translate(Matrix4(1), transform().position()) * glm::toMat4(transform().rotation());
}
Matrix4 Camera::worldToCameraMatrix() const { return glm::inverse(cameraToWorldMatrix()); }

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
  // For a rect of (0.5, 0, 0.5, 1) on a 1280 by 720 window, x0 is 640 and the width 640, so screen
  // x 960 becomes 0.5.
  float x0 = rect.x * Platform::ScreenWidth(), y0 = rect.y * Platform::ScreenHeight();
  return {(s.x - x0) / pixelWidth(), (s.y - y0) / pixelHeight(), s.z};
}
Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
  float x0 = rect.x * Platform::ScreenWidth(), y0 = rect.y * Platform::ScreenHeight();
  return {x0 + v.x * pixelWidth(), y0 + v.y * pixelHeight(), v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
  float nx = v.x * 2 - 1, ny = v.y * 2 - 1, z = v.z;
  Vector3 local;
  if (orthographic) {
    local = {nx * orthographicSize * aspect(), ny * orthographicSize, z};
  } else {
    // Half the view's height at distance 1. With 60 degrees it is about 0.577, so at z = 10 the
    // top edge lies 5.77 units above the axis.
    float t = std::tan(fieldOfView * 0.5f * math::Deg2Rad);
    local = {nx * z * t * aspect(), ny * z * t, z};
  }
  return transform().position() + transform().rotation() * local;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  Vector3 local = glm::inverse(transform().rotation()) * (world - transform().position());
  float z = local.z;
  if (orthographic) {
    return {local.x / (orthographicSize * aspect()) * 0.5f + 0.5f,
            local.y / orthographicSize * 0.5f + 0.5f, z};
  }
  float t = std::tan(fieldOfView * 0.5f * math::Deg2Rad);
  // Keeps a point level with the camera from dividing by zero. Behind the camera d is negative and
  // the point comes out mirrored, so callers must check the sign of the returned z.
  float d = std::abs(z) < 1e-9f ? 1e-9f : z;
  return {local.x / (d * t * aspect()) * 0.5f + 0.5f, local.y / (d * t) * 0.5f + 0.5f, z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(s));
}
Vector3 Camera::WorldToScreenPoint(const Vector3& w) const {
  return ViewportToScreenPoint(WorldToViewportPoint(w));
}

Ray Camera::ViewportPointToRay(const Vector3& v) const {
  Vector3 nearPoint = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
  if (orthographic) return Ray(nearPoint, transform().forward());
  // Runs from the camera's position through the near point, so nearClipPlane must not be 0, or the
  // direction has no length. The z of the viewport point is ignored.
  return Ray(nearPoint, nearPoint - transform().position());
}
Ray Camera::ScreenPointToRay(const Vector3& s) const {
  return ViewportPointToRay(ScreenToViewportPoint(s));
}

}  // namespace engine
