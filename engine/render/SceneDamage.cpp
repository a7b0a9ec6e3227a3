/*
 * Turns a list of changed renderers into the few pixel rectangles that must be drawn again, or
 * into a request to redraw everything. Each change adds its box from before and after, and for a
 * caster the volume its shadow sweeps, projected into every view, padded and clipped to the
 * viewport. The rectangles are then merged until they are disjoint and within the count limit. A
 * volume that cannot be bounded, or too large a total area, sets `all` and leaves `rects` empty.
 */
#include "engine/render/SceneDamage.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

int64_t Area(const PixelRect& r) {
  return static_cast<int64_t>(std::max(0, r.z - r.x)) * std::max(0, r.w - r.y);
}
PixelRect Union(const PixelRect& a, const PixelRect& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}
bool Overlap(const PixelRect& a, const PixelRect& b) {
  return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w;
}

// Bits 0, 1 and 2 of the index pick the high x, y and z, so corner 5 is (hi.x, lo.y, hi.z); `out`
// needs room for eight.
void BoxCorners(const Bounds& b, float margin, Vector3* out) {
  Vector3 lo = b.min() - Vector3(margin), hi = b.max() + Vector3(margin);
  for (int c = 0; c < 8; ++c)
    out[c] = Vector3(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z);
}

// Adds a box's (or swept box's) rectangle in each view; false when one cannot be bounded.
bool AddVolume(const Vector3* corners, int count, const std::vector<DamageView>& views, int pad,
               std::vector<PixelRect>& rects) {
  for (const DamageView& v : views) {
    glm::vec4 r;
    if (!ProjectBox(corners, count, v, r)) return false;
    // Rounds outwards before padding: 10.2 to 14.6 with a pad of 2 becomes 8 to 17, the upper edge
    // exclusive.
    PixelRect p(static_cast<int>(std::floor(r.x)) - pad, static_cast<int>(std::floor(r.y)) - pad,
                static_cast<int>(std::ceil(r.z)) + pad, static_cast<int>(std::ceil(r.w)) + pad);
    const glm::ivec4& vp = v.viewport;
    p = PixelRect(std::max(p.x, vp.x), std::max(p.y, vp.y), std::min(p.z, vp.x + vp.z),
                  std::min(p.w, vp.y + vp.w));
    // A volume wholly outside the viewport clips to an empty rectangle and adds nothing, which is
    // not a failure.
    if (p.z > p.x && p.w > p.y) rects.push_back(p);
  }
  return true;
}

// Merges overlapping rectangles, then the pairs whose union grows least, down to `maxRects`.
void Merge(std::vector<PixelRect>& rects, int maxRects) {
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i)
      for (size_t j = i + 1; j < rects.size() && !merged; ++j)
        if (Overlap(rects[i], rects[j])) {
          rects[i] = Union(rects[i], rects[j]);
          // Erasing shifts the later indices, so the scan starts over after each merge.
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
        }
  }
  while (rects.size() > static_cast<size_t>(std::max(1, maxRects))) {
    size_t bi = 0, bj = 1;
    int64_t best = -1;
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        // Two 10×10 squares 10 pixels apart in a row grow by 300 - 200 = 100. The rectangles are
        // disjoint here, so growth is never negative and -1 can mean "none yet".
        int64_t grow = Area(Union(rects[i], rects[j])) - Area(rects[i]) - Area(rects[j]);
        if (best < 0 || grow < best) best = grow, bi = i, bj = j;
      }
    rects[bi] = Union(rects[bi], rects[bj]);
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
    Merge(rects, maxRects);  // the union may now overlap others
  }
}

}  // namespace

bool ProjectBox(const Vector3* corners, int count, const DamageView& view, glm::vec4& out) {
  out = glm::vec4(1e30f, 1e30f, -1e30f, -1e30f);
  const glm::ivec4& vp = view.viewport;
  for (int i = 0; i < count; ++i) {
    Vector4 c = view.viewProj * Vector4(corners[i], 1);
    // At or behind the eye plane the divide by w would flip or blow up the point, so the box has
    // no usable bounds.
    if (c.w <= 1e-4f) return false;
    float x = vp.x + (c.x / c.w * 0.5f + 0.5f) * vp.z;
    float y = vp.y + (c.y / c.w * 0.5f + 0.5f) * vp.w;
    out = glm::vec4(std::min(out.x, x), std::min(out.y, y), std::max(out.z, x), std::max(out.w, y));
  }
  return true;
}

SceneDamage ComputeSceneDamage(const std::vector<RendererChange>& changes,
                               const std::vector<DamageView>& views, const ShadowReach& shadow,
                               glm::ivec2 bufferSize, const DamageLimits& limits) {
  SceneDamage out;
  std::vector<PixelRect> rects;
  auto add = [&](const Bounds& b, bool casts) {
    Vector3 corners[16];
    BoxCorners(b, 0, corners);
    if (!AddVolume(corners, 8, views, limits.padPixels, rects)) return false;
    if (!casts || !shadow.on) return true;
    // The shadow falls along the light, behind the caster: the caster's box (grown by what the
    // shadow lookups reach) swept until its top is below every receiver.
    if (shadow.lightDir.y > -0.05f) return false;  // a low sun's shadows reach too far
    BoxCorners(b, shadow.margin, corners);
    float top = b.max().y + shadow.margin;
    // With top 3, floor 0 and lightDir.y -0.5, t is 6, which lowers the top by exactly 3.
    float t = std::max(0.0f, (top - shadow.floorY) / -shadow.lightDir.y);
    for (int c = 0; c < 8; ++c) corners[8 + c] = corners[c] + shadow.lightDir * t;
    return AddVolume(corners, 16, views, limits.padPixels, rects);
  };
  for (const RendererChange& c : changes) {
    // The old place needs drawing too, or the object's former picture would stay there.
    bool ok =
        (!c.hadBefore || add(c.before, c.castBefore)) && (!c.hasAfter || add(c.after, c.castAfter));
    if (!ok) {
      out.all = true;
      return out;
    }
  }
  Merge(rects, limits.maxRects);
  int64_t area = 0;
  for (const PixelRect& r : rects) area += Area(r);
  // The merged rectangles do not overlap, so no pixel is counted twice.
  if (static_cast<double>(area) >
      limits.maxFraction * static_cast<double>(bufferSize.x) * static_cast<double>(bufferSize.y)) {
    out.all = true;
    return out;
  }
  out.rects = std::move(rects);
  return out;
}

}  // namespace engine
