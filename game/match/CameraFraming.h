#pragma once
// Framing for the match camera: what the picture must keep in view (the coin and the goal being
// attacked) and where it may not put them (outside the window, under the interface).
//
// Must: say whether every key point lies in front of the camera, inside the window by a margin,
// and outside every interface rectangle; give the key points of a turn; collect the interface's
// rectangles from the play screen.
// Assumes: rectangles are screen pixels with the origin at the bottom-left
// (engine::ui::ScreenRect), the camera's viewport is the whole window.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/UI.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

namespace com::quennerbolt::morvantis {

using InterfaceRects = std::function<std::vector<engine::ui::ScreenRect>()>;

// The first key point that is not clear (its index), or -1 when all are: in front of the camera,
// inside the window by `marginPixels`, and outside every rectangle of `blocked` grown by the
// margin.
int FirstUnclearPoint(const engine::Camera& camera, const std::vector<engine::Vector3>& points,
                      const std::vector<engine::ui::ScreenRect>& blocked, float marginPixels);

// The points that stand for the coin (its rim on four sides) and for a goal (the corners of its
// goal volume's bounds).
void AddCoinPoints(std::vector<engine::Vector3>& points, const engine::Vector3& coin, float radius);
void AddBoxPoints(std::vector<engine::Vector3>& points, const engine::Vector3& min,
                  const engine::Vector3& max);

// The rectangles of the play screen's widgets named in `names` (searched under `root`) that are
// shown now: the score bar, the turn clock, the view button, the shootout tallies.
std::vector<engine::ui::ScreenRect> CollectInterfaceRects(engine::GameObject& root,
                                                          const std::vector<std::string>& names);

// The play screen's widgets that stay on screen while a player aims (names in the match display).
inline const std::vector<std::string>& PlayScreenWidgets() {
  static const std::vector<std::string> names{"GameBar",      "TurnMarker",   "TurnClock",
                                              "ShootoutRow0", "ShootoutRow1", "ViewButton"};
  return names;
}

}  // namespace com::quennerbolt::morvantis
