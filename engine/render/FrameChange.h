#pragma once
// Tells whether anything the renderer draws changed since the frame it last drew: every drawn
// object (its transform, mesh and mesh version, material and material version, textures and their
// versions, layer and shadow switches), the sun, the scene-wide lighting settings, the cameras'
// settings and the buffer sizes must be exactly as they were. Cameras' matrices are compared with a
// tolerance: a view counts as unchanged while no corner or centre of any drawn object's bounds
// moves on screen by a quarter of a window pixel or more, measured against the last drawn frame (so
// slow creeping still adds up to a redraw).
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

class FrameChangeTracker {
 public:
  // Describes this frame; true when it differs from the accepted one (or none was accepted).
  // `sizes` holds the scene buffer's and the window's sizes.
  bool Changed(const std::vector<MeshRenderer*>& renderers, const Light* sun,
               const std::vector<Camera*>& cameras, glm::ivec4 sizes, float scale);
  // The frame last described is the one drawn now.
  void Accept();
  // Forget the drawn frame (the next one always counts as changed).
  void Invalidate() { valid_ = false; }

  // How far, in window pixels, a view may move before it counts as changed.
  static constexpr float kTolerancePixels = 0.25f;

 private:
  struct View {
    Matrix4 viewProj;
    int width, height;
  };
  bool SameView(const View& a, const View& b) const;

  std::vector<uint64_t> key_, next_;
  std::vector<View> views_, nextViews_;
  std::vector<Vector3> probes_;
  bool valid_ = false;
};

}  // namespace engine
