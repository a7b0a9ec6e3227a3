#pragma once
// Keeps an object facing along the main camera's viewing direction (or against it).
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

class CameraEyeOrientation : public engine::Behaviour {
 public:
  bool negative = false;
  engine::Vector3 plane{0, 0, 1};   // world forward; not used
  engine::Transform* fw = nullptr;  // the main camera's transform

  void Awake() override;
  void Update() override;
};
