#pragma once
// Two aids of the aim display that read the aim of any input controller (a person's pointer or the
// computer showing its shot):
//  - PowerGauge: a bar beside the coin, along the shot, that fills with the shot's power in the
//    power colour; a white tick marks full power, where the boost begins, and the short segment
//    beyond it pulses with the boost.
//  - ShotGuide: a short dotted line of the first straight stretch of the shot, from the coin's rim
//    to the first nail or wall in its way (at most `maxLength`); it predicts no rebound.
// Both show only while their controller is enabled and aiming with a drag that can shoot.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "game/controller/IInputController.h"

namespace engine {
class MeshRenderer;
}

namespace com::quennerbolt::morvantis::controller {

class PowerGauge : public engine::Behaviour {
 public:
  IInputController* controller = nullptr;
  // Built with the gauge: the filled part and the boost part (quads whose length is scaled), and
  // every piece shown and hidden with it.
  engine::GameObject* fill = nullptr;
  engine::GameObject* boostFill = nullptr;
  std::vector<engine::GameObject*> pieces;
  float length = 1.1f;       // units of the power part
  float boostLength = 0.3f;  // units of the boost part beyond the tick
  engine::Color minColor{0.35f, 0.95f, 0.4f, 1};
  engine::Color maxColor{1.0f, 0.25f, 0.15f, 1};
  engine::Color boostColor{1.0f, 0.85f, 0.2f, 1};

  void LateUpdate() override;
  // The power the gauge shows now (0 to 1) and the boost (0 to 1).
  float shownPower = 0, shownBoost = 0;
  bool Shown() const { return shown_ && gameObject().activeInHierarchy(); }

 private:
  void SetShown(bool value);
  bool shown_ = true;
};

class ShotGuide : public engine::Behaviour {
 public:
  IInputController* controller = nullptr;
  std::vector<engine::GameObject*> dots;
  float spacing = 0.22f;   // units between dots
  float maxLength = 3.5f;  // units at most
  int mask = 0;            // layers that stop the guide: "Nail" and "Wall"

  void Awake() override;
  void LateUpdate() override;
  // The length of the stretch shown now (0 when hidden).
  float shownLength = 0;
  int VisibleDots() const;
};

}  // namespace com::quennerbolt::morvantis::controller
