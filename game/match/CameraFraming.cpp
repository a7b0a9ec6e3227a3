/*
 * Projects key points of the scene to screen pixels and finds the first that is off the window or
 * under the interface. The points come from the coin's rim and a box's corners, the blocked
 * rectangles from a walk over active widgets. The caller gathers both before the test.
 */
#include "game/match/CameraFraming.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"

namespace com::quennerbolt::morvantis {

using engine::Vector3;

int FirstUnclearPoint(const engine::Camera& camera, const std::vector<Vector3>& points,
                      const std::vector<engine::ui::ScreenRect>& blocked, float margin) {
  const float width = static_cast<float>(engine::Platform::ScreenWidth());
  const float height = static_cast<float>(engine::Platform::ScreenHeight());
  for (size_t i = 0; i < points.size(); ++i) {
    const Vector3 s = camera.WorldToScreenPoint(points[i]);
    // Tested before x and y, since a point behind the camera can still project inside the window.
    if (s.z <= camera.nearClipPlane) return static_cast<int>(i);
    if (s.x < margin || s.x > width - margin || s.y < margin || s.y > height - margin)
      return static_cast<int>(i);
    for (const auto& r : blocked) {
      // Grown by the margin, an empty rectangle would still block a patch of screen.
      if (r.width <= 0 || r.height <= 0) continue;
      if (s.x >= r.x - margin && s.x <= r.x + r.width + margin && s.y >= r.y - margin &&
          s.y <= r.y + r.height + margin)
        return static_cast<int>(i);
    }
  }
  return -1;
}

void AddCoinPoints(std::vector<Vector3>& points, const Vector3& coin, float radius) {
  points.push_back(coin + Vector3{radius, 0, 0});
  points.push_back(coin - Vector3{radius, 0, 0});
  points.push_back(coin + Vector3{0, 0, radius});
  points.push_back(coin - Vector3{0, 0, radius});
}

void AddBoxPoints(std::vector<Vector3>& points, const Vector3& min, const Vector3& max) {
  // Bits 0, 1 and 2 of i choose max or min for x, y and z: i = 5 gives max.x, min.y, max.z.
  for (int i = 0; i < 8; ++i)
    points.push_back({i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z});
}

namespace {
void Collect(engine::Transform& t, const std::vector<std::string>& names,
             std::vector<engine::ui::ScreenRect>& out) {
  for (engine::Transform* child : t.children()) {
    engine::GameObject& go = child->gameObject();
    if (!go.activeInHierarchy()) continue;
    bool named = false;
    for (const auto& n : names) named = named || go.name == n;
    if (named) {
      if (auto* rect = go.GetComponent<engine::ui::RectTransform>())
        out.push_back(rect->screenRect());
      // A named widget's rectangle stands for its children too, so the walk does not go below it.
      continue;
    }
    Collect(*child, names, out);
  }
}
}  // namespace

std::vector<engine::ui::ScreenRect> CollectInterfaceRects(engine::GameObject& root,
                                                          const std::vector<std::string>& names) {
  std::vector<engine::ui::ScreenRect> out;
  if (root.activeInHierarchy()) Collect(root.transform(), names, out);
  return out;
}

}  // namespace com::quennerbolt::morvantis
