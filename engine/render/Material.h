#pragma once
// Materials: a shader kind and named properties (colours, floats, textures with offset and
// scale). A MeshRenderer shares its material with others until code asks for `material()`, which
// gives it a private copy (the usual "instance on first write" rule).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

// How a material draws.
//  Standard: lit by the directional light with shadows and ambient light. Uses "_Color",
//    "_MainTex", "_BumpMap" (tangent-space normal map) with "_BumpScale", "_Metallic",
//    "_Glossiness", "_EmissionColor", and "_MetalTex" (a detail texture multiplied in, whose
//    offset can scroll).
//  Unlit: "_Color" × "_MainTex", no lighting.
//  Gradient: unlit; mixes "_GradientA" (bottom, v = 0) and "_GradientB" (top, v = 1) with
//    t = v^(1 + "_GradientLerp"), times "_Color" and "_MainTex" (alpha included).
enum class ShaderKind { Standard, Unlit, Gradient };
enum class BlendMode { Opaque, Transparent, Additive };

struct TextureSlot {
  std::shared_ptr<Texture> texture;
  Vector2 offset{0, 0};
  Vector2 scale{1, 1};
};

class Material {
 public:
  explicit Material(ShaderKind shader = ShaderKind::Standard, std::string name = "Material");
  // A copy with the same properties (textures are shared).
  Material(const Material& other);
  Material& operator=(const Material& other);

  std::string name;
  ShaderKind shader;
  BlendMode blend = BlendMode::Opaque;
  // Draw order among materials (higher later); transparent materials are also sorted back to front.
  int renderQueue = 2000;
  bool castShadows = true;
  bool receiveShadows = true;
  // Lit from both sides (thin geometry such as nets); closed meshes leave it off.
  bool doubleSided = false;

  // The main colour "_Color" and main texture "_MainTex".
  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& c) { SetColor("_Color", c); }
  std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }

  // Reading a property that was never set gives a default (white, 0, no texture).
  void SetColor(const std::string& property, const Color& c);
  Color GetColor(const std::string& property) const;
  void SetFloat(const std::string& property, float v);
  float GetFloat(const std::string& property) const;
  void SetInt(const std::string& property, int v) { SetFloat(property, static_cast<float>(v)); }
  void SetTexture(const std::string& property, std::shared_ptr<Texture> t);
  std::shared_ptr<Texture> GetTexture(const std::string& property) const;
  void SetTextureOffset(const std::string& property, Vector2 offset);
  Vector2 GetTextureOffset(const std::string& property) const;
  void SetTextureScale(const std::string& property, Vector2 scale);
  Vector2 GetTextureScale(const std::string& property) const;
  bool HasProperty(const std::string& property) const;
  // Changes whenever a property is set (and differs between a material and its copies); the
  // renderer uses it to tell whether anything it draws changed. The public fields are not counted.
  uint64_t version() const { return version_; }

  const std::map<std::string, Color>& colors() const { return colors_; }
  const std::map<std::string, TextureSlot>& textures() const { return textures_; }

  // Common looks.
  static std::shared_ptr<Material> Lit(Color c, std::shared_ptr<Texture> tex = nullptr,
                                       float metallic = 0, float glossiness = 0.3f);
  static std::shared_ptr<Material> Unlit(Color c, std::shared_ptr<Texture> tex = nullptr);

 private:
  std::map<std::string, Color> colors_;
  std::map<std::string, float> floats_;
  std::map<std::string, TextureSlot> textures_;
  uint64_t version_ = 0;
  void Touch();
};

}  // namespace engine
