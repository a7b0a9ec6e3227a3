#pragma once
// The boost glow: while the person holds a full-length drag and the boost runs, the glow's gradient
// tightens as the boost rises.
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

namespace com::quennerbolt::morvantis::controller {

class IInputController;

class BoostAnimator : public engine::Behaviour {
 public:
  // Set in the scene.
  IInputController* controller = nullptr;
  engine::Color start{1, 1, 1, 1};
  engine::Color end{1, 1, 1, 0};
  // 1: the boost is in use ("EnableBoost").
  int useBoost = 1;
  // The material of its own sprite, and that sprite.
  engine::Material* mat = nullptr;
  engine::MeshRenderer* sprite = nullptr;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
};

}  // namespace com::quennerbolt::morvantis::controller
