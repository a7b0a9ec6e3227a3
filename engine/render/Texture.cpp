/*
 * Builds and samples RGBA8 pixel buffers on the CPU and paints procedural pictures into them. Most
 * generators hand a colour function to Fill, which calls it at each pixel centre and then gives
 * the texture a new version number. Their patterns come from a seeded integer hash, smoothed into
 * lattice noise and summed over octaves, so equal arguments repeat the same picture. Single-pixel
 * writes leave the version alone, so code that writes pixels directly must call MarkChanged when
 * it is done.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {
namespace {
// One counter serves all textures, so two separate changes never get the same number, even on
// different textures or threads. A copied texture keeps its source's number until it is marked
// itself.
std::atomic<uint64_t> nextVersion{1};

// Clamping first lets generators overshoot 1 without wrapping round; adding 0.5 rounds to nearest,
// so 0.5 becomes 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
// The two edges must differ, or the division has a zero divisor.
float Smooth(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}
Color Mul(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, std::clamp(t, 0.0f, 1.0f)); }

// The arithmetic is unsigned so that overflow and negative coordinates wrap in a defined way.
uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
// Keeps 24 bits, which a float holds exactly; both 0 and 1 can occur.
float Rand01(int x, int y, uint32_t seed) { return (Hash(x, y, seed) & 0xffffff) / 16777215.0f; }
// C++ remainders take the sign of the dividend, hence the second step: for i = -1, p = 4 it gives
// -1 + 4 = 3.
int Wrap(int i, int p) { return ((i % p) + p) % p; }
}  // namespace

namespace noise {
// Blends the hashes of the four surrounding lattice corners. A period of 0 leaves that axis
// unwrapped; with px = 6, x = 5.5 blends corners 5 and 0, which joins the tile's edges.
float TileValue2(float x, float y, int px, int py, uint32_t seed) {
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - x0, fy = y - y0;
  auto at = [&](int i, int j) {
    return Rand01(px > 0 ? Wrap(i, px) : i, py > 0 ? Wrap(j, py) : j, seed);
  };
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}
float Value2(float x, float y, uint32_t seed) { return TileValue2(x, y, 0, 0, seed); }
// The periods double along with the coordinates, so each octave still closes at the same tile
// edge. Dividing by the summed weights (0.875 for three octaves) keeps the result in 0..1; octaves
// must be at least 1.
float TileFbm(float x, float y, int px, int py, int octaves, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * TileValue2(x, y, px, py, seed + o * 1013);
    norm += amp;
    x *= 2;
    y *= 2;
    px *= 2;
    py *= 2;
    amp *= 0.5f;
  }
  return sum / norm;
}
float Fbm(float x, float y, int octaves, uint32_t seed) {
  return TileFbm(x, y, 0, 0, octaves, seed);
}
}  // namespace noise

Texture::Texture(int width, int height, Color fill)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      pixels_(static_cast<size_t>(width_) * height_ * 4) {
  // One texel's bytes, repeated (a texture read from the cache is made this way before its
  // pixels are read in: converting the colour per texel cost milliseconds at start).
  const uint8_t texel[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
  for (size_t i = 0; i < pixels_.size(); i += 4) std::copy_n(texel, 4, pixels_.data() + i);
  MarkChanged();
}

void Texture::MarkChanged() { version_ = nextVersion++; }

namespace {
std::atomic<void (*)(const Texture*)> destroyedHook{nullptr};
}
void Texture::SetDestroyedHook(void (*hook)(const Texture*)) { destroyedHook = hook; }
Texture::~Texture() {
  // The pointer is loaded once, so the one tested is the one called even if another thread
  // replaces the hook meanwhile.
  if (auto h = destroyedHook.load()) h(this);
}

void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

Color Texture::GetPixel(int x, int y) const {
  if (pixels_.empty()) return Color(0, 0, 0, 0);
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

Color Texture::Sample(Vector2 uv) const {
  // Texel centres lie at half steps, hence the shift: at width 4, u = 0.125 lands exactly on texel
  // 0, while u = 0 blends texels -1 and 0 equally. The wrap mode then turns -1 into 3 or, through
  // GetPixel's clamp, into 0.
  float x = uv.x * width_ - 0.5f, y = uv.y * height_ - 0.5f;
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - x0, fy = y - y0;
  auto px = [&](int i, int j) {
    if (wrap == TextureWrap::Repeat) return GetPixel(Wrap(i, width_), Wrap(j, height_));
    return GetPixel(i, j);
  };
  return Mix(Mix(px(x0, y0), px(x0 + 1, y0), fx), Mix(px(x0, y0 + 1), px(x0 + 1, y0 + 1), fx), fy);
}

void Texture::Fill(const std::function<Color(float, float)>& f) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) SetPixel(x, y, f((x + 0.5f) / width_, (y + 0.5f) / height_));
  MarkChanged();
}

std::shared_ptr<Texture> Texture::Solid(Color c) {
  auto t = std::make_shared<Texture>(4, 4, c);
  t->name = "Solid";
  t->filter = TextureFilter::Bilinear;
  return t;
}

std::shared_ptr<Texture> Texture::Wood(int size, Color light, Color dark, int planks,
                                       uint32_t seed) {
  auto t = std::make_shared<Texture>(size, size);
  t->name = "Wood";
  planks = std::max(1, planks);
  t->Fill([&](float u, float v) {
    float pu = u * planks;
    int plank = static_cast<int>(std::floor(pu));
    float lu = pu - plank;  // across the plank 0..1
    // A seed per plank keeps neighbouring boards from sharing a pattern.
    uint32_t ps = seed * 7919u + static_cast<uint32_t>(plank) * 104729u;
    // Each plank has its own shade and grain offset; boards are cut at a random point along v.
    float shade = 0.85f + 0.3f * Rand01(plank, 0, ps);
    float cut = Rand01(plank, 1, ps);
    float vv = v + cut;
    int piece = static_cast<int>(std::floor(vv * 2));
    shade *= 0.94f + 0.12f * Rand01(plank, piece + 7, ps);
    // Annual rings: distorted stripes running along v.
    float warp = noise::TileFbm(lu * 2 + plank * 3.1f, vv * 3, 0, 6 * 4, 4, ps) - 0.5f;
    float ringPos = lu * (5 + 3 * Rand01(plank, 2, ps)) + warp * 2.2f + Rand01(plank, 3, ps) * 10;
    float ring = 0.5f + 0.5f * std::sin(ringPos * 2 * math::Pi);
    // Cubing narrows the peaks (0.5 falls to 0.125), leaving thin dark rings on mostly light wood.
    ring = std::pow(ring, 3.0f);
    // Fine fibres: noise stretched along the grain.
    float fibre = noise::TileFbm(lu * 60 + plank * 17, v * 4, 0, 4, 3, ps + 5);
    float tone = std::clamp(0.55f * ring + 0.45f * fibre, 0.0f, 1.0f);
    Color c = Mix(light, dark, tone * 0.85f);
    c = Mul(c, shade);
    // Grooves between planks and at the board ends.
    float edge = std::min(lu, 1 - lu) * (static_cast<float>(size) / planks);
    float gap = Smooth(0.6f, 2.2f, edge);
    // Two boards fill the texture's length, so each is size / 2 texels long.
    float fv = (vv * 2 - std::floor(vv * 2)) * size * 0.5f;
    float endGap = Smooth(0.6f, 2.0f, std::min(fv, size * 0.5f - fv));
    float k = 0.55f + 0.45f * std::min(gap, endGap);
    c = Mul(c, k);
    c.a = 1;
    return c;
  });
  return t;
}

std::shared_ptr<Texture> Texture::Painted(int size, Color base, float mottling, uint32_t seed) {
  auto t = std::make_shared<Texture>(size, size);
  t->name = "Painted";
  t->Fill([&](float u, float v) {
    // Six cells across with a period of 6 makes the mottling tile both ways. Centred on zero and
    // doubled, it shifts the brightness by at most the mottling value either way.
    float m = noise::TileFbm(u * 6, v * 6, 6, 6, 5, seed) - 0.5f;
    float speck = Rand01(static_cast<int>(u * size), static_cast<int>(v * size), seed + 9) - 0.5f;
    float k = 1 + 2 * mottling * m + 0.04f * speck;
    Color c = Mul(base, k);
    c.a = base.a;
    return c;
  });
  return t;
}

std::shared_ptr<Texture> Texture::Plastic(int size, Color base, uint32_t seed) {
  auto t = Painted(size, base, 0.015f, seed);
  t->name = "Plastic";
  return t;
}

std::shared_ptr<Texture> Texture::BrushedMetal(int size, Color base, uint32_t seed) {
  auto t = std::make_shared<Texture>(size, size);
  t->name = "BrushedMetal";
  t->Fill([&](float u, float v) {
    // Few cells along u and many along v stretch the noise into streaks; the periods match the
    // scales, so it tiles.
    float streak = noise::TileFbm(u * 3, v * 160, 3, 160, 3, seed);
    float fine = Rand01(static_cast<int>(u * 8), static_cast<int>(v * size), seed + 1);
    float k = 0.82f + 0.26f * streak + 0.06f * (fine - 0.5f);
    Color c = Mul(base, k);
    c.a = 1;
    return c;
  });
  return t;
}

std::shared_ptr<Texture> Texture::NormalMap(const Texture& height, float strength) {
  int w = height.width(), h = height.height();
  auto t = std::make_shared<Texture>(w, h);
  t->name = "NormalMap";
  t->srgb = false;
  t->wrap = height.wrap;
  auto H = [&](int x, int y) {
    if (height.wrap == TextureWrap::Repeat) return height.GetPixel(Wrap(x, w), Wrap(y, h)).r;
    return height.GetPixel(x, y).r;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Central difference across two texels. The width factor offsets the smaller steps of a
      // finer map: doubling the width halves the step and doubles the factor, so the slope stays
      // alike.
      float dx = (H(x + 1, y) - H(x - 1, y)) * 0.5f * strength * (w / 64.0f);
      float dy = (H(x, y + 1) - H(x, y - 1)) * 0.5f * strength * (h / 64.0f);
      Vector3 n = glm::normalize(Vector3(-dx, -dy, 1));
      t->SetPixel(x, y, Color(n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f, 1));
    }
  t->MarkChanged();
  return t;
}

std::shared_ptr<Texture> Texture::Gradient(int size, Color a, Color b) {
  auto t = std::make_shared<Texture>(4, size);
  t->name = "Gradient";
  // Repeating would let filtering blend the top colour into the bottom edge.
  t->wrap = TextureWrap::Clamp;
  t->Fill([&](float, float v) { return Mix(a, b, v); });
  return t;
}

std::shared_ptr<Texture> Texture::SoftDisc(int size, float hardness) {
  auto t = std::make_shared<Texture>(size, size);
  t->name = "SoftDisc";
  t->wrap = TextureWrap::Clamp;
  t->Fill([&](float u, float v) {
    float d = glm::length(Vector2(u - 0.5f, v - 0.5f)) * 2;
    // The 0.99 keeps the two edges apart at hardness 1; d reaches 1 at the middle of each side, so
    // the corners are fully transparent.
    float a = 1 - Smooth(hardness * 0.99f, 1.0f, d);
    return Color(1, 1, 1, a);
  });
  return t;
}

}  // namespace engine
