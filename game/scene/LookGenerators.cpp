/*
 * Builds the looks of the coin, the net and the pitch lines from formulas. Meshes are laid out
 * vertex by vertex or from scaled boxes and closed by Finish. Textures work out, for each pixel,
 * the distance to the shapes to be drawn and turn it into height or opacity with a soft edge.
 * CoinHeightTexture comes before CoinFaceTexture, which shades the metal from its result, and the
 * uv of CoinMesh's faces is laid out for such a square picture of a disc. Each call returns a new
 * object and keeps nothing between calls.
 */
#include "game/scene/LookGenerators.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

namespace com::quennerbolt::morvantis {

using engine::Color;
using engine::Matrix4;
using engine::Mesh;
using engine::Texture;
using engine::TextureWrap;
using engine::Vector2;
using engine::Vector3;

namespace {
// The index the next vertex will get. Take it before adding a part, so the part's triangles can be
// offset by it.
uint32_t Base(const Mesh& m) { return static_cast<uint32_t>(m.vertices.size()); }
std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m, const char* name) {
  m->name = name;
  m->MarkChanged();
  return m;
}
// Eased step from 0 at `e0` to 1 at `e1`, held flat outside: with edges 0.2 and 0.4, 0.3 gives
// 0.5. The edges must differ, as their distance is the divisor.
float Smooth(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}
Color Mul(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
}  // namespace

// The coin's axis is y and its thickness is centred on 0. It is made of a rim strip and two
// separate faces; `reeds` of 0 or less gives a smooth rim.
std::shared_ptr<Mesh> CoinMesh(float radius, float thickness, int segments, int reeds) {
  auto m = std::make_shared<Mesh>();
  float h = thickness / 2;
  // The bevel takes at most a quarter of the thickness, so the upper and lower bevels never meet.
  // Radius 1 and thickness 0.2 give a bevel of 0.04 and an inner radius of 0.96.
  float bevel = std::min(radius * 0.04f, h * 0.5f);
  float inner = radius - bevel;
  // Rim with reeding: the radius dips in narrow grooves.
  auto rimRadius = [&](float a) {
    if (reeds <= 0) return radius;
    // The sine has one peak per reed, and only its top is cut into a groove. The depth is about a
    // third of the bevel, so the rim stays outside the inner radius.
    float s = std::sin(a * reeds);
    return radius - bevel * 0.35f * (s > 0.6f ? 1.0f : 0.0f);
  };
  // At least four samples per reed, or grooves would fall between vertices: 100 reeds raise 48
  // segments to 400.
  int seg = reeds > 0 ? std::max(segments, reeds * 4) : segments;
  std::vector<Vector2> profile = {
      {inner, -h}, {radius, -h + bevel}, {radius, h - bevel}, {inner, h}};
  uint32_t b = Base(*m);
  // The first ring is repeated at the end, so u can run up to 1 at the seam instead of jumping
  // back to 0.
  for (int s = 0; s <= seg; ++s) {
    float a = 2 * engine::math::Pi * s / seg;
    float ca = std::cos(a), sa = std::sin(a);
    float rr = rimRadius(a);
    for (size_t k = 0; k < profile.size(); ++k) {
      float r = (k == 1 || k == 2) ? rr : profile[k].x;
      Vector3 n;
      if (k == 0)
        n = glm::normalize(Vector3(ca, -1.2f, sa));
      else if (k == 3)
        n = glm::normalize(Vector3(ca, 1.2f, sa));
      else
        n = Vector3(ca, 0, sa);
      m->AddVertex({r * ca, profile[k].y, r * sa}, n,
                   {static_cast<float>(s) / seg, static_cast<float>(k) / 3});
    }
  }
  for (int s = 0; s < seg; ++s)
    for (int k = 0; k < 3; ++k) {
      // Each ring has four vertices, hence the stride. For s = 2 and k = 1, `a` is b + 9 and `c`
      // is b + 13, and the quad becomes (9, 10, 14) and (9, 14, 13), counted from b.
      uint32_t a = b + s * 4 + k, c = b + (s + 1) * 4 + k;
      m->AddTriangle(a, a + 1, c + 1);
      m->AddTriangle(a, c + 1, c);
    }
  // Faces: uv maps the disc onto the unit square (the coin texture), top face upright.
  for (int side = -1; side <= 1; side += 2) {
    // Each face has its own vertices with a flat normal, since sharing the rim's would round off
    // the edge in the lighting.
    uint32_t c = Base(*m);
    Vector3 n(0, static_cast<float>(side), 0);
    m->AddVertex({0, side * h, 0}, n, {0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * engine::math::Pi * s / segments;
      float x = inner * std::cos(a), z = inner * std::sin(a);
      // u runs the other way on the lower face, so that seen from below it is not a mirror image.
      // Dividing by the full radius leaves room for the bevel: an inner radius of 0.96 reaches u =
      // 0.98.
      float u = 0.5f + 0.5f * x / radius * (side > 0 ? 1.0f : -1.0f);
      m->AddVertex({x, side * h, z}, n, {u, 0.5f + 0.5f * z / radius});
    }
    for (int s = 0; s < segments; ++s) {
      // The two fans are wound in opposite orders, because the faces look in opposite directions.
      if (side > 0)
        m->AddTriangle(c, c + 2 + s, c + 1 + s);
      else
        m->AddTriangle(c, c + 1 + s, c + 2 + s);
    }
  }
  return Finish(m, "Coin");
}

// The net is centred on x and stands on y = 0, with strands on the border too, so there is one
// more than there are cells: width 2 with 4 columns puts them at -1, -0.5, 0, 0.5 and 1. At least
// one cell each way keeps the divisions valid.
std::shared_ptr<Mesh> NetGridMesh(float width, float height, int cols, int rows, float t) {
  auto m = std::make_shared<Mesh>();
  cols = std::max(1, cols);
  rows = std::max(1, rows);
  // One unit box serves for every strand; the matrix scales it to length first and then moves it
  // into place.
  auto strand = Mesh::Box({1, 1, 1});
  for (int i = 0; i <= cols; ++i) {
    float x = -width / 2 + width * i / cols;
    m->Append(*strand, glm::translate(Matrix4(1), Vector3(x, height / 2, 0)) *
                           glm::scale(Matrix4(1), Vector3(t, height, t)));
  }
  for (int j = 0; j <= rows; ++j) {
    float y = height * j / rows;
    m->Append(*strand, glm::translate(Matrix4(1), Vector3(0, y, 0)) *
                           glm::scale(Matrix4(1), Vector3(width, t, t)));
  }
  return Finish(m, "NetGrid");
}

namespace {
// Projects `p` onto the line and clamps to the ends, so beyond an end the distance is to that end
// point. The two ends must differ.
float SdSegment(Vector2 p, Vector2 a, Vector2 b) {
  Vector2 pa = p - a, ba = b - a;
  float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h);
}
// Distance to a five-pointed star of outer radius r.
float SdStar(Vector2 p, float r, float inner) {
  float best = 1e9f;
  int n = 5;
  std::vector<Vector2> pts;
  // Tips and notches alternate every 36 degrees from the top: i = 0 is a tip at 90 degrees, i = 1
  // a notch at 126 degrees with radius `r * inner`.
  for (int i = 0; i < 2 * n; ++i) {
    float a = engine::math::Pi / 2 + engine::math::Pi * i / n;
    float rr = (i % 2 == 0) ? r : r * inner;
    pts.push_back({rr * std::cos(a), rr * std::sin(a)});
  }
  bool inside = false;
  for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    best = std::min(best, SdSegment(p, pts[j], pts[i]));
    // Counts the edges crossed to the right of `p`; an odd number means inside. Level edges fail
    // the first test, so the division never has a zero divisor.
    if (((pts[i].y > p.y) != (pts[j].y > p.y)) &&
        (p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x))
      inside = !inside;
  }
  // Negative inside the star, which the caller uses for its bevel.
  return inside ? -best : best;
}
// Seven-segment digit strokes in a cell of height h centred at c.
float SdDigit(Vector2 p, Vector2 c, float h, int digit) {
  static const uint8_t seg[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
  float w = h * 0.5f, hh = h * 0.5f;
  Vector2 A(c.x - w / 2, c.y + hh), B(c.x + w / 2, c.y + hh), C(c.x + w / 2, c.y),
      D(c.x - w / 2, c.y);
  Vector2 E(c.x - w / 2, c.y - hh), F(c.x + w / 2, c.y - hh);
  Vector2 s[7][2] = {{A, B}, {B, C}, {C, F}, {E, F}, {D, E}, {A, D}, {D, C}};
  float d = 1e9f;
  // Bit i of the mask switches on stroke i of `s`, so the order of `s` and the table belong
  // together. The result is the distance to the centre line; the caller gives the strokes their
  // width.
  uint8_t m = seg[std::clamp(digit, 0, 9)];
  for (int i = 0; i < 7; ++i)
    if (m & (1 << i)) d = std::min(d, SdSegment(p, s[i][0], s[i][1]));
  return d;
}
}  // namespace

// Draws the relief as grey values from 0 to 1 on a square, with the coin filling the inscribed
// circle. An even `design` gives the star, an odd one the value in numerals. The texture is marked
// as not sRGB because it holds heights, not colours.
std::shared_ptr<Texture> CoinHeightTexture(int size, int design, int value) {
  auto t = std::make_shared<Texture>(size, size);
  t->name = "CoinHeight";
  t->wrap = TextureWrap::Clamp;
  t->srgb = false;
  float px = 1.0f / size;
  t->Fill([&](float u, float v) {
    Vector2 p(u - 0.5f, v - 0.5f);
    float d = glm::length(p);
    float ang = std::atan2(p.y, p.x);
    // Each feature is combined by maximum rather than added, so overlapping reliefs stay within 1.
    float h = 0;
    // Raised rim.
    h = std::max(h, Smooth(0.425f, 0.44f, d) * (1 - Smooth(0.499f, 0.5f + px, d)));
    // Bead ring.
    int beads = 48;
    // `a` counts bead cells round the circle. Its fraction, taken from the cell's middle, is
    // turned into a length along the ring, which makes the beads round: a cell is about 0.051 long
    // and a bead fades out at 0.011 from its centre.
    float a = ang / (2 * engine::math::Pi) * beads;
    float fa = (a - std::floor(a) - 0.5f) * (2 * engine::math::Pi * 0.39f / beads);
    float bd = glm::length(Vector2(fa, d - 0.39f));
    h = std::max(h, 0.75f * (1 - Smooth(0.006f, 0.011f, bd)));
    // Thin inner circle.
    h = std::max(h, 0.5f * (1 - Smooth(0.002f, 0.005f, std::abs(d - 0.36f))));
    if (design % 2 == 0) {
      // Star with a radiating pattern behind it.
      float sd = SdStar(p, 0.2f, 0.45f);
      float star = 1 - Smooth(-0.004f, 0.004f, sd);
      // The star rises from its edge inwards: 0.6 high at the edge, 0.8 at a depth of 0.025 and 1
      // from 0.05 on.
      float bevel = std::clamp(-sd / 0.05f, 0.0f, 1.0f);
      h = std::max(h, star * (0.6f + 0.4f * bevel));
      // Rays are kept off the star and inside the thin circle. Their number is whole, so the
      // pattern joins up where the angle wraps.
      if (d < 0.34f && sd > 0.01f) {
        float rays = 0.5f + 0.5f * std::cos(ang * 40);
        h = std::max(h, 0.12f * Smooth(0.6f, 0.9f, rays));
      }
    } else {
      // The value in numerals.
      std::string digits = std::to_string(std::max(0, value));
      float ch = 0.24f;
      float totalW = digits.size() * ch * 0.75f;
      float dd = 1e9f;
      for (size_t i = 0; i < digits.size(); ++i) {
        // Digits are spaced 0.18 apart and centred as a group: two digits sit at -0.09 and 0.09.
        Vector2 c(-totalW / 2 + ch * 0.75f * (i + 0.5f), 0.02f);
        dd = std::min(dd, SdDigit(p, c, ch, digits[i] - '0'));
      }
      float stroke = 0.028f;
      h = std::max(h, (1 - Smooth(stroke - 0.004f, stroke + 0.004f, dd)) *
                          (0.7f + 0.3f * std::clamp((stroke - dd) / stroke, 0.0f, 1.0f)));
      // A laurel of small leaves round the lower half.
      if (p.y < -0.05f) {
        // The sine swells and shrinks the half-width of a band round radius 0.3, from nothing up
        // to 0.015, which breaks it into leaves.
        float la = ang * 14;
        float leaf = std::abs(std::sin(la));
        float ld = std::abs(d - 0.3f);
        h = std::max(h, 0.55f * (1 - Smooth(0.015f * leaf, 0.015f * leaf + 0.006f, ld)));
      }
    }
    // The rim's soft edge reaches slightly past the circle; this cuts it off and leaves the
    // corners flat.
    if (d > 0.5f) h = 0;
    return Color(h, h, h, 1);
  });
  return t;
}

std::shared_ptr<Texture> CoinFaceTexture(const Texture& height, Color metal) {
  int w = height.width(), hgt = height.height();
  auto t = std::make_shared<Texture>(w, hgt);
  t->name = "CoinFace";
  t->wrap = TextureWrap::Clamp;
  for (int y = 0; y < hgt; ++y)
    for (int x = 0; x < w; ++x) {
      // One channel is enough, since the height texture stores the same value in red, green and
      // blue. Before the noise, the brightness factor is 0.78 on the flat field and 1.08 on full
      // relief.
      float h = height.GetPixel(x, y).r;
      float n = engine::noise::Value2(x * 0.35f, y * 0.35f, 77) - 0.5f;
      // The field is slightly darker and satin, the relief polished.
      float k = 0.78f + 0.3f * h + 0.05f * n;
      Color c = Mul(metal, k);
      c.a = 1;
      t->SetPixel(x, y, c);
    }
  t->MarkChanged();
  return t;
}

std::shared_ptr<Texture> PitchLinesTexture(int width, int height, float lw) {
  auto t = std::make_shared<Texture>(width, height, Color(1, 1, 1, 0));
  t->name = "PitchLines";
  t->wrap = TextureWrap::Clamp;
  // Both axes are measured in texture widths, so circles stay round and lines equally thick: a 512
  // by 1024 texture gives L = 2, and v = 0.5 lies at y = 1.
  float L = static_cast<float>(height) / width;  // field length in units of its width
  float m = 0.04f;                               // margin inside the texture
  float px = 1.0f / width;
  t->Fill([&](float u, float v) {
    Vector2 p(u, v * L);
    float x0 = m, x1 = 1 - m, y0 = m, y1 = L - m;
    float d = 1e9f;
    // Outline.
    if (p.y >= y0 - lw && p.y <= y1 + lw) d = std::min({d, std::abs(p.x - x0), std::abs(p.x - x1)});
    if (p.x >= x0 - lw && p.x <= x1 + lw) d = std::min({d, std::abs(p.y - y0), std::abs(p.y - y1)});
    float cx = 0.5f, cy = L / 2;
    // Half-way line, centre circle and spot.
    if (p.x >= x0 && p.x <= x1) d = std::min(d, std::abs(p.y - cy));
    d = std::min(d, std::abs(glm::length(p - Vector2(cx, cy)) - 0.16f));
    // Taking the radius off and stopping at 0 makes a filled dot instead of a ring.
    d = std::min(d, std::max(0.0f, glm::length(p - Vector2(cx, cy)) - lw * 1.6f));
    for (int end = 0; end < 2; ++end) {
      // The same drawing serves both ends: `gy` is the goal line and `dir` points from it towards
      // midfield.
      float gy = end == 0 ? y0 : y1, dir = end == 0 ? 1.0f : -1.0f;
      // Draws three sides; the fourth is the goal line, already part of the outline.
      auto box = [&](float halfW, float depth) {
        float yy = gy + dir * depth;
        float lo = std::min(gy, yy), hi = std::max(gy, yy);
        if (p.y >= lo && p.y <= hi)
          d = std::min({d, std::abs(p.x - (cx - halfW)), std::abs(p.x - (cx + halfW))});
        if (p.x >= cx - halfW && p.x <= cx + halfW) d = std::min(d, std::abs(p.y - yy));
      };
      // Depths are given for a field 1.6 times as long as wide and stretch with it: 0.18 becomes
      // 0.225 at L = 2. Widths do not change.
      box(0.3f, 0.18f * L / 1.6f);
      box(0.14f, 0.065f * L / 1.6f);
      Vector2 spot(cx, gy + dir * 0.13f * L / 1.6f);
      d = std::min(d, std::max(0.0f, glm::length(p - spot) - lw * 1.4f));
      // Penalty arc outside the box.
      float arcR = 0.13f;
      float boxEdge = gy + dir * 0.18f * L / 1.6f;
      if ((p.y - boxEdge) * dir > 0) d = std::min(d, std::abs(glm::length(p - spot) - arcR));
      // Corner arcs.
      for (float cxx : {x0, x1}) {
        Vector2 corner(cxx, gy);
        // Only the quarter of the circle that lies inside the field is drawn.
        Vector2 q = p - corner;
        if (q.x * (cxx == x0 ? 1 : -1) >= 0 && q.y * dir >= 0)
          d = std::min(d, std::abs(glm::length(q) - 0.035f));
      }
    }
    // Fully opaque up to one pixel short of half the line width and clear one pixel beyond it. The
    // colour is the same everywhere and only the alpha varies, so a blended edge takes on no other
    // tint.
    float a = 1 - Smooth(lw * 0.5f - px, lw * 0.5f + px, d);
    return Color(0.97f, 0.96f, 0.92f, a * 0.92f);
  });
  return t;
}

}  // namespace com::quennerbolt::morvantis
