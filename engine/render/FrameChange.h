#pragma once
// Tells whether anything the renderer draws changed since the frame it last drew: every drawn
// object (its transform, mesh and mesh version, material and material version, textures and their
// versions, layer and shadow switches), the sun, the scene-wide lighting settings, the cameras'
// settings and the buffer sizes must be exactly as they were. Cameras' matrices are compared with a
// tolerance: a view counts as unchanged while no corner or centre of any drawn object's bounds
// moves on screen by a quarter of a window pixel or more, measured against the last drawn frame (so
// slow creeping still adds up to a redraw).
//
// When only objects changed (every view, the sun, the settings, the sizes and the light's matrix
// as drawn), the tracker names them, with their bounds before and after, so that only the part of
// the scene buffer they touch needs drawing again (SceneDamage.h).
#include <cstdint>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

// How a frame differs from the one in the scene buffer.
enum class FrameChangeKind {
  None,     // nothing: the buffer can be shown again
  Objects,  // only some renderers changed, appeared or went (FrameChangeTracker::changes())
  All,      // a view, the light, a setting, a size or the order of the objects changed
};

// A renderer that changed since the drawn frame. `before` and `after` are its world bounds in the
// drawn frame and now; a renderer that appeared has no `before`, one that went has no `after`.
// `castBefore`/`castAfter`: whether it cast a shadow then and now.
struct RendererChange {
  Bounds before, after;
  bool hadBefore = false, hasAfter = false;
  bool castBefore = false, castAfter = false;
};

// Whether a renderer draws into the shadow map.
bool CastsShadow(const MeshRenderer& r);

class FrameChangeTracker {
 public:
  // A camera's view as it was drawn: its matrices and its size in window pixels.
  struct View {
    Matrix4 viewProj;
    Vector3 position;
    int width, height;
  };

  // Describes this frame and tells how it differs from the accepted one (All when none was
  // accepted). `sizes` holds the scene buffer's and the window's sizes; `lightVP` is the shadow
  // pass's light matrix (identity without shadows).
  FrameChangeKind Compare(const std::vector<MeshRenderer*>& renderers, const Light* sun,
                          const std::vector<Camera*>& cameras, glm::ivec4 sizes, float scale,
                          const Matrix4& lightVP = Matrix4(1));
  // Compare(...) != None.
  bool Changed(const std::vector<MeshRenderer*>& renderers, const Light* sun,
               const std::vector<Camera*>& cameras, glm::ivec4 sizes, float scale) {
    return Compare(renderers, sun, cameras, sizes, scale) != FrameChangeKind::None;
  }
  // The frame last described is the one drawn now, seen through its own views.
  void Accept();
  // The objects of the frame last described are drawn now, seen through the accepted views (a
  // partial redraw: the views moved less than the tolerance, and the buffer keeps showing them).
  void AcceptObjects();
  // Forget the drawn frame (the next one always counts as changed).
  void Invalidate() { valid_ = false; }
  // How far the views of the frame last described moved against the accepted ones: the largest
  // movement on screen, in window pixels, of any probe point (corners and centres of the drawn
  // objects' bounds; points far off screen do not count). 0 when nothing was accepted yet or the
  // cameras are others (nothing to compare with), infinite when a point passed behind a camera.
  float movement() const { return movement_; }

  // After Compare answered Objects: what changed.
  const std::vector<RendererChange>& changes() const { return changes_; }
  // The views of the accepted frame (in the order of its cameras).
  const std::vector<View>& views() const { return views_; }

  // How far, in window pixels, a view may move before it counts as changed.
  static constexpr float kTolerancePixels = 0.25f;

 private:
  // One renderer's words in the key, and what a partial redraw needs of it.
  struct Entry {
    const MeshRenderer* renderer;
    uint32_t begin, end;
    Bounds bounds;
    bool casts;
  };
  bool SameView(const View& a, const View& b) const;
  float Movement(const View& a, const View& b) const;
  bool FindChanges();

  std::vector<uint64_t> global_, nextGlobal_;
  std::vector<uint64_t> key_, next_;
  std::vector<Entry> entries_, nextEntries_;
  std::vector<View> views_, nextViews_;
  std::vector<const Camera*> cameras_, nextCameras_;  // whose views they are
  float movement_ = 0;
  std::vector<Vector3> probes_;
  std::vector<RendererChange> changes_;
  bool valid_ = false;
};

}  // namespace engine
