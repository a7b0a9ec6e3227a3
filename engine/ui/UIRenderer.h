#pragma once
// Draws Dear ImGui draw lists with two shader programs: the usual one that multiplies the vertex
// colour by a texture, and a flat one for shapes that need no texture. Draw commands whose texture
// is `kSolidTexture` take the flat program: on a software renderer a texture fetch per pixel costs
// about three times a flat colour, and most of the interface (panels, bevels, borders, shadows) is
// flat.
#include <imgui.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace engine::ui {

// The texture id that marks flat-colour geometry (never a real texture name).
inline const ImTextureID kSolidTexture = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(-1));

// Grows every texel's coverage to the largest within `texels` in x and in y (a square reach), in
// place: the outline atlas is the font atlas dilated this way.
void DilateCoverage(std::vector<unsigned char>& coverage, size_t width, size_t height, int texels);

class UIRenderer {
 public:
  UIRenderer() = default;
  ~UIRenderer();
  UIRenderer(const UIRenderer&) = delete;
  UIRenderer& operator=(const UIRenderer&) = delete;
  // Compiles the programs; false (and a logged error) when the driver refuses them.
  bool Init();
  void Shutdown();
  // Draws into the bound frame buffer; restores the GL state it changes.
  void Render(const ImDrawData* data);
  // The rows of the font atlas that hold `font`'s glyphs, with every glyph dilated by `texels` (a
  // square reach): drawn under the text, it outlines it in one pass. Made on first use (one per
  // font and reach, only as tall as that font's rows); `texture` is null when there is no atlas.
  struct OutlineBand {
    ImTextureID texture = nullptr;
    // A V coordinate of the font atlas maps to v * vScale + vOffset in the band's texture.
    float vScale = 1, vOffset = 0;
  };
  OutlineBand OutlineAtlas(const ImFont* font, int texels);
  // Makes the font atlas texture from ImGui's atlas: the atlas holds only coverage, so one byte a
  // texel (read as white with that alpha) instead of the backend's four. ImGui's CPU copy is then
  // let go; Shutdown gives it back.
  void AdoptFontAtlas();
  // Draw calls issued by the last Render (for the frame profile and benchmarks).
  int drawCalls() const { return drawCalls_; }

 private:
  // Sets both programs' projection for the draw data's display rectangle.
  void UsePrograms(const ImDrawData* data);
  // Uploads one draw list and issues its commands; `current` is the program in use.
  void DrawList(const ImDrawData& data, const ImDrawList& list, int fbH, unsigned& current);

  unsigned textured_ = 0, solid_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
  int texProj_ = -1, texSampler_ = -1, solidProj_ = -1;
  int drawCalls_ = 0;
  void GiveBackFontPixels();
  struct Band {
    unsigned texture = 0;
    int firstRow = 0, rows = 0;
  };
  std::map<std::pair<const ImFont*, int>, Band> outlines_;
  unsigned fontTex_ = 0;
};

}  // namespace engine::ui
