#pragma once
// The interface fonts: DejaVu Sans regular and bold, loaded at start with the Latin-1 and Latin
// Extended-A ranges (Spanish and Portuguese letters) at a few sizes into Dear ImGui's font atlas.
// Text is measured the same way with or without a GPU, so layout works headless.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

struct ImFont;

namespace engine::ui {

enum class FontStyle { Normal, Bold };

class Fonts {
 public:
  // The widest outline (in atlas texels) the outline textures give a glyph.
  static constexpr int kMaxOutlineTexels = 3;
  // Creates the ImGui context and builds the atlas once per process. Falls back to ImGui's built-in
  // font (ASCII only) with a warning when the font files are missing.
  static void Ensure();
  static bool usingFallback();
  // The best baked font for a pixel size.
  static ImFont* Get(FontStyle style, float pixelSize);
  // Size of the text at `pixelSize`; lines wrap at `wrapWidth` (0 = no wrapping).
  static Vector2 Measure(std::string_view text, float pixelSize,
                         FontStyle style = FontStyle::Normal, float wrapWidth = 0,
                         float lineSpacing = 1);
  // The text split into lines as it is drawn (at explicit newlines and, with wrapWidth > 0, between
  // words).
  static std::vector<std::string> Lines(std::string_view text, float pixelSize, FontStyle style,
                                        float wrapWidth);
  static float LineHeight(float pixelSize, float lineSpacing = 1) {
    return pixelSize * lineSpacing;
  }
  // Whether every character of the text has a glyph in the font.
  static bool Covers(std::string_view text, FontStyle style = FontStyle::Normal);
};

}  // namespace engine::ui
