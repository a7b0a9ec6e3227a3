#pragma once
// Flat shapes for the interface, built to cover each pixel as few times as possible: on a software
// renderer every layer drawn over a pixel costs a shader run and a blend.
//
// A widget's look is a stack of flat layers (drop shadow, bevel lip, face, gloss): rounded
// rectangles of one colour with an alpha ramp at their edge (a one-pixel ramp is anti-aliasing, a
// wide one a soft shadow). Where several layers cover a rectangle completely, the stack is drawn
// there once, in the colour the layers blend to, and the layers themselves skip that rectangle;
// only the rims (corners, lips, edges) are drawn layer over layer. With the usual blending (source
// alpha, one minus source alpha) the result equals drawing every layer in turn. Coordinates are
// ImGui's: pixels, y down.
#include <imgui.h>

#include <vector>

#include "engine/core/Math.h"

namespace engine::ui::shapes {

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return !(x1 > x0 && y1 > y0); }
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  Box Grown(float d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
  Box Intersect(const Box& o) const;
};

struct RoundBox {
  Box box;
  float radius = 0;
  // The largest rectangle the shape covers completely (inside the corner arcs).
  Box Inner() const;
};

// An edge ramp point: the contour grown by `grow` pixels (negative: shrunk) has `alpha` times the
// layer's alpha. The first point's alpha is the interior's (usually 1).
struct RampPoint {
  float grow;
  float alpha;
};

struct Layer {
  RoundBox shape;
  Color color;
  std::vector<RampPoint> ramp;  // at least two points, growing outward
  // A base layer covers the whole widget; the others (a gloss) cover a part of it.
  bool base = true;
  // A crisp layer lies on whole pixels: its straight edges need no anti-aliasing (which would cost
  // two long thin triangles per edge), only its corner arcs get the one-pixel ramp. With
  // `ringWidth` > 0 it is a border line of that many pixels inside its edge, its interior empty.
  bool crisp = false;
  float ringWidth = 0;
  // A crisp filled layer without anti-aliased arcs either (for faint layers whose edge nobody
  // sees step).
  bool hard = false;
};

// A crisp filled layer, or a crisp border line (`ringWidth` > 0); `box` should lie on whole pixels.
Layer Crisp(Box box, float radius, Color color, bool base = true, float ringWidth = 0);
// The box with its edges moved to the nearest whole pixels.
Box Snapped(Box box);

// The anti-aliasing ramp: half a pixel inside to half a pixel outside.
std::vector<RampPoint> AntiAliased();
// A border line of `width` pixels along the edge (its interior stays empty).
std::vector<RampPoint> Ring(float width);

// Points on the contour of `shape` grown by `grow` (the radius grows with it), clockwise from the
// top-left corner; `segments` per corner arc.
std::vector<ImVec2> Contour(const RoundBox& shape, float grow, int segments);
// The same contour with the straight edges left in place and only the arcs grown by `arcGrow`.
std::vector<ImVec2> ArcContour(const RoundBox& shape, float arcGrow, int segments);
// Arc segments per corner that keep a contour within a third of a pixel of the true arc.
int SegmentsFor(float radius);

// A convex polygon cut by a line x = v (axis 0) or y = v (axis 1), keeping the side below v
// (`keepBelow`) or above.
std::vector<ImVec2> Clip(const std::vector<ImVec2>& poly, int axis, float v, bool keepBelow);
// A convex polygon without the given rectangles, as convex pieces.
std::vector<std::vector<ImVec2>> Subtract(const std::vector<ImVec2>& poly,
                                          const std::vector<Box>& holes);
float Area(const std::vector<ImVec2>& poly);

// Colour and alpha of layers drawn one over another, as one layer.
Color Composite(const std::vector<Color>& bottomToTop);

// The rectangles where the stack is drawn once, each with the colour of the layers it lies in.
struct Core {
  Box box;
  Color color;
};
std::vector<Core> Cores(const std::vector<Layer>& layers);

// Appends the stack to `dl` (the current texture must be a flat one).
void DrawStack(ImDrawList* dl, const std::vector<Layer>& layers);

}  // namespace engine::ui::shapes
