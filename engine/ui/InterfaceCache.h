#pragma once
// The interface kept in a texture of the window's size between frames. Most frames change little
// of it (a clock, a counter), but drawing it costs every triangle of every widget again; with the
// cache only the tiles whose draw lists changed (InterfaceTiles) are cleared and drawn again, and
// the texture is laid over the window where the interface covers it. The texture holds the
// interface premultiplied by its alpha (what the usual blending gives over a transparent
// start), so laying it over the scene gives the same pixels as drawing straight onto it.
// MORVANTIS_UI_CACHE=0 turns the cache off; =verify also draws every cached frame straight into
// a second texture and logs a warning where the two differ (for the window tests).
// Frames where most of the interface changes (a screen fading in) or a texture changed (a live
// picture a camera draws) are drawn straight to the window, as are draw lists with user
// callbacks.
#include <imgui.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ui/InterfaceTiles.h"

namespace engine::ui {

class UIRenderer;

class InterfaceCache {
 public:
  InterfaceCache();
  ~InterfaceCache();
  InterfaceCache(const InterfaceCache&) = delete;
  InterfaceCache& operator=(const InterfaceCache&) = delete;

  // Draws the frame's interface over the window's frame buffer. `texturesStamp` must change
  // whenever the pixels of a texture the interface may draw could have changed: that frame is
  // drawn straight to the window, and the cached copy again whole on the next that uses it.
  void Render(const ImDrawData& data, UIRenderer& renderer, uint64_t texturesStamp);

 private:
  bool Ensure(int width, int height);
  void Release();
  void Redraw(const ImDrawData& data, const std::vector<PixelBox>& boxes, UIRenderer& renderer);
  void Composite();
  void Verify(const ImDrawData& data, UIRenderer& renderer);

  bool enabled_ = true, verify_ = false, textureValid_ = false, quadsValid_ = false;
  uint64_t stamp_ = 0;
  int width_ = 0, height_ = 0, quadVertices_ = 0;
  unsigned fbo_ = 0, texture_ = 0, program_ = 0, vao_ = 0, vbo_ = 0;
  unsigned verifyFbo_ = 0, verifyTexture_ = 0;
  std::vector<PixelBox> quads_;  // the boxes the cover quads were laid for
  int sizeLocation_ = -1, verified_ = 0;
  InterfaceTiles tiles_;
  std::vector<std::unique_ptr<ImDrawList>> scratch_;
};

}  // namespace engine::ui
