#pragma once
// A camera component: perspective or orthographic projection from its object's position and
// rotation (looking along its forward +z, up +y), and the conversions between screen pixels
// (origin bottom-left), viewport coordinates (0..1) and world space.
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

class Texture;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Behaviour {
 public:
  bool orthographic = false;
  float fieldOfView = 60.0f;      // vertical, degrees
  float orthographicSize = 5.0f;  // half the view's height in world units
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  // Normalised viewport on the screen (x, y, width, height).
  Vector4 rect{0, 0, 1, 1};
  float depth = 0;  // cameras draw in increasing depth
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  int cullingMask = ~0;  // bit i set: layer i is drawn
  // When set, the camera draws into this texture instead of the window (over `rect` of it, with a
  // depth buffer of its own, every frame, before the window's cameras and without shadows), so
  // a widget can show it: a live picture in a button. Its pixel size and aspect are the
  // texture's; the texture is best made with `srgb` off (it receives the shaded colours as the
  // window does) and bilinear filtering.
  std::shared_ptr<Texture> targetTexture;

  // The first enabled camera tagged "MainCamera", else the first enabled camera.
  static Camera* main();
  static std::vector<Camera*> allCameras();

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  Matrix4 projectionMatrix() const;
  // World to camera space (camera space has +z forward).
  Matrix4 worldToCameraMatrix() const;
  Matrix4 cameraToWorldMatrix() const;

  // Screen point (pixels, bottom-left origin) to world; z is the distance in front of the camera.
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  // World point to screen pixels; z is the distance in front of the camera (negative behind it).
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  // A ray from the near plane through the screen point (parallel rays for orthographic cameras).
  Ray ScreenPointToRay(const Vector3& screen) const;
  Ray ViewportPointToRay(const Vector3& viewport) const;
};

}  // namespace engine
