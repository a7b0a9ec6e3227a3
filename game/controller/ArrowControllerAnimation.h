#pragma once
// The aim arrow at the coin: it points along the shot, takes the power colour (green at no power,
// red at full power), draws a finger marker where the aim lies, a cancel marker while the drag is
// too short to shoot and a boost marker at full power.
#include <vector>

#include "engine/core/Math.h"
#include "game/controller/ControllerAnimation.h"

namespace engine {
class MeshRenderer;
}

namespace com::quennerbolt::morvantis::controller {

class ArrowControllerAnimation : public ControllerAnimation {
 public:
  // The arrow pieces, tinted with the power colour.
  std::vector<engine::MeshRenderer*> arrows;
  // Marker drawn at the aim.
  engine::GameObject* finger = nullptr;
  // Marker shown while the drag is too short.
  engine::GameObject* cancel = nullptr;
  // Marker shown at full power.
  engine::GameObject* boost = nullptr;
  engine::Color minColor{0, 1, 0, 1};
  engine::Color maxColor{1, 0, 0, 1};
  // The sprite of `finger`, found at creation.
  engine::MeshRenderer* fingerSprite = nullptr;
  // The markers are already hidden.
  bool indicatorsDisabled = false;

  void Show() override;
  void Hide() override;
  // Hides the arrow pieces and every marker (once, until the next aim frame).
  void DisableIndicators();

  void Awake() override;
  void Update() override;
  void OnDisable() override { DisableIndicators(); }
};

}  // namespace com::quennerbolt::morvantis::controller
