/*
 * Draws Dear ImGui's draw lists with OpenGL 3.3 and keeps the textures that text needs. Once Init
 * has built two programs and one vertex layout, Render saves the GL state, sets the projection,
 * streams each list into shared buffers, issues its commands and puts the state back.
 * AdoptFontAtlas moves ImGui's glyph pixels into a texture; OutlineAtlas cuts a font's rows from
 * that atlas, thickens them with DilateCoverage and caches the result per font and reach. Shutdown
 * hands the pixels back to ImGui before deleting what the others made. It all needs a current GL
 * context, and the atlas work a live ImGui context too.
 */
#include "engine/ui/UIRenderer.h"

#include "engine/render/GlProgram.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine::ui {
namespace {

// Both programs share this stage. The three locations are fixed here because Init points
// attributes 0, 1 and 2 at ImDrawVert's position, texture coordinates and colour by number, so the
// two must change together.
const char* kVertex = R"(#version 330 core
uniform mat4 uProj;
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";
// One program serves pictures and glyphs alike: coverage textures read as white with alpha, so the
// product keeps the vertex colour and only scales its alpha.
const char* kTexturedFragment = R"(#version 330 core
uniform sampler2D uTex;
in vec2 vUV;
in vec4 vColor;
layout(location = 0) out vec4 oColor;
void main() { oColor = vColor * texture(uTex, vUV); }
)";
// Samples nothing, so DrawList can use it without binding a texture.
const char* kSolidFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
layout(location = 0) out vec4 oColor;
void main() { oColor = vColor; }
)";

// Returns 0 after logging the error, which Init takes as failure.
unsigned Link(const char* vs, const char* fs) {
  std::string error;
  unsigned p = gl::LinkProgram(vs, fs, error);
  if (!p) Log::Error("Interface shader: " + error);
  return p;
}

// A texture of one byte a texel, read as white with the byte as alpha (like ImGui's font atlas);
// the texture binding and unpack alignment are left as they were.
GLuint CoverageTexture(const unsigned char* alpha, int w, int h) {
  GLint oldTexture = 0, oldAlign = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &oldAlign);
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // Rows are tightly packed bytes. With the default alignment of 4, a width of 510 would be read
  // with a stride of 512 and each row would slip two texels further.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, alpha);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Sampling gives (1, 1, 1, byte / 255), so a byte of 128 draws the vertex colour at about half
  // its alpha.
  const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  glPixelStorei(GL_UNPACK_ALIGNMENT, oldAlign);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(oldTexture));
  return tex;
}

}  // namespace

UIRenderer::~UIRenderer() { Shutdown(); }

// Repeated calls return at once, since textured_ doubles as the mark of a finished setup. If
// either program fails, Shutdown zeroes both handles, so a later call starts afresh.
bool UIRenderer::Init() {
  if (textured_) return true;
  textured_ = Link(kVertex, kTexturedFragment);
  solid_ = Link(kVertex, kSolidFragment);
  if (!textured_ || !solid_) {
    Shutdown();
    return false;
  }
  texProj_ = glGetUniformLocation(textured_, "uProj");
  texSampler_ = glGetUniformLocation(textured_, "uTex");
  solidProj_ = glGetUniformLocation(solid_, "uProj");
  GLint oldVao = 0, oldBuf = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &oldVao);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &oldBuf);
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The index buffer binding is recorded in the bound vertex array, so this must come after vao_
  // is bound, and the old vertex array must come back before anyone else binds an index buffer.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  // Each pointer call captures the buffer bound to GL_ARRAY_BUFFER at that moment, so vbo_ has to
  // be bound already.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
  // Normalised: the four colour bytes 0..255 reach the shader as 0..1.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(static_cast<GLuint>(oldVao));
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(oldBuf));
  return true;
}

namespace {
// Rows [firstRow, firstRow + rows) of the atlas's coverage: ImGui's CPU copy while it has one, else
// read back from the texture that holds it (the copy is let go once the texture is made), through
// a frame buffer so only those rows are read.
std::vector<unsigned char> AtlasRows(GLuint fontTex, int firstRow, int rows) {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  const int w = atlas->TexWidth;
  // An empty result means failure to the callers, whether from a range outside the atlas, a
  // missing texture or an incomplete frame buffer.
  if (w <= 0 || rows <= 0 || firstRow < 0 || firstRow + rows > atlas->TexHeight) return {};
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(rows);
  if (atlas->TexPixelsAlpha8) {
    const unsigned char* from = atlas->TexPixelsAlpha8 + static_cast<size_t>(w) * firstRow;
    return {from, from + n};
  }
  // Without ImGui's copy the texture is the only source, so AdoptFontAtlas must have run.
  if (!fontTex) return {};
  std::vector<unsigned char> alpha(n);
  GLint oldRead = 0, oldAlign = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &oldRead);
  glGetIntegerv(GL_PACK_ALIGNMENT, &oldAlign);
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fontTex, 0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // The vector holds exactly w × rows bytes. An alignment of 4 would pad rows of an odd width and
  // write past its end.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The swizzle affects sampling only, not frame buffer reads, so the coverage is in the red
  // channel here.
  if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    glReadPixels(0, firstRow, w, rows, GL_RED, GL_UNSIGNED_BYTE, alpha.data());
  else
    alpha.clear();
  glPixelStorei(GL_PACK_ALIGNMENT, oldAlign);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(oldRead));
  glDeleteFramebuffers(1, &fbo);
  return alpha;
}

// The atlas rows that an outline of `font`'s glyphs with a reach of `texels` samples: its glyphs'
// rows, the reach and the bilinear footprint around them, and the reach again that the dilation
// of those rows reads.
std::pair<int, int> FontRows(const ImFont& font, int texels, int atlasHeight) {
  // Starts as an inverted range, so a font without visible glyphs ends with bottom <= top and
  // yields zero rows.
  float top = 1, bottom = 0;
  for (const ImFontGlyph& g : font.Glyphs) {
    if (!g.Visible) continue;
    top = std::min(top, g.V0);
    bottom = std::max(bottom, g.V1);
  }
  if (bottom <= top) return {0, 0};
  // For a reach of 3 the margin is 8. With an atlas 1024 high and glyphs from v 0.25 to 0.5, first
  // is 256 - 8 = 248 and last is 512 + 1 + 8 = 521, giving 273 rows.
  const int margin = 2 * texels + 2;
  const int first = std::max(0, static_cast<int>(top * atlasHeight) - margin);
  const int last = std::min(atlasHeight, static_cast<int>(bottom * atlasHeight) + 1 + margin);
  return {first, last - first};
}

}  // namespace

// A row pass and a column pass of maxima. Each pass is whole-row loops the compiler vectorises
// (the atlas holds millions of texels: a texel-by-texel window took a noticeable pause on the
// first outlined text); the column pass keeps only the rows it still needs, so the atlas is never
// copied whole.
void DilateCoverage(std::vector<unsigned char>& a, size_t w, size_t h, int texels) {
  // The window is a square of 2 × texels + 1 a side: with a reach of 1, a lone texel of 255
  // becomes a 3 × 3 block. `a` must hold at least w × h bytes and is changed in place.
  if (texels < 1 || w == 0 || h == 0) return;
  const size_t k = static_cast<size_t>(texels);
  std::vector<unsigned char> row(w);
  for (size_t y = 0; y < h; ++y) {
    unsigned char* r = a.data() + y * w;
    // The maxima read this untouched copy. Reading from r itself would chain them, and one bright
    // texel would spread along the row beyond the reach.
    std::copy_n(r, w, row.data());
    for (size_t d = 1; d <= k && d < w; ++d) {
      for (size_t x = d; x < w; ++x) r[x] = std::max(r[x], row[x - d]);
      for (size_t x = 0; x + d < w; ++x) r[x] = std::max(r[x], row[x + d]);
    }
  }
  // ring holds the row pass's rows y-k .. y-1 (already overwritten in `a`), slot y % k.
  std::vector<unsigned char> ring(k * w), out(w);
  for (size_t y = 0; y < h; ++y) {
    unsigned char* r = a.data() + y * w;
    std::copy_n(r, w, out.data());
    // Rows below still hold the row pass's values in `a`, while those above have been replaced and
    // come from the ring.
    for (size_t d = 1; d <= k; ++d) {
      if (y + d < h) {
        const unsigned char* below = a.data() + (y + d) * w;
        for (size_t x = 0; x < w; ++x) out[x] = std::max(out[x], below[x]);
      }
      if (y >= d) {
        const unsigned char* above = ring.data() + ((y - d) % k) * w;
        for (size_t x = 0; x < w; ++x) out[x] = std::max(out[x], above[x]);
      }
    }
    // Saved before r is overwritten, taking the slot of row y - k, which no later row needs. With
    // k = 2, row 5 reads rows 4 and 3 from slots 0 and 1, then replaces row 3; row 6 needs only 5
    // and 4.
    std::copy_n(r, w, ring.data() + (y % k) * w);
    std::copy_n(out.data(), w, r);
  }
}

UIRenderer::OutlineBand UIRenderer::OutlineAtlas(const ImFont* font, int texels) {
  const int atlasHeight = ImGui::GetIO().Fonts->TexHeight;
  auto band = [atlasHeight](const Band& b) {
    OutlineBand out;
    out.texture = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(b.texture));
    // v × vScale + vOffset turns a v of the whole atlas into one of the band; u stays, as the band
    // has the full width. For 273 rows from row 248 of 1024, v = 0.25 becomes (256 - 248) / 273.
    out.vScale = static_cast<float>(atlasHeight) / static_cast<float>(b.rows);
    out.vOffset = -static_cast<float>(b.firstRow) / static_cast<float>(b.rows);
    return out;
  };
  auto it = outlines_.find({font, texels});
  if (it != outlines_.end()) return band(it->second);
  if (texels < 1 || !font || atlasHeight <= 0) return {};
  auto [first, rows] = FontRows(*font, texels, atlasHeight);
  std::vector<unsigned char> alpha = AtlasRows(fontTex_, first, rows);
  // Nothing is cached on failure, so the next call tries again.
  if (alpha.empty()) return {};
  const int w = ImGui::GetIO().Fonts->TexWidth;
  DilateCoverage(alpha, static_cast<size_t>(w), static_cast<size_t>(rows), texels);
  Band b{CoverageTexture(alpha.data(), w, rows), first, rows};
  // The map owns the texture until Shutdown; callers get only its id.
  outlines_[{font, texels}] = b;
  return band(b);
}

// Does nothing once a texture is held. If ImGui gives no pixels, fontTex_ stays 0 and a later call
// can retry.
void UIRenderer::AdoptFontAtlas() {
  if (fontTex_) return;
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  unsigned char* alpha = nullptr;
  int w = 0, h = 0;
  atlas->GetTexDataAsAlpha8(&alpha, &w, &h);
  if (!alpha || w <= 0 || h <= 0) return;
  // `alpha` points into the atlas's own memory, so the upload must precede ClearTexData, which
  // frees it.
  GLuint tex = CoverageTexture(alpha, w, h);
  atlas->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)));
  // The texture is the atlas's only copy from now on (given back to ImGui at shutdown).
  atlas->ClearTexData();
  fontTex_ = tex;
}

// Reads the whole texture back, so it must run before fontTex_ is deleted. It leaves a copy that
// ImGui already has alone.
void UIRenderer::GiveBackFontPixels() {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  if (!fontTex_ || atlas->TexPixelsAlpha8) return;
  std::vector<unsigned char> alpha = AtlasRows(fontTex_, 0, atlas->TexHeight);
  if (alpha.empty()) return;
  // ImGui frees this block with its own allocator, so it has to come from IM_ALLOC and not from
  // new or malloc.
  atlas->TexPixelsAlpha8 = static_cast<unsigned char*>(IM_ALLOC(alpha.size()));
  std::copy(alpha.begin(), alpha.end(), atlas->TexPixelsAlpha8);
}

// Also cleans up after a half-finished Init and may run twice: handles are tested and then zeroed,
// which lets Init build everything again.
void UIRenderer::Shutdown() {
  // Another renderer (a later window in the same process) makes its texture from ImGui's copy.
  GiveBackFontPixels();
  for (auto& [k, band] : outlines_) glDeleteTextures(1, &band.texture);
  outlines_.clear();
  if (fontTex_) glDeleteTextures(1, &fontTex_);
  fontTex_ = 0;
  if (textured_) glDeleteProgram(textured_);
  if (solid_) glDeleteProgram(solid_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  textured_ = solid_ = vao_ = vbo_ = ibo_ = 0;
}

namespace {
// The GL state the interface pass changes, taken before it draws and given back afterwards.
struct SavedGlState {
  // The index buffer is not listed because it belongs to the vertex array and returns with it.
  GLint program = 0, texture = 0, active = 0, vao = 0, buffer = 0, viewport[4] = {},
        scissorBox[4] = {};
  GLint srcRgb = 0, dstRgb = 0, srcA = 0, dstA = 0, eqRgb = 0, eqA = 0;
  GLboolean blend = 0, cull = 0, depth = 0, stencil = 0, scissor = 0;

  SavedGlState() {
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    // The active unit is read before switching to unit 0, so that `texture` is unit 0's binding,
    // the only one the pass changes.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    glGetIntegerv(GL_BLEND_SRC_RGB, &srcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &dstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &srcA);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &dstA);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &eqRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &eqA);
    blend = glIsEnabled(GL_BLEND);
    cull = glIsEnabled(GL_CULL_FACE);
    depth = glIsEnabled(GL_DEPTH_TEST);
    stencil = glIsEnabled(GL_STENCIL_TEST);
    scissor = glIsEnabled(GL_SCISSOR_TEST);
  }

  void Restore() const {
    glUseProgram(static_cast<GLuint>(program));
    // Must come before the active unit is restored: unit 0 is still active here, and the saved
    // binding belongs to it.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glActiveTexture(static_cast<GLenum>(active));
    glBindVertexArray(static_cast<GLuint>(vao));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(buffer));
    glBlendEquationSeparate(static_cast<GLenum>(eqRgb), static_cast<GLenum>(eqA));
    glBlendFuncSeparate(static_cast<GLenum>(srcRgb), static_cast<GLenum>(dstRgb),
                        static_cast<GLenum>(srcA), static_cast<GLenum>(dstA));
    auto setCap = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
    setCap(GL_BLEND, blend);
    setCap(GL_CULL_FACE, cull);
    setCap(GL_DEPTH_TEST, depth);
    setCap(GL_STENCIL_TEST, stencil);
    setCap(GL_SCISSOR_TEST, scissor);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
  }
};
}  // namespace

void UIRenderer::Render(const ImDrawData* data) {
  // Reset before the early returns, so a frame that draws nothing counts zero calls.
  drawCalls_ = 0;
  if (!data || !textured_) return;
  // Display sizes are scaled to real pixels: 1280 wide at a scale of 2 makes a viewport 2560 wide.
  int fbW = static_cast<int>(data->DisplaySize.x * data->FramebufferScale.x);
  int fbH = static_cast<int>(data->DisplaySize.y * data->FramebufferScale.y);
  if (fbW <= 0 || fbH <= 0 || data->TotalVtxCount == 0) return;

  SavedGlState saved;
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha uses GL_ONE so that coverage builds up in the target: 0.5 over 0.5 gives 0.5 + 0.5 × 0.5
  // = 0.75, where GL_SRC_ALPHA would leave 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_SCISSOR_TEST);
  glViewport(0, 0, fbW, fbH);
  UsePrograms(data);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);

  // Matches the program UsePrograms leaves bound. DrawList updates it by reference, so the next
  // list knows what is in use.
  GLuint current = textured_;
  for (int n = 0; n < data->CmdListsCount; ++n) DrawList(*data, *data->CmdLists[n], fbH, current);
  saved.Restore();
}

void UIRenderer::UsePrograms(const ImDrawData* data) {
  const float L = data->DisplayPos.x, R = data->DisplayPos.x + data->DisplaySize.x;
  const float T = data->DisplayPos.y, B = data->DisplayPos.y + data->DisplaySize.y;
  // Column-major, with y flipped because ImGui counts down from the top. For an 800 × 600 display
  // at (0, 0), the top left corner maps to (-1, 1) and (800, 600) to (1, -1).
  const float proj[16] = {
      2.0f / (R - L),    0, 0, 0, 0, 2.0f / (T - B), 0, 0, 0, 0, -1, 0, (R + L) / (L - R),
      (T + B) / (B - T), 0, 1};
  glUseProgram(solid_);
  glUniformMatrix4fv(solidProj_, 1, GL_FALSE, proj);
  // Bound last on purpose: Render assumes this program is current when the first list starts.
  glUseProgram(textured_);
  glUniformMatrix4fv(texProj_, 1, GL_FALSE, proj);
  glUniform1i(texSampler_, 0);
}

void UIRenderer::DrawList(const ImDrawData& data, const ImDrawList& list, int fbH,
                          unsigned& current) {
  // Fills whatever buffers Render has bound. Each list gets fresh storage, so lists may differ in
  // size and earlier draws keep their data.
  glBufferData(
      GL_ARRAY_BUFFER,
      static_cast<GLsizeiptr>(list.VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
      list.VtxBuffer.Data, GL_STREAM_DRAW);
  glBufferData(
      GL_ELEMENT_ARRAY_BUFFER,
      static_cast<GLsizeiptr>(list.IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
      list.IdxBuffer.Data, GL_STREAM_DRAW);
  const ImVec2 off = data.DisplayPos, sc = data.FramebufferScale;
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    if (cmd.UserCallback) {
      // The reset request is a marker value and not a callable function, so it must be filtered
      // out before the call.
      if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(&list, &cmd);
      continue;
    }
    float x0 = (cmd.ClipRect.x - off.x) * sc.x, y0 = (cmd.ClipRect.y - off.y) * sc.y;
    float x1 = (cmd.ClipRect.z - off.x) * sc.x, y1 = (cmd.ClipRect.w - off.y) * sc.y;
    // Skips empty clips; a negative width or height would be a GL error in glScissor.
    if (x1 <= x0 || y1 <= y0 || cmd.ElemCount == 0) continue;
    // GL measures the scissor box from the bottom: with fbH = 600, a clip from y 100 to 150 starts
    // at 450 and is 50 high.
    glScissor(static_cast<int>(x0), static_cast<int>(fbH - y1), static_cast<int>(x1 - x0),
              static_cast<int>(y1 - y0));
    bool flat = cmd.GetTexID() == kSolidTexture;
    GLuint want = flat ? solid_ : textured_;
    if (want != current) {
      glUseProgram(want);
      current = want;
    }
    if (!flat)
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID())));
    // Offsets are counted in indices, hence the product to get bytes. The base vertex is added to
    // each index, which lets 16-bit indices reach vertices beyond 65535 in a large list.
    glDrawElementsBaseVertex(
        GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
        sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
        reinterpret_cast<void*>(static_cast<intptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))),
        static_cast<GLint>(cmd.VtxOffset));
    ++drawCalls_;
  }
}

}  // namespace engine::ui
