#pragma once
// Keeps the turn announcement clear of the coin: while the banner shows, its holder moves up or
// down (to the side of the coin with more room) whenever, in its home place, it would cover the
// coin on screen; it returns home when the banner hides.
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {
class Camera;
namespace ui {
class RectTransform;
}
}  // namespace engine

namespace com::quennerbolt::morvantis {

class MatchCameraController;

class TurnPanelPlacement : public engine::Behaviour {
 public:
  engine::GameObject* banner = nullptr;          // the announcement whose showing matters
  MatchCameraController* matchCamera = nullptr;  // its camera projects the coin (else the main)
  float margin = 0.03f;                          // clearance, as a fraction of the window's height

  void Awake() override;
  // Moves the banner out of the coin's way; the match camera calls it once it has moved.
  void Place();
  // The holder's place when nothing is in the way (canvas units).
  engine::Vector2 home{0, 0};

 private:
  engine::ui::RectTransform* rect_ = nullptr;
};

}  // namespace com::quennerbolt::morvantis
