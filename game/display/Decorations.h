#pragma once
// Small decorative helpers the scenes may place: a picture that always faces the camera, children
// drawn far to near, a readout of a mesh's size, and the frame-rate hook the quality tier keeps.
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/GameObject.h"

namespace engine {
class MeshFilter;
}

namespace com::quennerbolt::morvantis::display {

// Turns so that its forward axis is the main camera's, every frame (a flat picture in the scene
// seen face on).
class BillboardSprite : public engine::Behaviour {
 public:
  void LateUpdate() override;
};

// Keeps its own transform and every one below it in order of their world z, largest first: every
// fifth frame each takes the sibling place of its rank (so the far ones are drawn first).
class SortUIBasedOnZ : public engine::Behaviour {
 public:
  std::vector<engine::Transform*> array;
  int count = 0;
  void Awake() override;
  void Update() override;
  // Sorts now.
  void Sort();

 private:
  void Gather();
};

// The bounds of its mesh and their half-size, every frame.
class MeshDetails : public engine::Behaviour {
 public:
  engine::Bounds bounds;
  engine::Vector3 extents{0, 0, 0};
  engine::MeshFilter* mesh = nullptr;
  void Awake() override;
  void Update() override;
};

// The quality tier is chosen when the renderer starts (see the settings); this hook stays empty.
class QualityAdjust : public engine::Behaviour {
 public:
  void UpdateFPS() {}
};

}  // namespace com::quennerbolt::morvantis::display
