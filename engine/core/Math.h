#pragma once
// Math types of the engine: glm vectors and quaternions with a few engine conventions.
// World axes: x to the right, y up, z forward (the length of a board runs along z).
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  static Color Lerp(const Color& x, const Color& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
  }
};

// A half-line from `origin` along the unit vector `direction`.
struct Ray {
  Vector3 origin{0, 0, 0};
  Vector3 direction{0, 0, 1};
  Ray() = default;
  Ray(const Vector3& o, const Vector3& d) : origin(o), direction(glm::normalize(d)) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The plane of points p with dot(normal, p) + distance = 0.
struct Plane {
  Vector3 normal{0, 1, 0};
  float distance = 0;
  Plane() = default;
  Plane(const Vector3& inNormal, const Vector3& inPoint)
      : normal(glm::normalize(inNormal)), distance(-glm::dot(glm::normalize(inNormal), inPoint)) {}
  // Distance along the ray to the plane. False when the ray is parallel to the plane or the plane
  // lies behind its origin (enter then holds the signed distance, or 0 when parallel).
  bool Raycast(const Ray& ray, float& enter) const {
    float vdot = glm::dot(ray.direction, normal);
    float ndot = -glm::dot(ray.origin, normal) - distance;
    if (std::abs(vdot) < 1e-7f) {
      enter = 0;
      return false;
    }
    enter = ndot / vdot;
    return enter > 0;
  }
};

namespace math {
inline constexpr float Pi = 3.14159265358979f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;
inline const Vector3 Up{0, 1, 0};
inline const Vector3 Forward{0, 0, 1};
inline const Vector3 Right{1, 0, 0};

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float InverseLerp(float a, float b, float v) {
  return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}
inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
// Rotation from Euler angles in degrees, applied z, then x, then y (the usual game-engine order).
inline Quaternion Euler(float xDeg, float yDeg, float zDeg) {
  return glm::angleAxis(yDeg * Deg2Rad, Up) * glm::angleAxis(xDeg * Deg2Rad, Right) *
         glm::angleAxis(zDeg * Deg2Rad, Forward);
}
inline Quaternion Euler(const Vector3& deg) { return Euler(deg.x, deg.y, deg.z); }
inline Quaternion AngleAxis(float deg, const Vector3& axis) {
  return glm::angleAxis(deg * Deg2Rad, glm::normalize(axis));
}
// Rotation whose forward (+z) looks along `forward`, with `up` as the up hint.
inline Quaternion LookRotation(const Vector3& forward, const Vector3& up = Up) {
  return glm::quatLookAtLH(glm::normalize(forward), up);
}
inline float Angle(const Vector3& a, const Vector3& b) {
  float d = glm::length(a) * glm::length(b);
  if (d <= 1e-12f) return 0.0f;
  return std::acos(Clamp(glm::dot(a, b) / d, -1.0f, 1.0f)) * Rad2Deg;
}
}  // namespace math

}  // namespace engine
