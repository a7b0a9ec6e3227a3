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
// How far a chord of a drawn arc may stray inside the true arc.
constexpr float kChordError = 0.7f;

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

bool Same(const ImVec2& a, const ImVec2& b) { return a.x == b.x && a.y == b.y; }

void Strip(ImDrawList* dl, const std::vector<ImVec2>& in, ImU32 inCol,
           const std::vector<ImVec2>& out, ImU32 outCol) {
  int n = static_cast<int>(in.size());
  if (n < 3 || out.size() != in.size()) return;
  // Quads of no width (where both contours run together) are left out.
  std::vector<int> quads;
  for (int i = 0; i < n; ++i) {
    int j = (i + 1) % n;
    if (!(Same(in[i], out[i]) && Same(in[j], out[j]))) quads.push_back(i);
  }
  if (quads.empty()) return;
  ImVec2 uv = dl->_Data->TexUvWhitePixel;
  dl->PrimReserve(static_cast<int>(quads.size()) * 6, n * 2);
  auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
  for (int i = 0; i < n; ++i) {
    dl->PrimWriteVtx(in[i], uv, inCol);
    dl->PrimWriteVtx(out[i], uv, outCol);
  }
  for (int i : quads) {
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

// Fans a piece of a layer (triangles cost more than pixels on a software renderer: no further
// cuts).
void FanCells(ImDrawList* dl, const std::vector<ImVec2>& poly, const RoundBox& shape, ImU32 col) {
  (void)shape;
  for (const std::vector<ImVec2>* cp : {&poly}) {
    const std::vector<ImVec2>& c = *cp;
    // From the centre: a crisp contour bulges half a pixel where an arc meets a straight edge, so
    // a piece is star-shaped about its centre but not always convex.
    if (c.size() <= 4) {
      Fan(dl, c, col);
      continue;
    }
    ImVec2 m{0, 0};
    for (const ImVec2& p : c) m = ImVec2(m.x + p.x, m.y + p.y);
    m = ImVec2(m.x / static_cast<float>(c.size()), m.y / static_cast<float>(c.size()));
    int n = static_cast<int>(c.size());
    ImVec2 uv = dl->_Data->TexUvWhitePixel;
    dl->PrimReserve(n * 3, n + 1);
    auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
    dl->PrimWriteVtx(m, uv, col);
    for (const ImVec2& p : c) dl->PrimWriteVtx(p, uv, col);
    for (int i = 0; i < n; ++i) {
      dl->PrimWriteIdx(base);
      dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1 + i));
      dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1 + (i + 1) % n));
    }
  }
}

}  // namespace

Layer Crisp(Box box, float radius, Color color, bool base, float ringWidth) {
  Layer l;
  l.shape = {box, std::max(0.0f, radius)};
  l.color = color;
  l.base = base;
  l.crisp = true;
  l.ringWidth = std::max(0.0f, ringWidth);
  if (l.ringWidth > 0)
    l.ramp = {{-l.ringWidth - 0.5f, 0}, {0.5f, 0}};
  else
    l.ramp = AntiAliased();
  return l;
}

Box Snapped(Box b) {
  return {std::round(b.x0), std::round(b.y0), std::round(b.x1), std::round(b.y1)};
}

std::vector<ImVec2> ArcContour(const RoundBox& shape, float arcGrow, int segments) {
  const Box& b = shape.box;
  float r = std::clamp(shape.radius, 0.0f, std::min(b.width(), b.height()) * 0.5f);
  float ra = std::max(0.0f, r + arcGrow);
  segments = std::max(1, segments);
  const ImVec2 centres[4] = {
      {b.x0 + r, b.y0 + r}, {b.x1 - r, b.y0 + r}, {b.x1 - r, b.y1 - r}, {b.x0 + r, b.y1 - r}};
  std::vector<ImVec2> out;
  out.reserve(static_cast<size_t>(4 * (segments + 1)));
  for (int k = 0; k < 4; ++k) {
    float start = 3.14159265f * (1.0f + 0.5f * k);
    for (int i = 0; i <= segments; ++i) {
      // The arc's ends stay on the straight edges.
      float rad = (i == 0 || i == segments) ? r : ra;
      float a = start + 1.5707964f * static_cast<float>(i) / static_cast<float>(segments);
      ImVec2 p{centres[k].x + rad * std::cos(a), centres[k].y + rad * std::sin(a)};
      if (i == 0 || i == segments) {
        // Exactly on the edge line, so straight runs of two contours coincide.
        if (k == 0) (i == 0 ? p.x : p.y) = i == 0 ? b.x0 : b.y0;
        if (k == 1) (i == 0 ? p.y : p.x) = i == 0 ? b.y0 : b.x1;
        if (k == 2) (i == 0 ? p.x : p.y) = i == 0 ? b.x1 : b.y1;
        if (k == 3) (i == 0 ? p.y : p.x) = i == 0 ? b.y1 : b.x0;
      }
      out.push_back(p);
    }
  }
  return out;
}

Box Box::Intersect(const Box& o) const {
  return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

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
  // A chord of angle t strays r(1 - cos(t/2)) from the arc; 0.7 pixel does not show under the
  // anti-aliased edge, and every triangle has a set-up cost on a software renderer.
  float t = 2.0f * std::acos(std::max(-1.0f, 1.0f - kChordError / radius));
  return std::clamp(static_cast<int>(std::ceil(1.5707964f / t)), 1, 16);
}

std::vector<ImVec2> Contour(const RoundBox& shape, float grow, int segments) {
  Box b = shape.box.Grown(grow);
  // A box shrunk past nothing collapses to its centre line.
  if (b.x1 < b.x0) b.x0 = b.x1 = (b.x0 + b.x1) * 0.5f;
  if (b.y1 < b.y0) b.y0 = b.y1 = (b.y0 + b.y1) * 0.5f;
  float r = std::clamp(shape.radius + grow, 0.0f, std::min(b.width(), b.height()) * 0.5f);
  segments = std::max(1, segments);
  const ImVec2 centres[4] = {
      {b.x0 + r, b.y0 + r}, {b.x1 - r, b.y0 + r}, {b.x1 - r, b.y1 - r}, {b.x0 + r, b.y1 - r}};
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

std::vector<std::vector<ImVec2>> Subtract(const std::vector<ImVec2>& poly,
                                          const std::vector<Box>& holes) {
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
      keep(Clip(p, 1, h.y0, true));   // above the hole
      keep(Clip(p, 1, h.y1, false));  // below it
      auto band = Clip(Clip(p, 1, h.y0, false), 1, h.y1, true);
      keep(Clip(band, 0, h.x0, true));   // left of it
      keep(Clip(band, 0, h.x1, false));  // right of it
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

// The rectangles a rounded box covers completely: the box without its four corner squares, as a
// middle column and two side bands.
std::vector<Box> Cross(const Box& b, float r) {
  r = std::clamp(r, 0.0f, std::min(b.width(), b.height()) * 0.5f);
  if (r <= 0) return {b};
  std::vector<Box> out{{b.x0 + r, b.y0, b.x1 - r, b.y1},
                       {b.x0, b.y0 + r, b.x0 + r, b.y1 - r},
                       {b.x1 - r, b.y0 + r, b.x1, b.y1 - r}};
  out.erase(std::remove_if(out.begin(), out.end(), [](const Box& x) { return x.empty(); }),
            out.end());
  return out;
}

std::vector<Core> Cores(const std::vector<Layer>& layers) {
  struct Piece {
    Box box;
    std::vector<size_t> layers;
  };
  // Every base layer covers its interior box without the corner squares of its radius; all of
  // them cover the common box without corner squares of the largest radius.
  Box k{-1e30f, -1e30f, 1e30f, 1e30f};
  float radius = 0;
  std::vector<size_t> base;
  for (size_t i = 0; i < layers.size(); ++i) {
    if (!layers[i].base || !Covers(layers[i])) continue;
    RoundBox in = Interior(layers[i]);
    k = k.Intersect(in.box);
    radius = std::max(radius, in.radius);
    base.push_back(i);
  }
  if (base.empty() || k.width() < kMinCore || k.height() < kMinCore) return {};
  // One rectangle inside the corner arcs: a cross of three would cover more, but its extra seams
  // and pieces cost more triangles than the pixels they save.
  // Arcs are drawn as chords, up to kChordError inside the true arc.
  std::vector<Piece> pieces{{RoundBox{k, radius}.Inner().Grown(-kChordError), base}};
  for (size_t i = 0; i < layers.size(); ++i) {
    const Layer& l = layers[i];
    if (l.base || !Covers(l)) continue;
    RoundBox interior = Interior(l);
    auto in = Cross(interior.box, interior.radius + kChordError);
    Box out = Outer(l);
    std::vector<Piece> next;
    for (auto& p : pieces) {
      Box c = p.box;
      for (const Box& part : in) {
        Box inside = c.Intersect(part);
        if (inside.empty()) continue;
        Piece q{inside, p.layers};
        q.layers.push_back(i);
        next.push_back(std::move(q));
      }
      // The parts of the piece outside the layer altogether.
      const Box rest[4] = {
          {c.x0, c.y0, c.x1, std::min(c.y1, out.y0)},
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
    Fan(dl,
        {{c.box.x0, c.box.y0}, {c.box.x1, c.box.y0}, {c.box.x1, c.box.y1}, {c.box.x0, c.box.y1}},
        Pack(c.color, 1));
  }
  for (size_t li = 0; li < layers.size(); ++li) {
    const Layer& l = layers[li];
    if (!Visible(l.color, 1) || l.shape.box.empty()) continue;
    if (l.crisp) {
      int segs = SegmentsFor(l.shape.radius + 0.5f);
      ImU32 full = Pack(l.color, 1), none = Pack(l.color, 0);
      auto outerIn = ArcContour(l.shape, -0.5f, segs), outerOut = ArcContour(l.shape, 0.5f, segs);
      if (l.hard && l.ringWidth <= 0) {
        for (auto& piece : Subtract(ArcContour(l.shape, 0, segs), holes))
          FanCells(dl, piece, l.shape, full);
        continue;
      }
      if (l.ringWidth <= 0) {
        for (auto& piece : Subtract(outerIn, holes)) FanCells(dl, piece, l.shape, full);
      } else {
        RoundBox inner{l.shape.box.Grown(-l.ringWidth),
                       std::max(0.0f, l.shape.radius - l.ringWidth)};
        if (inner.box.empty()) {
          FanCells(dl, outerIn, l.shape, full);
        } else {
          auto innerOut = ArcContour(inner, 0.5f, segs), innerIn = ArcContour(inner, -0.5f, segs);
          Strip(dl, innerOut, full, outerIn, full);
          Strip(dl, innerIn, none, innerOut, full);
        }
      }
      Strip(dl, outerIn, full, outerOut, none);
      continue;
    }
    if (l.ramp.size() < 2) continue;
    float reach = std::max(std::abs(l.ramp.front().grow), std::abs(l.ramp.back().grow));
    int segs = SegmentsFor(l.shape.radius + reach);
    std::vector<std::vector<ImVec2>> rings;
    for (const RampPoint& p : l.ramp) rings.push_back(Contour(l.shape, p.grow, segs));
    if (Visible(l.color, l.ramp.front().alpha))
      for (auto& piece : Subtract(rings.front(), holes))
        FanCells(dl, piece,
                 {l.shape.box.Grown(l.ramp.front().grow),
                  std::max(0.0f, l.shape.radius + l.ramp.front().grow)},
                 Pack(l.color, l.ramp.front().alpha));
    for (size_t i = 0; i + 1 < rings.size(); ++i)
      Strip(dl, rings[i], Pack(l.color, l.ramp[i].alpha), rings[i + 1],
            Pack(l.color, l.ramp[i + 1].alpha));
  }
}

}  // namespace engine::ui::shapes
