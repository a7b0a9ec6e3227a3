#pragma once
// The part of the scene buffer that changed objects touch: each changed renderer's bounds before
// and after, and for a shadow caster the space its shadow can fall on (its bounds swept along the
// light down to the lowest shadow receiver), projected through every window camera's view into
// the buffer's pixels, padded, merged into a few rectangles. Drawing the scene again inside them
// (clipped to each, with the same views) gives the picture a full redraw would, provided the
// views, the light's matrix and the settings are as drawn (FrameChangeTracker answered Objects).
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/FrameChange.h"

namespace engine {

// A pixel rectangle of the scene buffer: x0, y0 inclusive, x1, y1 exclusive.
using PixelRect = glm::ivec4;

// A window camera as the buffer was drawn: its view and its viewport in buffer pixels
// (x, y, width, height).
struct DamageView {
  Matrix4 viewProj;
  glm::ivec4 viewport;
};

// Where shadows can fall. Without `on`, casters damage only their own bounds.
struct ShadowReach {
  bool on = false;
  Vector3 lightDir{0, -1, 0};  // the direction the light travels, normalised
  float floorY = 0;            // the lowest point of every shadow receiver's bounds
  float margin = 0;            // world units the lookups reach past a caster (filter, offsets)
};

struct SceneDamage {
  bool all = false;              // draw everything
  std::vector<PixelRect> rects;  // else these (none: nothing visible changed)
};

struct DamageLimits {
  int padPixels = 2;          // around each projected box, for rasterisation and filtering
  int maxRects = 4;           // more are merged
  float maxFraction = 0.45f;  // past this share of the buffer, everything is drawn
};

SceneDamage ComputeSceneDamage(const std::vector<RendererChange>& changes,
                               const std::vector<DamageView>& views, const ShadowReach& shadow,
                               glm::ivec2 bufferSize, const DamageLimits& limits = {});

// The rectangle (before padding and clipping) a box covers in a view; false when it reaches
// behind the camera (then its projection is unbounded).
bool ProjectBox(const Vector3* corners, int count, const DamageView& view, glm::vec4& out);

}  // namespace engine
