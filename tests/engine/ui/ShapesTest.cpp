// The widget stack must look exactly as drawing its layers one after another: a software
// rasteriser here blends every triangle over a background at pixel centres and compares.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/Shapes.h"
#include "engine/ui/UIRenderer.h"

using namespace engine;
using namespace engine::ui;
using namespace engine::ui::shapes;

namespace {

constexpr int kW = 160, kH = 120;
using Image = std::vector<std::array<float, 4>>;  // rgb + how many triangles covered the pixel

// Ensure must come first: the shared data belongs to the context it sets up, and Canvas needs that
// data to construct its list.
ImDrawListSharedData* Shared() {
  Fonts::Ensure();  // the ImGui context
  return ImGui::GetDrawListSharedData();
}

// An empty draw list ready for DrawStack. Rasterise reads only its vertices and indices, so the
// clip rectangle and texture pushed here do not affect the image.
struct Canvas {
  ImDrawList list{Shared()};
  Canvas() {
    list._ResetForNewFrame();
    list.PushClipRectFullScreen();
    list.PushTextureID(kSolidTexture);
  }
};

// Blends the list's triangles over a mid-grey background, source-over, at pixel centres.
Image Rasterise(const ImDrawList& dl) {
  // The fourth value starts at zero and counts triangles; it is not an alpha channel.
  Image img(kW * kH, {0.5f, 0.5f, 0.5f, 0});
  for (int i = 0; i + 2 < dl.IdxBuffer.Size; i += 3) {
    const ImDrawVert* v[3] = {&dl.VtxBuffer[dl.IdxBuffer[i]], &dl.VtxBuffer[dl.IdxBuffer[i + 1]],
                              &dl.VtxBuffer[dl.IdxBuffer[i + 2]]};
    // Twice the signed area. Its sign follows the winding, and dividing the edge terms by it makes
    // the weights positive inside the triangle for either winding.
    float area = (v[1]->pos.x - v[0]->pos.x) * (v[2]->pos.y - v[0]->pos.y) -
                 (v[2]->pos.x - v[0]->pos.x) * (v[1]->pos.y - v[0]->pos.y);
    // A triangle without area covers no sample, and dividing by it would give infinite or
    // undefined weights.
    if (std::abs(area) < 1e-9f) continue;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // Slightly off the centre so that no sample lies exactly on a shared edge.
        float px = x + 0.5013f, py = y + 0.4987f;
        float w[3];
        for (int k = 0; k < 3; ++k) {
          const ImVec2& a = v[(k + 1) % 3]->pos;
          const ImVec2& b = v[(k + 2) % 3]->pos;
          // The weight of corner k is the area spanned by the sample and the opposite edge, as a
          // share of the whole. The three add up to one, and a negative one means the sample lies
          // outside.
          w[k] = ((b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y)) / area;
        }
        // A weight of zero counts as inside, so a sample exactly on a shared edge would be counted
        // by both triangles; the shifted sample point avoids that.
        if (w[0] < 0 || w[1] < 0 || w[2] < 0) continue;
        float c[4] = {0, 0, 0, 0};
        // Interpolates the packed vertex colour channel by channel, with red in the lowest byte
        // and alpha in the highest.
        for (int k = 0; k < 3; ++k)
          for (int ch = 0; ch < 4; ++ch)
            c[ch] += w[k] * static_cast<float>((v[k]->col >> (8 * ch)) & 0xFF) / 255.0f;
        auto& p = img[static_cast<size_t>(y * kW + x)];
        for (int ch = 0; ch < 3; ++ch)
          p[static_cast<size_t>(ch)] = p[static_cast<size_t>(ch)] * (1 - c[3]) + c[ch] * c[3];
        // Counts the triangle even if it is fully transparent here, so this measures overdraw and
        // not visibility.
        p[3] += 1;
      }
  }
  return img;
}

// Builds a layer from explicit parts. The default ramp gives a plain anti-aliased edge, while
// shadows and borders pass their own.
Layer Make(Box box, float radius, Color color, bool base = true,
           std::vector<RampPoint> ramp = AntiAliased()) {
  Layer l;
  l.shape = {box, radius};
  l.color = color;
  l.ramp = std::move(ramp);
  l.base = base;
  return l;
}

struct Case {
  std::string name;
  std::vector<Layer> layers;
};

// The stacks both drawing tests run on. Most coordinates are fractional, so edges fall between
// pixel centres, and the crisp rows use whole ones. The pill is the extreme: 1.5 pixels high with
// a radius of 4, far more than half its height.
std::vector<Case> Cases() {
  Box face{20.3f, 15.7f, 140.6f, 80.2f};
  // The face less 6 pixels at the bottom, which leaves a strip of the darker colour showing as the
  // lip.
  Box top{20.3f, 15.7f, 140.6f, 74.2f};
  Box gloss{22.3f, 17.7f, 138.6f, 44.0f};
  // The face moved down by 6 pixels (15.7 to 21.7 and 80.2 to 86.2), so the shadow shows mostly
  // below it.
  Box shadow{20.3f, 21.7f, 140.6f, 86.2f};
  const Color green{0.2f, 0.62f, 0.3f, 1}, dark{0.12f, 0.38f, 0.19f, 1};
  // Each point is a distance from the outline and the alpha there: 0.35 half a pixel inside, 0.12
  // at 2 pixels outside and nothing from 5.5 on.
  const std::vector<RampPoint> soft{{-0.5f, 0.35f}, {2.0f, 0.12f}, {5.5f, 0}};
  return {
      {"opaque button: shadow, lip, face, gloss",
       {Make(shadow, 18, Color(0, 0, 0, 1), true, soft), Make(face, 18, dark), Make(top, 18, green),
        Make(gloss, 16, Color(1, 1, 1, 0.14f), false)}},
      {"translucent panel with shadow and border",
       {Make(shadow, 12, Color(0, 0, 0, 1), true, soft),
        Make(face, 12, Color(0.09f, 0.11f, 0.15f, 0.92f)),
        Make(face, 12, Color(1, 1, 1, 0.12f), false, Ring(2))}},
      {"translucent bevelled box",
       {Make(face, 16, Color(0, 0, 0, 0.13f)), Make(top, 16, Color(0, 0, 0, 0.22f))}},
      {"square corners",
       {Make(face, 0, Color(0.8f, 0.3f, 0.1f, 0.7f)), Make(gloss, 0, Color(1, 1, 1, 0.3f), false)}},
      {"pill thinner than a core", {Make({30.2f, 50.1f, 130.4f, 51.6f}, 4, green)}},
      {"crisp button on whole pixels",
       {Make(shadow, 18, Color(0, 0, 0, 1), true, soft), Crisp({20, 16, 140, 80}, 18, dark),
        Crisp({20, 16, 140, 74}, 18, green),
        Crisp({22, 18, 138, 44}, 16, Color(1, 1, 1, 0.14f), false),
        Crisp({20, 16, 140, 80}, 18, Color(1, 1, 1, 0.8f), false, 2)}},
      {"crisp translucent badge with a thick border",
       {Crisp({40, 20, 120, 100}, 40, Color(0.1f, 0.1f, 0.4f, 0.86f)),
        Crisp({40, 20, 120, 100}, 40, Color(1, 0.96f, 0.86f, 0.85f), false, 3)}},
      {"crisp square border",
       {Crisp({30, 30, 130, 90}, 0, Color(0.3f, 0.3f, 0.3f, 0.5f)),
        Crisp({30, 30, 130, 90}, 0, Color(1, 1, 1, 1), false, 1)}},
      {"round badge",
       {Make({40.5f, 20.5f, 120.5f, 100.5f}, 40, Color(0.1f, 0.1f, 0.4f, 0.86f)),
        Make({40.5f, 20.5f, 120.5f, 100.5f}, 40, Color(1, 0.96f, 0.86f, 0.85f), false, Ring(3))}},
  };
}

}  // namespace

// Draws each case twice, once as a whole stack and once layer by layer, then compares the worst
// colour difference and the total overdraw.
TEST(Shapes, StackLooksLikeItsLayersDrawnInTurnAndCoversLess) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Canvas stack, reference;
    DrawStack(&stack.list, c.layers);
    // A stack of one has no other layer to be combined with, so successive calls give plain
    // painter's order as the reference.
    for (const Layer& l : c.layers) DrawStack(&reference.list, {l});
    Image a = Rasterise(stack.list), b = Rasterise(reference.list);
    float worst = 0;
    double coveredA = 0, coveredB = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      for (size_t ch = 0; ch < 3; ++ch) worst = std::max(worst, std::abs(a[i][ch] - b[i][ch]));
      coveredA += a[i][3];
      coveredB += b[i][3];
    }
    // Three steps of an 8-bit channel. Vertex colours are stored in 8 bits, so a combined colour
    // may round differently from the same layers blended in turn.
    EXPECT_LT(worst, 3.0f / 255.0f);
    // Equality has to be allowed: the pill has a single layer, so both lists are drawn by the same
    // call.
    EXPECT_LE(coveredA, coveredB);
  }
}

TEST(Shapes, EachLayerCoversAPixelOnce) {
  // A single layer: its core, its interior pieces and its edge rings never overlap, and its
  // interior has no holes.
  for (const Case& c : Cases())
    for (const Layer& l : c.layers) {
      SCOPED_TRACE(c.name);
      Canvas one;
      DrawStack(&one.list, {l});
      Image img = Rasterise(one.list);
      // The area that must be filled solid: the shape moved to the first point of its ramp, with
      // the radius changed by the same amount so that the corners stay concentric, and then its
      // inner box.
      Box inner =
          RoundBox{l.shape.box.Grown(l.ramp.front().grow), l.shape.radius + l.ramp.front().grow}
              .Inner();
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          float n = img[static_cast<size_t>(y * kW + x)][3];
          EXPECT_LE(n, 1.0f) << x << "," << y;
          bool inside = x + 0.5f > inner.x0 && x + 0.5f < inner.x1 && y + 0.5f > inner.y0 &&
                        y + 0.5f < inner.y1;
          // A layer whose ramp starts at zero alpha is excused from the hole check but not from
          // the overlap check above.
          if (inside && l.ramp.front().alpha > 0) {
            // Exact comparison is fine, as the count is a sum of ones.
            EXPECT_EQ(n, 1.0f) << x << "," << y;
          }
        }
    }
}

// Layers are listed from the bottom up, and the result is not premultiplied. Half white under half
// black gives alpha 0.5 + 0.5 × 0.5 = 0.75 and colour 0.25 / 0.75 = 1/3. No layers must give clear
// black without a division by zero.
TEST(Shapes, CompositeOfLayers) {
  struct Row {
    std::vector<Color> layers;
    Color expected;
  };
  const Row rows[] = {
      {{}, Color(0, 0, 0, 0)},
      {{Color(0.2f, 0.4f, 0.6f, 0.5f)}, Color(0.2f, 0.4f, 0.6f, 0.5f)},
      {{Color(1, 0, 0, 1), Color(0, 0, 1, 0.25f)}, Color(0.75f, 0, 0.25f, 1)},
      {{Color(1, 1, 1, 0.5f), Color(0, 0, 0, 0.5f)}, Color(1.0f / 3, 1.0f / 3, 1.0f / 3, 0.75f)},
      {{Color(0.3f, 0.3f, 0.3f, 0.6f), Color(0.9f, 0.1f, 0.1f, 0)}, Color(0.3f, 0.3f, 0.3f, 0.6f)},
  };
  for (const Row& r : rows) {
    Color c = Composite(r.layers);
    EXPECT_NEAR(c.r, r.expected.r, 1e-5f);
    EXPECT_NEAR(c.g, r.expected.g, 1e-5f);
    EXPECT_NEAR(c.b, r.expected.b, 1e-5f);
    EXPECT_NEAR(c.a, r.expected.a, 1e-5f);
  }
}

TEST(Shapes, SubtractKeepsTheAreaOutsideTheHoles) {
  // A box of 100 by 50 with corners of radius 15. The holes inside it span x from 30 to 90, clear
  // of the corners (up to 25 and from 95), so each removes its full area.
  auto poly = Contour({{10, 10, 110, 60}, 15}, 0, 4);
  struct Row {
    std::vector<Box> holes;
    float removed;
  };
  const Row rows[] = {
      {{}, 0},
      {{{30, 20, 90, 50}}, 60 * 30},
      {{{30, 20, 90, 35}, {30, 40, 90, 50}}, 60 * 25},
      {{{200, 200, 210, 210}}, 0},  // outside
      {{{30, 20, 30, 50}}, 0},      // empty
  };
  for (const Row& r : rows) {
    float total = 0;
    // Overlapping pieces would make the sum too large and lost ones too small. Two holes of 60 ×
    // 15 and 60 × 10 must take away 1500.
    for (auto& piece : Subtract(poly, r.holes)) total += Area(piece);
    EXPECT_NEAR(total, Area(poly) - r.removed, 0.05f);
  }
}

// The outline atlas: every texel takes the largest coverage within the reach in x and in y, as a
// plain window over the original says, at the edges and corners too (the dilation works in place
// and keeps only a few rows, so a mistake in its bookkeeping would show here).
TEST(OutlineAtlas, DilationTakesTheLargestCoverageWithinTheReach) {
  // Different width and height, so that mixing up rows and columns cannot go unnoticed.
  const size_t w = 23, h = 17;
  std::vector<unsigned char> original(w * h, 0);
  uint32_t seed = 7;
  for (auto& v : original) {
    // A fixed seed and unsigned wraparound give the same specks on every run, so a failure can be
    // repeated.
    seed = seed * 1664525u + 1013904223u;
    // The top byte is below 20 for about 8% of the texels, which leaves gaps between specks where
    // a wrong reach would show.
    v = (seed >> 24) < 20 ? static_cast<unsigned char>(seed >> 16) : 0;  // sparse glyph specks
  }
  original[0] = 255;               // a corner
  original[w * h - 1] = 200;       // the opposite corner
  // The last texel of row 5. A window that ran past the end of the row would smear it into the
  // start of row 6.
  original[5 * w + (w - 1)] = 90;  // the right edge
  // A reach of 20 is more than the 17 rows, so the window hangs over the top and the bottom at
  // once for some texels.
  for (int reach : {1, 2, 3, 20}) {
    std::vector<unsigned char> dilated = original;
    DilateCoverage(dilated, w, h, reach);
    for (size_t y = 0; y < h; ++y)
      for (size_t x = 0; x < w; ++x) {
        unsigned char expected = 0;
        for (size_t yy = 0; yy < h; ++yy)
          for (size_t xx = 0; xx < w; ++xx)
            if (std::abs(static_cast<int>(xx) - static_cast<int>(x)) <= reach &&
                std::abs(static_cast<int>(yy) - static_cast<int>(y)) <= reach)
              expected = std::max(expected, original[yy * w + xx]);
        // Stops at the first wrong texel, since one slip in the dilation would otherwise report
        // hundreds.
        ASSERT_EQ(dilated[y * w + x], expected) << "reach " << reach << " at " << x << "," << y;
      }
  }
}
