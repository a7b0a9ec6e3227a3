#include "engine/ui/Shapes.h"

#include <algorithm>
#include <cmath>

#include <imgui_internal.h>

namespace engine::ui::shapes {
namespace {

ImU32 Pack(Color c, float alphaScale) {
  auto b = [](float v) { return static_cast<unsigned>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alphaScale));
}

bool Visible(Color c, float alphaScale) { return c.a * alphaScale * 255.0f >= 0.5f; }

Box Bounds(const std::vector<ImVec2>& poly) {
  Box b{1e30f, 1e30f, -1e30f, -1e30f};
  for (const ImVec2& p : poly) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

// The layer's interior: where it has its full alpha.
RoundBox Interior(const Layer& l) {
  float g = l.ramp.empty() ? 0 : l.ramp.front().grow;
  return {l.shape.box.Grown(g), std::max(0.0f, l.shape.radius + g)};
}
// Whether the layer fills its interior (a border ring does not).
bool Covers(const Layer& l) { return !l.ramp.empty() && Visible(l.color, l.ramp.front().alpha); }
Box Outer(const Layer& l) { return l.shape.box.Grown(l.ramp.empty() ? 0 : l.ramp.back().grow); }

// Pieces smaller than this in either direction are left to the layers: they would cost more
// triangles than pixels.
constexpr float kMinCore = 2.0f;

void Fan(ImDrawList* dl, const std::vector<ImVec2>& poly, ImU32 col) {
  if (poly.size() < 3) return;
  int n = static_cast<int>(poly.size());
  ImVec2 uv = dl->_Data->TexUvWhitePixel;
  dl->PrimReserve((n - 2) * 3, n);
  auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
  for (const ImVec2& p : poly) dl->PrimWriteVtx(p, uv, col);
  for (int i = 1; i + 1 < n; ++i) {
    dl->PrimWriteIdx(base);
    dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
    dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
  }
}

void Strip(ImDrawList* dl, const std::vector<ImVec2>& in, ImU32 inCol, const std::vector<ImVec2>& out, ImU32 outCol) {
  int n = static_cast<int>(in.size());
  if (n < 3 || out.size() != in.size()) return;
  ImVec2 uv = dl->_Data->TexUvWhitePixel;
  dl->PrimReserve(n * 6, n * 2);
  auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
  for (int i = 0; i < n; ++i) {
    dl->PrimWriteVtx(in[i], uv, inCol);
    dl->PrimWriteVtx(out[i], uv, outCol);
  }
  for (int i = 0; i < n; ++i) {
    int j = (i + 1) % n;
    auto a = static_cast<ImDrawIdx>(base + 2 * i), b = static_cast<ImDrawIdx>(base + 2 * i + 1);
    auto c = static_cast<ImDrawIdx>(base + 2 * j), d = static_cast<ImDrawIdx>(base + 2 * j + 1);
    dl->PrimWriteIdx(a);
    dl->PrimWriteIdx(b);
    dl->PrimWriteIdx(d);
    dl->PrimWriteIdx(a);
    dl->PrimWriteIdx(d);
    dl->PrimWriteIdx(c);
  }
}

}  // namespace

Box Box::Intersect(const Box& o) const { return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)}; }

Box RoundBox::Inner() const {
  float r = std::min(radius, std::min(box.width(), box.height()) * 0.5f);
  float inset = r * (1.0f - 0.70710678f);
  return {box.x0 + inset, box.y0 + inset, box.x1 - inset, box.y1 - inset};
}

std::vector<RampPoint> AntiAliased() { return {{-0.5f, 1.0f}, {0.5f, 0.0f}}; }

std::vector<RampPoint> Ring(float width) {
  // Centred half a pixel inside the edge, with an anti-aliased pixel on each side.
  float inner = std::max(0.0f, width - 1) * 0.5f, outer = inner + 1;
  return {{-0.5f - outer, 0}, {-0.5f - inner, 1}, {-0.5f + inner, 1}, {-0.5f + outer, 0}};
}

int SegmentsFor(float radius) {
  if (radius <= 0.5f) return 1;
  // A chord of angle t strays r(1 - cos(t/2)) from the arc; half a pixel does not show under the
  // anti-aliased edge, and every triangle has a set-up cost on a software renderer.
  float t = 2.0f * std::acos(std::max(-1.0f, 1.0f - 0.5f / radius));
  return std::clamp(static_cast<int>(std::ceil(1.5707964f / t)), 1, 16);
}

std::vector<ImVec2> Contour(const RoundBox& shape, float grow, int segments) {
  Box b = shape.box.Grown(grow);
  // A box shrunk past nothing collapses to its centre line.
  if (b.x1 < b.x0) b.x0 = b.x1 = (b.x0 + b.x1) * 0.5f;
  if (b.y1 < b.y0) b.y0 = b.y1 = (b.y0 + b.y1) * 0.5f;
  float r = std::clamp(shape.radius + grow, 0.0f, std::min(b.width(), b.height()) * 0.5f);
  segments = std::max(1, segments);
  const ImVec2 centres[4] = {{b.x0 + r, b.y0 + r}, {b.x1 - r, b.y0 + r}, {b.x1 - r, b.y1 - r}, {b.x0 + r, b.y1 - r}};
  std::vector<ImVec2> out;
  out.reserve(static_cast<size_t>(4 * (segments + 1)));
  for (int k = 0; k < 4; ++k) {
    float start = 3.14159265f * (1.0f + 0.5f * k);  // left, up, right, down (y down)
    for (int i = 0; i <= segments; ++i) {
      float a = start + 1.5707964f * static_cast<float>(i) / static_cast<float>(segments);
      out.push_back({centres[k].x + r * std::cos(a), centres[k].y + r * std::sin(a)});
    }
  }
  return out;
}

std::vector<ImVec2> Clip(const std::vector<ImVec2>& poly, int axis, float v, bool keepBelow) {
  std::vector<ImVec2> out;
  size_t n = poly.size();
  auto coord = [axis](const ImVec2& p) { return axis == 0 ? p.x : p.y; };
  auto inside = [&](const ImVec2& p) { return keepBelow ? coord(p) <= v : coord(p) >= v; };
  for (size_t i = 0; i < n; ++i) {
    const ImVec2& a = poly[i];
    const ImVec2& b = poly[(i + 1) % n];
    bool ia = inside(a), ib = inside(b);
    if (ia) out.push_back(a);
    if (ia != ib) {
      float t = (v - coord(a)) / (coord(b) - coord(a));
      ImVec2 p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
      // Exactly on the line, so pieces on both sides share the edge without cracks.
      (axis == 0 ? p.x : p.y) = v;
      out.push_back(p);
    }
  }
  if (out.size() < 3) out.clear();
  return out;
}

float Area(const std::vector<ImVec2>& poly) {
  double a = 0;
  for (size_t i = 0, n = poly.size(); i < n; ++i) {
    const ImVec2& p = poly[i];
    const ImVec2& q = poly[(i + 1) % n];
    a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  return static_cast<float>(std::abs(a) * 0.5);
}

std::vector<std::vector<ImVec2>> Subtract(const std::vector<ImVec2>& poly, const std::vector<Box>& holes) {
  std::vector<std::vector<ImVec2>> pieces{poly};
  for (const Box& h : holes) {
    if (h.empty()) continue;
    std::vector<std::vector<ImVec2>> next;
    for (auto& p : pieces) {
      Box b = Bounds(p);
      if (b.Intersect(h).empty()) {
        next.push_back(std::move(p));
        continue;
      }
      auto keep = [&](std::vector<ImVec2> q) {
        if (q.size() >= 3 && Area(q) > 1e-4f) next.push_back(std::move(q));
      };
      keep(Clip(p, 1, h.y0, true));                 // above the hole
      keep(Clip(p, 1, h.y1, false));                // below it
      auto band = Clip(Clip(p, 1, h.y0, false), 1, h.y1, true);
      keep(Clip(band, 0, h.x0, true));              // left of it
      keep(Clip(band, 0, h.x1, false));             // right of it
    }
    pieces = std::move(next);
  }
  return pieces;
}

Color Composite(const std::vector<Color>& layers) {
  float keep = 1, r = 0, g = 0, b = 0;
  for (const Color& c : layers) {
    float a = std::clamp(c.a, 0.0f, 1.0f);
    r = r * (1 - a) + c.r * a;
    g = g * (1 - a) + c.g * a;
    b = b * (1 - a) + c.b * a;
    keep *= 1 - a;
  }
  float a = 1 - keep;
  if (a <= 0) return Color(0, 0, 0, 0);
  return Color(r / a, g / a, b / a, a);
}

std::vector<Core> Cores(const std::vector<Layer>& layers) {
  struct Piece {
    Box box;
    std::vector<size_t> layers;
  };
  Box k{-1e30f, -1e30f, 1e30f, 1e30f};
  std::vector<size_t> base;
  for (size_t i = 0; i < layers.size(); ++i) {
    if (!layers[i].base || !Covers(layers[i])) continue;
    k = k.Intersect(Interior(layers[i]).Inner());
    base.push_back(i);
  }
  if (base.empty() || k.width() < kMinCore || k.height() < kMinCore) return {};
  std::vector<Piece> pieces{{k, base}};
  for (size_t i = 0; i < layers.size(); ++i) {
    const Layer& l = layers[i];
    if (l.base || !Covers(l)) continue;
    Box in = Interior(l).Inner(), out = Outer(l);
    std::vector<Piece> next;
    for (auto& p : pieces) {
      Box c = p.box;
      Box inside = c.Intersect(in);
      if (!inside.empty()) {
        Piece q{inside, p.layers};
        q.layers.push_back(i);
        next.push_back(std::move(q));
      }
      // The parts of the piece outside the layer altogether.
      const Box rest[4] = {{c.x0, c.y0, c.x1, std::min(c.y1, out.y0)},
                           {c.x0, std::max(c.y0, out.y1), c.x1, c.y1},
                           {c.x0, std::max(c.y0, out.y0), std::min(c.x1, out.x0), std::min(c.y1, out.y1)},
                           {std::max(c.x0, out.x1), std::max(c.y0, out.y0), c.x1, std::min(c.y1, out.y1)}};
      for (const Box& r : rest)
        if (!r.empty()) next.push_back({r, p.layers});
    }
    pieces = std::move(next);
  }
  std::vector<Core> cores;
  for (auto& p : pieces) {
    if (p.box.width() < kMinCore || p.box.height() < kMinCore) continue;
    std::sort(p.layers.begin(), p.layers.end());
    std::vector<Color> stack;
    for (size_t i : p.layers) {
      Color c = layers[i].color;
      c.a *= layers[i].ramp.empty() ? 1 : layers[i].ramp.front().alpha;
      stack.push_back(c);
    }
    cores.push_back({p.box, Composite(stack)});
  }
  return cores;
}

void DrawStack(ImDrawList* dl, const std::vector<Layer>& layers) {
  auto cores = Cores(layers);
  std::vector<Box> holes;
  for (const Core& c : cores) {
    holes.push_back(c.box);
    Fan(dl, {{c.box.x0, c.box.y0}, {c.box.x1, c.box.y0}, {c.box.x1, c.box.y1}, {c.box.x0, c.box.y1}}, Pack(c.color, 1));
  }
  for (const Layer& l : layers) {
    if (!Visible(l.color, 1) || l.ramp.size() < 2 || l.shape.box.empty()) continue;
    float reach = std::max(std::abs(l.ramp.front().grow), std::abs(l.ramp.back().grow));
    int segs = SegmentsFor(l.shape.radius + reach);
    std::vector<std::vector<ImVec2>> rings;
    for (const RampPoint& p : l.ramp) rings.push_back(Contour(l.shape, p.grow, segs));
    if (Visible(l.color, l.ramp.front().alpha))
      for (auto& piece : Subtract(rings.front(), holes)) Fan(dl, piece, Pack(l.color, l.ramp.front().alpha));
    for (size_t i = 0; i + 1 < rings.size(); ++i)
      Strip(dl, rings[i], Pack(l.color, l.ramp[i].alpha), rings[i + 1], Pack(l.color, l.ramp[i + 1].alpha));
  }
}

}  // namespace engine::ui::shapes
