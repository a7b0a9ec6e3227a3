#pragma once
#include "engine/core/Scene.h"

namespace demo {
// Builds the demo's board, lights, camera and interface in the scene.
void BuildScene(engine::Scene& scene);
// Tosses the spinning coin up and down over the board, the camera staying where it is: its
// shadow then falls away from it (the scene's partial redraws must follow it). The sun's shadow
// box is fixed round the board.
void TossCoin(engine::Scene& scene);
}  // namespace demo
