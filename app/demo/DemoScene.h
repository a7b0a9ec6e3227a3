#pragma once
#include "engine/core/Scene.h"

namespace demo {
// Builds the demo's board, lights, camera and interface in the scene.
void BuildScene(engine::Scene& scene);
}  // namespace demo
