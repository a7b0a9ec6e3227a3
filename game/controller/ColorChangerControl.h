#pragma once
// The power-coloured mesh under the arrow: its colour runs from `start` at no power to `end` at
// full power, and its metal texture scrolls.
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "game/controller/IInputController.h"

namespace engine {
class Material;
}

namespace com::quennerbolt::morvantis::controller {

class ColorChangerControl : public engine::Behaviour {
 public:
  // Set in the scene.
  engine::Color start{0, 1, 0, 1};
  engine::Color end{1, 0, 0, 1};
  engine::Vector2 animationSpeed{0, 1};
  // Its renderer's private material.
  engine::Material* mat = nullptr;
  // The controller of the arrow display on its parent object.
  IInputController* ic = nullptr;
  engine::Vector2 uv{0, 0};

  void Start() override;
  void Update() override;
};

}  // namespace com::quennerbolt::morvantis::controller
