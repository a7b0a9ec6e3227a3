/*
 * Turns one interface graphic at a time into Dear ImGui draw-list commands. Paint gathers the
 * shared facts (rectangle, colour, scale, effect) into an Item, sets the clip, and hands an image
 * or a text to its own path. An image first gets a Look, which picks between the flat layer stack,
 * a turned quad, a radial fan and a textured rectangle; a text is laid out in lines and drawn in
 * one or more passes. Geometry stays in y-up coordinates until P or ToBox flips it against the
 * screen height taken at construction. Each path pushes its texture before its primitives and pops
 * it afterwards, so later graphics find the list's state unchanged.
 */
#include "engine/ui/Painter.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/UIRenderer.h"

namespace engine::ui {
namespace {

// Channels are clamped first, so a value outside 0 to 1 cannot spill into its neighbour in the
// packed colour. Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
ImU32 ToIm(Color c) {
  auto b = [](float v) { return static_cast<int>(math::Clamp01(v) * 255.0f + 0.5f); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

// The gloss of an image: the upper half of its face above the bevel lip, inset by two units
// (`scale` pixels a unit).
ScreenRect GlossRect(const ScreenRect& face, float lip, float scale) {
  // With a face 40 high at y 0, a lip of 4 and a scale of 1, the gloss starts at 4 + 18 = 22 and
  // is 16 high, ending two below the top. A small face gives a zero or negative size, so callers
  // test the result before drawing.
  ScreenRect gl = face;
  gl.y += lip + (face.height - lip) * 0.5f;
  gl.height = (face.height - lip) * 0.5f - 2 * scale;
  gl.x += 2 * scale;
  gl.width -= 4 * scale;
  return gl;
}

// The rectangle a horizontal or vertical fill leaves (its polygon's corners 0 and 2).
ScreenRect FilledRect(const std::vector<Vector2>& poly) {
  // Reads corners 0 and 2 unchecked, so callers must first reject a polygon with fewer than four
  // points.
  return {poly[0].x, poly[0].y, poly[2].x - poly[0].x, poly[2].y - poly[0].y};
}

}  // namespace

// The screen height and the white pixel's position are read once here, so a Painter must not
// outlive a resize or a rebuild of the font atlas.
Painter::Painter(ImDrawList* list, UIRenderer* renderer, const InputField* focused)
    : dl_(list),
      renderer_(renderer),
      focused_(focused),
      rs_(RenderSystem::Current()),
      height_(static_cast<float>(Platform::ScreenHeight())),
      white_(ImGui::GetIO().Fonts->TexUvWhitePixel) {}

// Dereferences the shadow unchecked: call it only when the item has one. An outline implies a
// shadow, so testing either is enough.
Color Painter::Item::EffectColor() const {
  Color e = shadow->effectColor;
  if (shadow->useGraphicAlpha) e.a *= color.a;
  return e;
}

// The flip swaps top and bottom: on a screen 600 high, a rectangle at y 100 with height 50 becomes
// the box from 450 down to 500.
shapes::Box Painter::ToBox(const ScreenRect& q) const {
  return shapes::Box{q.x, height_ - (q.y + q.height), q.x + q.width, height_ - q.y};
}

void Painter::DrawRect(const ScreenRect& r, ImU32 col, float rounding, ImTextureID tex,
                       Vector4 uv) {
  // After the flip, a is the upper left corner and b the lower right. The v coordinates are
  // swapped to match, so the upper edge samples uv.y + uv.w.
  ImVec2 a = P({r.x, r.y + r.height}), b = P({r.x + r.width, r.y});
  if (tex)
    dl_->AddImageRounded(tex, a, b, ImVec2(uv.x, uv.y + uv.w), ImVec2(uv.x + uv.z, uv.y), col,
                         rounding);
  else {
    dl_->PushTextureID(kSolidTexture);
    dl_->AddRectFilled(a, b, col, rounding);
    dl_->PopTextureID();
  }
}

void Painter::DrawStack(const std::vector<shapes::Layer>& stack) {
  dl_->PushTextureID(kSolidTexture);
  shapes::DrawStack(dl_, stack);
  dl_->PopTextureID();
}

void Painter::Paint(Graphic& g) {
  Item it;
  it.rt = g.rectTransform();
  if (!it.rt) return;
  it.rect = it.rt->screenRect();
  it.color = g.drawColor();
  it.scale = std::abs(it.rt->pixelScale().y);
  it.shadow = g.GetComponent<Shadow>();
  it.outline = it.shadow && dynamic_cast<Outline*>(it.shadow);
  // Inside the window of a list that scrolls, only what lies in the window shows.
  ScreenRect clip;
  const bool clipped = RectMask::ClipOf(g.transform(), clip);
  if (clipped) {
    const ScreenRect& r = it.rect;
    // The comparisons are strict, so a graphic that just touches the window is still painted.
    // Returning before the clip is pushed keeps the push and the pop below paired.
    if (clip.width <= 0 || clip.height <= 0 || r.x > clip.x + clip.width ||
        r.x + r.width < clip.x || r.y > clip.y + clip.height || r.y + r.height < clip.y)
      return;  // wholly outside (its shadow would be clipped too)
    dl_->PushClipRect(P({clip.x, clip.y + clip.height}), P({clip.x + clip.width, clip.y}), true);
  }
  if (auto* img = dynamic_cast<Image*>(&g))
    PaintImage(*img, it);
  else if (auto* txt = dynamic_cast<Text*>(&g))
    PaintText(*txt, it);
  if (clipped) dl_->PopClipRect();
}

// ---- images ----

void Painter::PaintImage(Image& img, const Item& it) {
  // A transparent image goes on when it has a border, because the border has a colour and alpha of
  // its own.
  if (it.color.a <= 0.001f && img.borderWidth <= 0) return;
  Look look = LookOf(img, it);
  // The flat layers of the widget (drop shadow, bevel lip, face, gloss), drawn as one stack.
  std::vector<shapes::Layer> stack;
  if (it.shadow && !it.outline) stack.push_back(DropShadow(it, look));
  // A fill of 1 or more counts as unfilled, so it takes the plain path without asking for a
  // polygon.
  bool filled = img.type == ImageType::Filled && img.fillAmount < 1;
  bool radial = filled && img.fillMethod == FillMethod::Radial360;
  bool turned = std::abs(it.rt->screenRotation()) > 0.01f && !filled;
  bool borderDrawn = false;
  if (!look.tex && !turned && !radial) {
    if (!PaintFlat(img, it, look, filled, stack, borderDrawn)) return;
  } else {
    // Outside the flat path the stack holds at most the drop shadow, which has to be drawn now to
    // lie beneath the image.
    if (!stack.empty()) DrawStack(stack);
    if (turned) {
      // Leaves before PaintEdges, whose lines follow the unturned rectangle and would not fit the
      // turned quad.
      PaintTurned(it, look);
      return;
    }
    if (radial)
      PaintRadial(img, it, look);
    else if (!PaintTextured(img, it, look, filled))
      return;
  }
  PaintEdges(img, it, look, borderDrawn);
}

Painter::Look Painter::LookOf(const Image& img, const Item& it) const {
  Look look;
  look.rect = it.rect;
  ScreenRect& r = look.rect;
  if (img.sprite && img.sprite->texture && rs_) {
    look.tex =
        reinterpret_cast<ImTextureID>(static_cast<intptr_t>(rs_->TextureId(*img.sprite->texture)));
    look.uv = img.sprite->uv;
  }
  // The aspect is that of the uv window, not of the whole texture, so a sprite cut from an atlas
  // keeps its own shape. For a square sprite in a 200 by 100 rectangle, ta is 1 and ra is 2: the
  // width becomes 100 and x moves by 50 to centre it.
  if (img.preserveAspect && img.sprite && img.sprite->texture) {
    float ta = img.sprite->texture->width() * look.uv.z /
               std::max(1e-6f, img.sprite->texture->height() * look.uv.w);
    float ra = r.width / std::max(1e-6f, r.height);
    if (ra > ta) {
      float w = r.height * ta;
      r.x += (r.width - w) / 2;
      r.width = w;
    } else {
      float h = r.width / ta;
      r.y += (r.height - h) / 2;
      r.height = h;
    }
  }
  // A radius beyond half the shorter side would make the corner arcs overlap.
  look.rounding = std::min(img.cornerRadius * it.scale, std::min(r.width, r.height) / 2);
  return look;
}

shapes::Layer Painter::DropShadow(const Item& it, const Look& look) const {
  // The three alphas combine as layers painted over each other: an effect alpha of 1 gives 1 - 0.5
  // * 0.7 * 0.8 = 0.72.
  Color e = it.EffectColor();
  Vector2 d = it.shadow->effectDistance * it.scale;
  // A soft drop shadow: the alpha falls off over four units outside the offset shape, as three
  // widening translucent layers would draw it, in one layer. One ramp from the inside to four
  // units out: the steps of the layers it stands for blur into a straight fall-off.
  float a0 = 1 - (1 - 0.5f * e.a) * (1 - 0.3f * e.a) * (1 - 0.2f * e.a);
  ScreenRect sr = look.rect;
  sr.x += d.x;
  sr.y += d.y;
  shapes::Layer l;
  l.shape = {ToBox(sr), look.rounding};
  // The colour is opaque because the ramp carries the whole alpha. At a scale of 2 the ramp
  // reaches zero 8.5 pixels outside the shape.
  l.color = Color(e.r, e.g, e.b, 1);
  l.ramp = {{-0.5f, a0}, {4.0f * it.scale + 0.5f, 0}};
  return l;
}

bool Painter::PaintFlat(const Image& img, const Item& it, const Look& look, bool filled,
                        std::vector<shapes::Layer>& stack, bool& borderDrawn) {
  const Color& c = it.color;
  float scale = it.scale;
  ScreenRect s = look.rect;
  // An empty fill drops only the face and the gloss; the shadow and the border still belong to the
  // whole rectangle and are drawn below.
  bool empty = false;
  if (filled) {
    auto poly = img.FillPolygon();
    if (poly.size() < 4)
      empty = true;
    else
      s = FilledRect(poly);
  }
  if (!empty) {
    // The radius is capped again because a partial fill can be much narrower than the rectangle it
    // was first capped for.
    float rr = std::min(look.rounding, std::min(s.width, s.height) / 2);
    // On whole pixels: straight edges need no anti-aliasing then (a shift of less than half a
    // pixel that nobody sees, like the pixel-snapped text).
    auto layer = [&](const ScreenRect& q, Color col, float radius, bool base) {
      stack.push_back(shapes::Crisp(shapes::Snapped(ToBox(q)), radius, col, base));
    };
    if (img.bevel > 0) {
      // The darkened shape covers the full rectangle and the face is laid over it, raised by the
      // lip, so only a strip at the bottom stays dark. The lip takes at most 40% of the height: a
      // bevel of 6 at scale 2 on a shape 20 high gives 8, not 12.
      layer(s, Color(c.r * 0.62f, c.g * 0.62f, c.b * 0.62f, c.a), rr, true);
      ScreenRect top = s;
      float lip = std::min(img.bevel * scale, s.height * 0.4f);
      top.y += lip;
      top.height -= lip;
      layer(top, c, rr, true);
    } else {
      layer(s, c, rr, true);
    }
    if (img.gloss > 0) {
      ScreenRect gl = GlossRect(s, img.bevel * scale, scale);
      if (gl.width > 0 && gl.height > 0) {
        // The radius shrinks by the same two units as the inset, which keeps the gloss's corners
        // concentric with the face's.
        layer(gl, Color(1, 1, 1, img.gloss * c.a), std::max(0.0f, rr - 2 * scale), false);
        // On the software renderer the faint gloss keeps hard corner arcs: a step of a few
        // percent of white does not show, and its anti-aliasing costs a strip of triangles.
        stack.back().hard = rs_ && rs_->quality() == RenderQuality::Low;
      }
    }
  }
  if (img.borderWidth > 0 && c.a > 0) {
    // Whole pixels, and at least one, so a thin border does not vanish at a small scale: 0.4
    // rounds to 0 and becomes 1.
    float w = std::max(1.0f, std::round(img.borderWidth * scale));
    stack.push_back(
        shapes::Crisp(shapes::Snapped(ToBox(look.rect)), look.rounding, img.borderColor, false, w));
    // Tells PaintEdges not to draw the border a second time.
    borderDrawn = true;
  }
  DrawStack(stack);
  return !empty;
}

void Painter::PaintTurned(const Item& it, const Look& look) {
  // A turned image (a spinner): a quad about the pivot, without rounded corners.
  const ScreenRect& r = look.rect;
  const Vector4& uv = look.uv;
  RectTransform::Frame f = it.rt->ComputeFrame();
  // The rectangle is unrotated, so the rotation is applied here, in y-up space before P flips it.
  // A quarter turn takes the offset (10, 0) to (0, 10), which is counter-clockwise on screen.
  float a = it.rt->screenRotation() * math::Deg2Rad, ca = std::cos(a), sa = std::sin(a);
  auto turnPt = [&](Vector2 p) {
    Vector2 d = p - f.origin;
    return P(f.origin + Vector2(d.x * ca - d.y * sa, d.x * sa + d.y * ca));
  };
  // Corners run upper left, upper right, lower right, lower left; the uv arguments below must keep
  // the same order.
  ImVec2 q[4] = {turnPt({r.x, r.y + r.height}), turnPt({r.x + r.width, r.y + r.height}),
                 turnPt({r.x + r.width, r.y}), turnPt({r.x, r.y})};
  if (look.tex)
    dl_->AddImageQuad(look.tex, q[0], q[1], q[2], q[3], ImVec2(uv.x, uv.y + uv.w),
                      ImVec2(uv.x + uv.z, uv.y + uv.w), ImVec2(uv.x + uv.z, uv.y),
                      ImVec2(uv.x, uv.y), ToIm(it.color));
  else {
    dl_->PushTextureID(kSolidTexture);
    dl_->AddQuadFilled(q[0], q[1], q[2], q[3], ToIm(it.color));
    dl_->PopTextureID();
  }
}

void Painter::PaintRadial(const Image& img, const Item& it, const Look& look) {
  auto poly = img.FillPolygon();
  if (poly.size() < 3) return;
  const ScreenRect& r = look.rect;
  const Vector4& uv = look.uv;
  dl_->PushTextureID(look.tex ? look.tex : kSolidTexture);
  int n = static_cast<int>(poly.size());
  // A fan of n corners has n - 2 triangles, so 6 corners need 12 indices. The reserved counts must
  // match exactly what the loops write.
  dl_->PrimReserve((n - 2) * 3, n);
  // Read after PrimReserve, which may restart the numbering when 16-bit indices run out, and
  // before PrimWriteVtx, which advances it.
  ImDrawIdx base = static_cast<ImDrawIdx>(dl_->_VtxCurrentIdx);
  ImU32 col = ToIm(it.color);
  for (auto& p : poly) {
    ImVec2 t = white_;
    // Texture coordinates follow a corner's place in the full rectangle, so the picture stays
    // still while the fill sweeps over it.
    if (look.tex)
      t = ImVec2(uv.x + (p.x - r.x) / std::max(1e-6f, r.width) * uv.z,
                 uv.y + (p.y - r.y) / std::max(1e-6f, r.height) * uv.w);
    dl_->PrimWriteVtx(P(p), t, col);
  }
  // Triangles share corner 0: (0, 1, 2), then (0, 2, 3) and so on.
  for (int i = 1; i + 1 < n; ++i) {
    dl_->PrimWriteIdx(base);
    dl_->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
    dl_->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
  }
  dl_->PopTextureID();
}

bool Painter::PaintTextured(const Image& img, const Item& it, const Look& look, bool filled) {
  const ScreenRect& r = look.rect;
  const Vector4& uv = look.uv;
  const Color& c = it.color;
  ScreenRect s = r;
  Vector4 su = uv;
  if (filled) {
    auto poly = img.FillPolygon();
    if (poly.size() < 4) return false;
    s = FilledRect(poly);
    // The uv window is cut in the same proportion as the rectangle, so the fill crops the picture
    // instead of squeezing it. Filling the left 100 of 200 pixels halves uv.z and leaves uv.x
    // alone.
    su = {uv.x + (s.x - r.x) / std::max(1e-6f, r.width) * uv.z,
          uv.y + (s.y - r.y) / std::max(1e-6f, r.height) * uv.w,
          uv.z * s.width / std::max(1e-6f, r.width), uv.w * s.height / std::max(1e-6f, r.height)};
  }
  float rr = std::min(look.rounding, std::min(s.width, s.height) / 2);
  if (c.a > 0.001f) DrawRect(s, ToIm(c), rr, look.tex, su);
  if (img.gloss > 0 && img.gloss * c.a > 0.002f) {
    ScreenRect gl = GlossRect(s, img.bevel * it.scale, it.scale);
    if (gl.width > 0 && gl.height > 0)
      DrawRect(gl, ToIm(Color(1, 1, 1, img.gloss * c.a)), std::max(0.0f, rr - 2 * it.scale),
               nullptr, {});
  }
  return true;
}

void Painter::PaintEdges(const Image& img, const Item& it, const Look& look, bool borderDrawn) {
  const ScreenRect& r = look.rect;
  if (img.borderWidth > 0 && !borderDrawn) {
    ImVec2 a = P({r.x, r.y + r.height}), b = P({r.x + r.width, r.y});
    Color bc = img.borderColor;
    // The border does not fade with the image: it keeps its own alpha until the image's alpha is
    // exactly zero. The test below then skips an alpha that ToIm would round to 0.
    bc.a *= it.color.a > 0 ? 1.0f : 0.0f;
    if (bc.a * 255.0f >= 0.5f) {
      dl_->PushTextureID(kSolidTexture);
      dl_->AddRect(a, b, ToIm(bc), look.rounding, 0, img.borderWidth * it.scale);
      dl_->PopTextureID();
    }
  }
  if (it.outline) {
    ImVec2 a = P({r.x, r.y + r.height}), b = P({r.x + r.width, r.y});
    dl_->PushTextureID(kSolidTexture);
    dl_->AddRect(a, b, ToIm(it.EffectColor()), look.rounding, 0,
                 std::max(1.0f, it.shadow->effectDistance.x * it.scale));
    dl_->PopTextureID();
  }
}

// ---- texts ----

float Painter::TextLayout::Width(const std::string& line) const {
  // No width limit and no wrapping, since LayOut has already broken the text into lines.
  return font->CalcTextSizeA(px, FLT_MAX, 0, line.data(), line.data() + line.size()).x;
}

float Painter::TextLayout::LineX(const ScreenRect& r, float w) const {
  return hAlign == 0 ? r.x : hAlign == 1 ? r.center().x - w / 2 : r.x + r.width - w;
}

bool Painter::CaretShows(const Text& txt) const {
  // The caret shows for the first 0.55 of each second. A true result also guarantees that focused_
  // is not null, which the callers rely on for the caret's colour.
  return focused_ && focused_->textComponent == &txt &&
         std::fmod(Time::unscaledTime(), 1.0f) < 0.55f;
}

void Painter::PaintText(Text& txt, const Item& it) {
  if (txt.text.empty() || it.color.a <= 0.001f) {
    PaintEmptyCaret(txt, it);
    return;
  }
  const ScreenRect& r = it.rect;
  TextLayout lay = LayOut(txt, it);
  float reachTexels = 0;
  // An empty band means the outline cannot come from the atlas, and the offset copies below take
  // its place.
  const UIRenderer::OutlineBand band = OutlineAtlasFor(it, lay, reachTexels);
  const bool outlined = band.texture != nullptr;
  if (outlined) PaintOutlineGlyphs(it, lay, band, reachTexels);
  std::vector<std::pair<Vector2, ImU32>> passes;
  if (it.shadow && !outlined) {
    ImU32 ec = ToIm(it.EffectColor());
    Vector2 d = it.shadow->effectDistance * it.scale;
    if (it.outline) {
      // Four diagonal copies, as the usual outline effect draws them (each copy costs a full
      // pass of the text's pixels on a software renderer).
      for (Vector2 k : {Vector2(1, 1), Vector2(-1, 1), Vector2(1, -1), Vector2(-1, -1)})
        passes.push_back({k * d, ec});
    } else {
      passes.push_back({d, ec});
    }
  }
  // The text itself goes last so that it covers its shadow or outline copies.
  passes.push_back({{0, 0}, ToIm(it.color)});
  float caretX = r.x, caretY = lay.top;
  for (auto& [off, col] : passes) {
    float y = lay.top;
    for (auto& line : lay.lines) {
      float w = lay.Width(line);
      float x = lay.LineX(r, w);
      // Whole pixels keep the glyphs sharp. The caret position below leaves out the pass's offset,
      // so it follows the text and not its shadow.
      ImVec2 pos = P({std::round(x + off.x), std::round(y + off.y)});
      dl_->AddText(lay.font, lay.px, pos, col, line.data(), line.data() + line.size());
      caretX = x + w;
      caretY = y;
      y -= lay.lineHeight;
    }
  }
  if (CaretShows(txt))
    dl_->AddLine(P({caretX + 2, caretY - lay.lineHeight * 0.1f}),
                 P({caretX + 2, caretY - lay.lineHeight * 0.9f}), ToIm(focused_->caretColor),
                 std::max(1.5f, 2 * it.scale));
}

void Painter::PaintEmptyCaret(const Text& txt, const Item& it) {
  if (!CaretShows(txt)) return;
  const ScreenRect& r = it.rect;
  // With no line to measure, the caret takes its height from the font size and stands at the
  // rectangle's vertical centre.
  float px = txt.fontSize * it.scale;
  float x = r.x + 2;
  if (txt.alignment == TextAnchor::MiddleCenter || txt.alignment == TextAnchor::UpperCenter ||
      txt.alignment == TextAnchor::LowerCenter)
    x = r.center().x;
  dl_->AddLine(P({x, r.center().y - px * 0.5f}), P({x, r.center().y + px * 0.5f}),
               ToIm(focused_->caretColor), 2);
}

Painter::TextLayout Painter::LayOut(const Text& txt, const Item& it) const {
  const ScreenRect& r = it.rect;
  TextLayout lay;
  float size = txt.ResolvedFontSize();
  lay.px = size * it.scale;
  lay.font = Fonts::Get(txt.fontStyle, lay.px);
  // Lines are broken in interface units, to match the unscaled size: 300 pixels at a scale of 1.5
  // wrap at 200.
  float wrap =
      txt.horizontalOverflow == HorizontalWrapMode::Wrap ? r.width / std::max(1e-6f, it.scale) : 0;
  lay.lines = Fonts::Lines(txt.text, size, txt.fontStyle, wrap);
  lay.lineHeight = Fonts::LineHeight(lay.px, txt.lineSpacing);
  float total = lay.lineHeight * lay.lines.size();
  // The arithmetic relies on the enum running by rows of left, centre, right: 5 gives row 1 and
  // column 2, middle right. Reordering TextAnchor would break it.
  int a = static_cast<int>(txt.alignment);
  int vAlign = a / 3;  // 0 upper, 1 middle, 2 lower
  lay.hAlign = a % 3;
  // The top of the block in y-up space: three lines of 20 centred on y 100 start at 130 and go
  // down.
  lay.top = vAlign == 0 ? r.y + r.height : vAlign == 1 ? r.center().y + total / 2 : r.y + total;
  return lay;
}

UIRenderer::OutlineBand Painter::OutlineAtlasFor(const Item& it, const TextLayout& lay,
                                                 float& reachTexels) const {
  if (!it.shadow || !it.outline || !renderer_ || Fonts::usingFallback()) return {};
  Vector2 d = it.shadow->effectDistance * it.scale;
  // Converts the reach from screen pixels to atlas texels: an offset of 2 pixels with a font baked
  // at 32 and drawn at 16 is 4 texels. It is then rounded, because the atlas is asked for by whole
  // texels.
  reachTexels =
      std::max(std::abs(d.x), std::abs(d.y)) * lay.font->FontSize / std::max(1e-6f, lay.px);
  int texels = static_cast<int>(std::lround(reachTexels));
  if (texels < 1 || texels > Fonts::kMaxOutlineTexels) return {};
  reachTexels = static_cast<float>(texels);
  return renderer_->OutlineAtlas(lay.font, texels);
}

void Painter::PaintOutlineGlyphs(const Item& it, const TextLayout& lay,
                                 const UIRenderer::OutlineBand& band, float reachTexels) {
  // The outline in one pass: the glyphs dilated by the outline's reach, from the outline atlas,
  // under the text (four offset copies cost four passes of the text's pixels).
  Color e = it.EffectColor();
  // Where the offset copies overlap (most of the outline) their alpha adds up as two.
  e.a = 1 - (1 - e.a) * (1 - e.a);
  ImU32 ec = ToIm(e);
  ImVec2 texel(1.0f / ImGui::GetIO().Fonts->TexWidth, 1.0f / ImGui::GetIO().Fonts->TexHeight);
  // Each quad grows by the reach on screen and by the same reach in texels, so the glyph inside
  // keeps its size and lines up with the text drawn over it.
  float fs = lay.px / lay.font->FontSize, grow = reachTexels * fs;
  dl_->PushTextureID(band.texture);
  float y = lay.top;
  for (auto& line : lay.lines) {
    float x = lay.LineX(it.rect, lay.Width(line));
    ImVec2 pos = P({std::round(x), std::round(y)});
    float gx = std::floor(pos.x), gy = std::floor(pos.y);
    const char* sp = line.data();
    const char* se = sp + line.size();
    while (sp < se) {
      unsigned int ch = 0;
      int n = ImTextCharFromUtf8(&ch, sp, se);
      // Without progress in the string the loop would never end.
      if (n <= 0) break;
      sp += n;
      const ImFontGlyph* glyph = lay.font->FindGlyph(static_cast<ImWchar>(ch));
      if (!glyph) continue;
      // Spaces reserve no quad but still advance the pen below.
      if (glyph->Visible) {
        dl_->PrimReserve(6, 4);
        // The rows are widened in font-atlas coordinates first, and only then mapped into the band
        // by its scale and offset.
        const float v0 = glyph->V0 - reachTexels * texel.y, v1 = glyph->V1 + reachTexels * texel.y;
        dl_->PrimRectUV(ImVec2(gx + glyph->X0 * fs - grow, gy + glyph->Y0 * fs - grow),
                        ImVec2(gx + glyph->X1 * fs + grow, gy + glyph->Y1 * fs + grow),
                        ImVec2(glyph->U0 - reachTexels * texel.x, v0 * band.vScale + band.vOffset),
                        ImVec2(glyph->U1 + reachTexels * texel.x, v1 * band.vScale + band.vOffset),
                        ec);
      }
      gx += glyph->AdvanceX * fs;
    }
    y -= lay.lineHeight;
  }
  dl_->PopTextureID();
}

}  // namespace engine::ui
