#pragma once
// RGBA8 textures kept on the CPU and uploaded by the renderer on first use or after a change,
// and the procedural textures the engine draws in code (wood, painted and plastic surfaces,
// brushed metal, normal maps from height fields).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class TextureWrap { Repeat, Clamp };
enum class TextureFilter { Point, Bilinear, Trilinear };

class Texture {
 public:
  Texture(int width, int height, Color fill = Color(1, 1, 1, 1));
  ~Texture();
  Texture(const Texture&) = default;
  Texture& operator=(const Texture&) = default;
  // Told when any texture is destroyed (the renderer frees its GPU copy). Any thread.
  static void SetDestroyedHook(void (*hook)(const Texture*));
  std::string name;
  TextureWrap wrap = TextureWrap::Repeat;
  TextureFilter filter = TextureFilter::Trilinear;
  // Colour data is sRGB-encoded (albedo); data textures (normal maps) are linear.
  bool srgb = true;
  // The pixels are let go once the renderer holds its copy (a generated picture nothing reads
  // again: the memory is not spent twice). A released texture reads as transparent black and
  // ignores writes.
  bool releaseAfterUpload = false;
  void ReleasePixels() { std::vector<uint8_t>().swap(pixels_); }

  int width() const { return width_; }
  int height() const { return height_; }
  // Pixels row by row from the bottom row (texture coordinate v = 0) upwards, 4 bytes each.
  std::vector<uint8_t>& pixels() { return pixels_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  void SetPixel(int x, int y, Color c);
  Color GetPixel(int x, int y) const;
  // Bilinear sample with wrapping at uv in 0..1.
  Color Sample(Vector2 uv) const;
  // Sets every pixel from f(u, v) with u, v at pixel centres in 0..1.
  void Fill(const std::function<Color(float u, float v)>& f);
  void MarkChanged();
  uint64_t version() const { return version_; }

  // ---- procedural textures ----
  static std::shared_ptr<Texture> Solid(Color c);
  // Wood planks seen from above: grain running along v, `planks` boards across u.
  static std::shared_ptr<Texture> Wood(int size, Color light, Color dark, int planks = 4,
                                       uint32_t seed = 1);
  // A painted or laminated surface: the colour with soft mottling and fine speckle.
  static std::shared_ptr<Texture> Painted(int size, Color base, float mottling = 0.06f,
                                          uint32_t seed = 2);
  // Glossy plastic: nearly flat colour with a very faint noise.
  static std::shared_ptr<Texture> Plastic(int size, Color base, uint32_t seed = 3);
  // Brushed metal: fine streaks along u.
  static std::shared_ptr<Texture> BrushedMetal(int size, Color base, uint32_t seed = 4);
  // Tangent-space normal map (linear) from a height field (red channel).
  static std::shared_ptr<Texture> NormalMap(const Texture& height, float strength = 2.0f);
  // A vertical two-colour gradient (bottom a, top b).
  static std::shared_ptr<Texture> Gradient(int size, Color a, Color b);
  // A soft round spot (white, alpha falling off), for glows and blob shadows.
  static std::shared_ptr<Texture> SoftDisc(int size, float hardness = 0.5f);

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 0;
};

// Deterministic value noise for the generators (and for games that want the same look).
namespace noise {
float Value2(float x, float y, uint32_t seed);
// Fractal sum of octaves of value noise, in 0..1.
float Fbm(float x, float y, int octaves, uint32_t seed);
// Tileable value noise with period (px, py) lattice cells.
float TileValue2(float x, float y, int px, int py, uint32_t seed);
float TileFbm(float x, float y, int px, int py, int octaves, uint32_t seed);
}  // namespace noise

}  // namespace engine
