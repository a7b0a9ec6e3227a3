#pragma once
// Draws its object's mesh with a material. `sharedMaterial` may be shared by many renderers;
// `material()` makes (once) and returns a copy owned by this renderer, so changing it changes
// only this object's look.
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

// The mesh of a renderer (kept apart as in the usual component split).
class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
};

class MeshRenderer : public Behaviour {
 public:
  std::shared_ptr<Mesh> mesh;  // used when the object has no MeshFilter
  bool castShadows = true;
  bool receiveShadows = true;

  std::shared_ptr<Material> sharedMaterial() const { return shared_; }
  void SetSharedMaterial(std::shared_ptr<Material> m) {
    shared_ = std::move(m);
    instanced_ = false;
  }
  // This renderer's own material: copied from the shared one on first call.
  Material& material();
  bool hasInstancedMaterial() const { return instanced_; }

  std::shared_ptr<Mesh> activeMesh() const;
  // World-space bounds of the mesh.
  Bounds bounds() const;

 private:
  std::shared_ptr<Material> shared_;
  bool instanced_ = false;
  // The object's MeshFilter as found at a scene structure version (the renderer asks every frame,
  // several times).
  mutable const MeshFilter* filter_ = nullptr;
  mutable uint64_t filterVersion_ = 0;
  // bounds() as last worked out, for that mesh, its local bounds and the transform's
  // hierarchyVersion().
  mutable Bounds world_;
  mutable const Mesh* boundsMesh_ = nullptr;
  mutable Bounds boundsLocal_;
  mutable uint64_t boundsVersion_ = ~uint64_t{0};
};

enum class LightType { Directional, Point };
enum class LightShadows { None, Hard, Soft };

// A light. The renderer uses the first active directional light (with its shadows) as the sun.
class Light : public Behaviour {
 public:
  LightType type = LightType::Directional;
  Color color{1, 0.96f, 0.9f, 1};
  float intensity = 1.0f;
  LightShadows shadows = LightShadows::Soft;
  float shadowStrength = 0.85f;
  float shadowBias = 0.0015f;
  float shadowNormalBias = 0.02f;
  // Half the width of the area covered by the shadow map around `shadowCenter` (world units);
  // 0 fits it to the bounds of every shadow-casting renderer.
  float shadowDistance = 0;
  Vector3 shadowCenter{0, 0, 0};
};

// Scene-wide lighting settings.
struct RenderSettings {
  static inline Color ambientSkyColor{0.62f, 0.68f, 0.78f, 1};
  static inline Color ambientGroundColor{0.32f, 0.27f, 0.22f, 1};
  static inline float ambientIntensity = 0.55f;
  // The colours reflected by shiny surfaces (a soft studio: bright above, dark below).
  static inline Color reflectionSky{0.85f, 0.88f, 0.95f, 1};
  static inline Color reflectionHorizon{0.55f, 0.5f, 0.45f, 1};
  static inline Color reflectionGround{0.12f, 0.1f, 0.08f, 1};
  static inline float exposure = 1.0f;
  // Fog towards the far plane (0 = none).
  static inline Color fogColor{0.2f, 0.2f, 0.22f, 1};
  static inline float fogDensity = 0;
};

}  // namespace engine
