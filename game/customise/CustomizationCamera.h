#pragma once
// The camera of the customisation screen: while the screen shows, it takes the scene's camera from
// the match camera and eases it between fixed viewpoints (one for each list: the board, the
// coin, the nails, ...), and gives it back when the screen closes.
//
// Must: ease on unscaled time (the screen may open over a paused match), a fraction
// t = speed × frame time (at most 1) of the way each frame, position and angles alike; ignore an
// index past its viewpoints; start from where the camera is when the screen opens, so it glides
// from the menu's view to the first viewpoint instead of jumping. Angles take the short way round
// (a turn from 350° to 10° is 20°, not 340°).
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {
class Camera;
}

namespace com::quennerbolt::morvantis {
class MatchCameraController;
}

namespace com::quennerbolt::morvantis::customise {

/// A viewpoint: a position and Euler angles in degrees (x pitch down, y yaw, z roll).
struct CustomizeCameraSetup {
  engine::Vector3 position{0, 0, 0};
  engine::Vector3 rotation{0, 0, 0};
  engine::Quaternion Rotation() const { return engine::math::Euler(rotation); }
  /// The viewpoint at `eye` that shows `subject` `aside` right of the view's centre and `above`
  /// it (beside or above a panel), without roll. Both are measured on a plane one unit in front
  /// of the camera: a fraction of the half-width (or half-height) times the tangent of half the
  /// horizontal (or vertical) field of view.
  static CustomizeCameraSetup Looking(const engine::Vector3& eye, const engine::Vector3& subject,
                                      float aside = 0, float above = 0);
};

class CustomizationCamera : public engine::Behaviour {
 public:
  float speed = 5;
  std::vector<CustomizeCameraSetup> setups;
  /// The camera moved (the scene's main camera when null).
  engine::Camera* camera = nullptr;

  /// Eases towards viewpoint `index`; an index past `setups` is ignored.
  void SetPosition(int index);
  int target() const { return target_; }
  const CustomizeCameraSetup& current() const { return current_; }

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  engine::Transform* Moved();
  CustomizeCameraSetup current_;
  int target_ = 0;
  MatchCameraController* handedFrom_ = nullptr;  // switched off while this one moves the camera
};

}  // namespace com::quennerbolt::morvantis::customise
