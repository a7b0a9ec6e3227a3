#include "game/match/CameraEyeOrientation.h"

#include "engine/render/Camera.h"

void CameraEyeOrientation::Awake() {
  if (auto* cam = engine::Camera::main()) fw = &cam->transform();
}

void CameraEyeOrientation::Update() {
  if (!fw) return;
  engine::Vector3 forward = fw->forward();
  if (negative) forward = -forward;
  // The camera's own up keeps the object upright on screen, even under a straight top-down view.
  transform().SetRotation(engine::math::LookRotation(forward, fw->up()));
}
