#pragma once
// The renderer: a loop subsystem that draws, for every enabled camera in depth order, every active
// MeshRenderer whose layer the camera sees, lit by the first active directional light with a
// soft (PCF-filtered) shadow map and hemisphere ambient light, into a multisampled frame buffer
// that is resolved to the window. Needs a current OpenGL 3.3 core context (see engine/window).
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/loop/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int cameras = 0;
};

class RenderSystem : public Subsystem {
 public:
  struct Options {
    int msaaSamples = 4;
    int shadowMapSize = 2048;
    // Anisotropic filtering of mipmapped textures; 0 picks 8 on a GPU and 1 (off) on a software
    // renderer, where it is slow.
    float anisotropy = 0;
  };
  // Adds itself to the engine. The GL context must be current.
  explicit RenderSystem(Engine& engine);
  RenderSystem(Engine& engine, Options options);
  ~RenderSystem() override;

  static RenderSystem* Current() { return current_; }

  void Render() override;
  const RenderStats& stats() const { return stats_; }
  int msaaSamples() const { return samples_; }

  // The GL texture name of a texture, uploaded (again) when it changed. Used by the ui module.
  uint32_t TextureId(const Texture& texture);

 private:
  struct Impl;
  static inline RenderSystem* current_ = nullptr;
  Engine& engine_;
  Options options_;
  std::unique_ptr<Impl> impl_;
  int samples_ = 0;
  RenderStats stats_;
};

}  // namespace engine
