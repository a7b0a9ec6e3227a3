#pragma once
// A sprite stretched from the coin's rim facing the drag to the aim marker.
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace com::quennerbolt::morvantis::controller {
class IInputController;
}

class SpriteStrectch : public engine::Behaviour {
 public:
  // Set in the scene.
  com::quennerbolt::morvantis::controller::IInputController* inputController = nullptr;
  // The coin's layer, "Player".
  int mask = 0;
  // The depth (z extent) of its sprite's bounds at creation.
  float size = 0;
  engine::Vector3 originalScale{1, 1, 1};
  engine::Quaternion originalRotation{1, 0, 0, 0};

  // Where the stretch begins: the coin's rim facing the drag, or the coin's centre when the ray
  // finds no coin.
  engine::Vector3 StartPoint() const;

  void Awake() override;
  void Update() override;
};
