#pragma once
// The aim arrow at the coin: it points along the shot, takes the power colour (green at no power,
// red at full power), draws a finger marker where the aim lies, a cancel marker while the drag is
// too short to shoot and a boost marker at full power.
#include <vector>

#include "engine/core/Math.h"
#include "game/controller/ControllerAnimation.h"

namespace engine {
class MeshRenderer;
class Scene;
class Transform;
}  // namespace engine

namespace com::quennerbolt::morvantis::controller {

class PointerInputController;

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

  // Builds the game's aim display under `parent` and binds it to `controller` (the pointer, or the
  // computer showing its shot): three arrow chevrons and the finger ring with dark outlines, the
  // cancel cross, the boost ring, the boost glow, the power gauge with its boost mark, the dotted
  // guide of the shot's first straight stretch and the stretched aim line.
  static ArrowControllerAnimation* CreateAimDisplay(engine::Scene& scene, engine::Transform* parent,
                                                    IInputController* controller);

  void Show() override;
  void Hide() override;
  // Hides the arrow pieces and every marker (once, until the next aim frame).
  void DisableIndicators();

  void Awake() override;
  void Update() override;
  void OnDisable() override { DisableIndicators(); }
};

}  // namespace com::quennerbolt::morvantis::controller
