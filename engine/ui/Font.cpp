#include "engine/ui/Font.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <filesystem>

#include "engine/core/Log.h"

namespace engine::ui {
namespace {
struct FontSet {
  bool built = false;
  bool fallback = false;
  std::vector<std::pair<float, ImFont*>> regular, bold;
};
FontSet& F() {
  static FontSet f;
  return f;
}
const ImWchar kRanges[] = {
    0x0020, 0x00FF,  // Basic Latin + Latin-1 Supplement
    0x0100, 0x017F,  // Latin Extended-A
    0x2010, 0x2027,  // dashes, quotes, bullet, ellipsis
    0x20AC, 0x20AC,  // euro sign
    0x2190, 0x21BB,  // arrows, the circle arrows
    0x2302, 0x2302,  // house
    0x25B6, 0x25C0,  // play and back triangles
    0x2605, 0x2605,  // star
    0x2699, 0x2699,  // gear
    0x2713, 0x2715,  // check mark, cross
    0,
};
const float kSizes[] = {18.0f, 36.0f, 72.0f};

std::string FindFont(const char* file) {
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/",
                          "/usr/local/share/fonts/"}) {
    std::string p = std::string(dir) + file;
    if (std::filesystem::exists(p)) return p;
  }
  return "";
}
}  // namespace

void Fonts::Ensure() {
  auto& f = F();
  if (f.built) return;
  if (!ImGui::GetCurrentContext()) ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.Fonts->Clear();
  io.Fonts->TexDesiredWidth = 2048;
  // As tall as the glyphs need (about 1500 rows), not rounded up to 2048: the atlas is held three
  // times over (its texture and two outline textures).
  io.Fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  // Room around every glyph for its outline: the outlined form of a glyph is the glyph's alpha
  // dilated by up to kMaxOutlineTexels, read from the same place in a second texture.
  io.Fonts->TexGlyphPadding = 2 * kMaxOutlineTexels + 2;
  std::string reg = FindFont("DejaVuSans.ttf"), bold = FindFont("DejaVuSans-Bold.ttf");
  if (reg.empty() || bold.empty()) {
    Log::Warning("DejaVu fonts not found; the interface uses a built-in ASCII font");
    ImFont* d = io.Fonts->AddFontDefault();
    f.regular.push_back({13.0f, d});
    f.bold.push_back({13.0f, d});
    f.fallback = true;
  } else {
    for (float s : kSizes) {
      ImFontConfig cfg;
      cfg.OversampleH = s < 30 ? 2 : 1;
      cfg.OversampleV = 1;
      cfg.PixelSnapH = false;
      f.regular.push_back({s, io.Fonts->AddFontFromFileTTF(reg.c_str(), s, &cfg, kRanges)});
      f.bold.push_back({s, io.Fonts->AddFontFromFileTTF(bold.c_str(), s, &cfg, kRanges)});
    }
  }
  io.Fonts->Build();
  // The glyphs and the atlas are made: the copies of the font files (one per size) go.
  io.Fonts->ClearInputData();
  f.built = true;
}

bool Fonts::usingFallback() {
  Ensure();
  return F().fallback;
}

ImFont* Fonts::Get(FontStyle style, float px) {
  Ensure();
  auto& list = style == FontStyle::Bold ? F().bold : F().regular;
  for (auto& [s, font] : list)
    if (s >= px * 0.95f) return font;
  return list.back().second;
}

std::vector<std::string> Fonts::Lines(std::string_view text, float px, FontStyle style,
                                      float wrap) {
  ImFont* font = Get(style, px);
  std::vector<std::string> out;
  const char* s = text.data();
  const char* end = s + text.size();
  float scale = px / font->FontSize;
  while (s <= end) {
    const char* nl = s;
    while (nl < end && *nl != '\n') ++nl;
    // One paragraph [s, nl).
    const char* p = s;
    if (p == nl) out.emplace_back();
    while (p < nl) {
      const char* brk = nl;
      if (wrap > 0) {
        brk = font->CalcWordWrapPositionA(scale, p, nl, wrap);
        if (brk == p) brk = p + 1;  // always progress
        if (brk > nl) brk = nl;
      }
      const char* e = brk;
      while (e > p && (e[-1] == ' ')) --e;
      out.emplace_back(p, e);
      p = brk;
      while (p < nl && *p == ' ') ++p;
    }
    if (nl >= end) break;
    s = nl + 1;
    if (s == end) {
      out.emplace_back();
      break;
    }
  }
  if (out.empty()) out.emplace_back();
  return out;
}

Vector2 Fonts::Measure(std::string_view text, float px, FontStyle style, float wrap,
                       float lineSpacing) {
  ImFont* font = Get(style, px);
  auto lines = Lines(text, px, style, wrap);
  float w = 0;
  for (auto& l : lines) {
    ImVec2 sz = font->CalcTextSizeA(px, FLT_MAX, 0, l.data(), l.data() + l.size());
    w = std::max(w, sz.x);
  }
  return {w, LineHeight(px, lineSpacing) * lines.size()};
}

bool Fonts::Covers(std::string_view text, FontStyle style) {
  ImFont* font = Get(style, 18);
  const char* s = text.data();
  const char* end = s + text.size();
  while (s < end) {
    unsigned int c = 0;
    int n = ImTextCharFromUtf8(&c, s, end);
    if (n <= 0) return false;
    s += n;
    if (c == '\n' || c == '\r') continue;
    const ImFontGlyph* g = font->FindGlyphNoFallback(static_cast<ImWchar>(c));
    if (!g) return false;
  }
  return true;
}

}  // namespace engine::ui
