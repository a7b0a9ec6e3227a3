#pragma once
// Paints the interface's graphics into a Dear ImGui draw list, one graphic at a time: images as a
// stack of flat layers (drop shadow, bevel lip, face, gloss, border) or as textured, turned or
// radially filled quads; texts with their shadow or outline, and the caret of the focused field.
// Interface coordinates have y up; the draw list's have y down.
#include <imgui.h>

#include <string>
#include <vector>

#include "engine/ui/Shapes.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRenderer.h"

namespace engine {
class RenderSystem;
}

namespace engine::ui {

class Painter {
 public:
  // `renderer` null: ImGui's own backend draws (no outline atlas). `focused`: the field whose
  // caret blinks, or null.
  Painter(ImDrawList* list, UIRenderer* renderer, const InputField* focused);
  void Paint(Graphic& graphic);

 private:
  // What every graphic is drawn with.
  struct Item {
    RectTransform* rt = nullptr;
    ScreenRect rect;
    Color color;
    float scale = 1;  // pixels a unit
    Shadow* shadow = nullptr;
    bool outline = false;  // the shadow is an Outline
    Color EffectColor() const;
  };
  // An image's texture (null: flat colour), its uv window, its rectangle once its aspect is kept,
  // and its corner radius in pixels.
  struct Look {
    ImTextureID tex = nullptr;
    Vector4 uv{0, 0, 1, 1};
    ScreenRect rect;
    float rounding = 0;
  };
  // A text broken into lines, placed in its rectangle.
  struct TextLayout {
    ImFont* font = nullptr;
    float px = 0;  // font size in pixels
    std::vector<std::string> lines;
    float lineHeight = 0;
    float top = 0;   // the first line's top
    int hAlign = 0;  // 0 left, 1 centre, 2 right
    float Width(const std::string& line) const;
    float LineX(const ScreenRect& r, float width) const;
  };

  ImVec2 P(Vector2 p) const { return ImVec2(p.x, height_ - p.y); }
  shapes::Box ToBox(const ScreenRect& q) const;
  void DrawRect(const ScreenRect& r, ImU32 col, float rounding, ImTextureID tex, Vector4 uv);
  void DrawStack(const std::vector<shapes::Layer>& stack);

  void PaintImage(Image& img, const Item& it);
  Look LookOf(const Image& img, const Item& it) const;
  shapes::Layer DropShadow(const Item& it, const Look& look) const;
  // The flat path: every layer in one stack. False when a fill leaves nothing to draw (no edges).
  bool PaintFlat(const Image& img, const Item& it, const Look& look, bool filled,
                 std::vector<shapes::Layer>& stack, bool& borderDrawn);
  void PaintTurned(const Item& it, const Look& look);
  void PaintRadial(const Image& img, const Item& it, const Look& look);
  // A textured (or horizontally/vertically filled textured) rectangle with its gloss. False when
  // the fill leaves nothing.
  bool PaintTextured(const Image& img, const Item& it, const Look& look, bool filled);
  // The border line (unless the flat stack drew it) and the outline effect.
  void PaintEdges(const Image& img, const Item& it, const Look& look, bool borderDrawn);

  void PaintText(Text& txt, const Item& it);
  void PaintEmptyCaret(const Text& txt, const Item& it);
  TextLayout LayOut(const Text& txt, const Item& it) const;
  // The dilated atlas rows for the outline of `it`, when it can draw the outline in one pass.
  UIRenderer::OutlineBand OutlineAtlasFor(const Item& it, const TextLayout& lay,
                                          float& reachTexels) const;
  void PaintOutlineGlyphs(const Item& it, const TextLayout& lay,
                          const UIRenderer::OutlineBand& band, float reachTexels);
  bool CaretShows(const Text& txt) const;

  ImDrawList* dl_;
  UIRenderer* renderer_;
  const InputField* focused_;
  RenderSystem* rs_;
  float height_;
  ImVec2 white_;
};

}  // namespace engine::ui
