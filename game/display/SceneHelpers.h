#pragma once
// Small scene helpers: a sprite that faces the way the main camera looks, interface objects drawn
// back to front by their depth, a mesh's bounds kept at hand, and the quality hook that does
// nothing on this platform.
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {
class MeshFilter;
}

namespace com::quennerbolt::morvantis::display {

// Every frame its forward axis is the main camera's (turned as the camera is, so it stays
// upright on screen).
class BillboardSprite : public engine::Behaviour {
 public:
  void LateUpdate() override;
};

// Itself and everything under it (taken when it wakes), sorted every fifth frame by world depth,
// the farthest (largest z) first: each takes the sibling place of its rank, so nearer interface
// objects are drawn over farther ones.
class SortUIBasedOnZ : public engine::Behaviour {
 public:
  std::vector<engine::Transform*> array;
  int count = 0;
  void Awake() override;
  void Update() override;
  void Sort();
};

// The bounds of its mesh and their half size, every frame.
class MeshDetails : public engine::Behaviour {
 public:
  engine::Bounds bounds;
  engine::Vector3 extents{0, 0, 0};
  engine::MeshFilter* mesh = nullptr;
  void Awake() override;
  void Update() override;
};

// The frame-rate hook of the picture quality: nothing to adjust here (the renderer picks its tier
// when it starts).
class QualityAdjust : public engine::Behaviour {
 public:
  void Awake() override {}
  void UpdateFPS() {}
};

}  // namespace com::quennerbolt::morvantis::display
