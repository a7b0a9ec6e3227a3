#pragma once
// The renderer: a loop subsystem that draws, for every enabled camera in depth order, every active
// MeshRenderer whose layer the camera sees, lit by the first active directional light with a
// soft (PCF-filtered) shadow map and hemisphere ambient light, into a multisampled frame buffer
// that is resolved to the window. Needs a current OpenGL 3.3 core context (see engine/window).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/loop/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int cameras = 0;
  // Whether the shadow map was drawn this frame (it is kept while no caster and the light move).
  bool shadowMapDrawn = false;
  // Whether the scene was shown as last drawn, nothing in it having changed (draw counts then
  // repeat the last drawn frame's).
  bool reused = false;
  // The scene buffer's size relative to the window this frame, and whether it is the smaller
  // buffer of a moving view (see Options::motionScale).
  float scale = 1;
  bool moving = false;
  // Whether only the part of the scene that changed objects touch was drawn again (the rest of
  // the buffer kept; draw counts then repeat the last full frame's): `damagedPixels` counts the
  // scene buffer's pixels drawn again, `partialDrawCalls` the draws that took.
  bool partial = false;
  int64_t damagedPixels = 0;
  int partialDrawCalls = 0;
};

// How much the renderer spends on a frame.
//  High: 4× MSAA (or what the options ask), 6-tap filtered shadows, trilinear and anisotropic
//    filtering — for a GPU.
//  Low: for a software renderer, where every pixel is shaded on the CPU: at most 2× MSAA, one
//    hardware-filtered shadow tap on a smaller map, cheaper texture filtering and a lighter shader.
//  Auto: Low when the GL renderer is a software one (llvmpipe, softpipe, swrast), High otherwise;
//    the environment variable NAME_QUALITY=low|high (NAME the application name) overrides the
//    automatic choice.
enum class RenderQuality { Auto, Low, High };

class RenderSystem : public Subsystem {
 public:
  struct Options {
    int msaaSamples = 4;
    int shadowMapSize = 2048;
    // Anisotropic filtering of mipmapped textures; 0 picks 8 on a GPU and 1 (off) on a software
    // renderer, where it is slow.
    float anisotropy = 0;
    RenderQuality quality = RenderQuality::Auto;
    // The scene's frame buffer size relative to the window (scaled up with bilinear filtering when
    // shown; the interface stays sharp). 0 picks 1 on the high tier and 0.5 on the low one; the
    // environment variable NAME_RENDER_SCALE (0.25..1) overrides. Multisampling needs 1.
    float renderScale = 0;
    // The scale of frames whose view moves by a few pixels a frame or more, relative to
    // renderScale: drawn smaller, their softer picture goes unseen in the movement, and the
    // first frame that settles is drawn at the normal scale again. 0 picks 0.75 on the low tier
    // and 1 (off) on the high one; NAME_MOTION_SCALE (0.25..1) overrides. Multisampling needs 1.
    float motionScale = 0;
    // Show the last drawn scene again while nothing in it changed (see RenderStats::reused),
    // and when only some objects changed, draw again only the part of it they touch
    // (RenderStats::partial; NAME_SCENE_REUSE=0 turns that part off, =verify checks every such
    // frame against a full redraw and logs differing pixels).
    bool reuseUnchangedFrames = true;
    // Leave the window's picture as it is, without drawing or presenting, while neither the
    // scene nor what is drawn over it changed (see KeepWindowPicture).
    bool keepUnchangedPictures = true;
  };
  // Adds itself to the engine. The GL context must be current.
  explicit RenderSystem(Engine& engine);
  RenderSystem(Engine& engine, Options options);
  ~RenderSystem() override;

  static RenderSystem* Current() { return current_; }

  void Render() override;
  const RenderStats& stats() const { return stats_; }
  int msaaSamples() const { return samples_; }
  // The tier in use (never Auto).
  RenderQuality quality() const { return quality_; }
  // True when the current GL context is drawn by a software renderer.
  static bool SoftwareRenderer();
  // "low", "high" or "auto" to a tier; false for anything else.
  static bool ParseQuality(const std::string& text, RenderQuality& out);

  // Showing the frame in the window. By default Render() ends by scaling the scene buffer into
  // the window. A system that draws over the window after Render() (the interface) takes that
  // step over with SetSceneShownLater(true): it then calls, once a frame before it draws,
  // ShowScene, or KeepWindowPicture when what it would draw is what the window shows already.
  void SetSceneShownLater(bool later);
  // Scales this frame's scene into the window (once a frame; a second call does nothing).
  void ShowScene();
  // Leaves the window's picture as last presented when the scene was reused this frame and the
  // window still holds that picture (no redraw asked since): then nothing is drawn and the frame
  // is not presented (framePresented() is false; the window skips its buffer swap). False when
  // the frame must be drawn: the caller then shows the scene and draws as usual.
  bool KeepWindowPicture();
  // False when this frame left the window's picture as it was.
  bool framePresented() const;
  // The window's picture is lost or needed (an expose, a resize, a screenshot): the next frame
  // is drawn in full.
  void RedrawWindow();

  // The GL texture name of a texture, uploaded (again) when it changed. Used by the ui module.
  uint32_t TextureId(const Texture& texture);
  // Counts the changes of textures' pixels so far (uploads of new textures and new versions,
  // cameras drawing into their target textures): while it stands still, no texture changed.
  uint64_t textureChanges() const;

 private:
  struct Impl;
  static inline RenderSystem* current_ = nullptr;
  Engine& engine_;
  Options options_;
  std::unique_ptr<Impl> impl_;
  int samples_ = 0;
  RenderQuality quality_ = RenderQuality::High;
  RenderStats stats_;
  int lastDrawCalls_ = 0, lastTriangles_ = 0;
};

}  // namespace engine
