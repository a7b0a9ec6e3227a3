/*
 * Draws the interface either straight to the window or through a window-sized texture refreshed
 * box by box. Render decides each frame: Ensure prepares the GL objects, InterfaceTiles signs the
 * draw lists, Redraw updates the stale boxes of the texture and Composite blends it over the bound
 * frame buffer. One flag tracks the texture's contents and another the cover quads; a frame drawn
 * directly after signing clears both, so the next cached one starts over. The GL work needs a
 * current context, and boxes count from the top left while GL counts from the bottom left, hence
 * the flips by the height.
 */
#include "engine/ui/InterfaceCache.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/FrameProfile.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/GlProgram.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UIRenderer.h"

namespace engine::ui {
namespace {

// Maps pixels with the origin at the bottom left to clip space: with uSize 800x600, (400, 300)
// lands on (0, 0) and (800, 600) on (1, 1).
const char* kVertex = R"(#version 330 core
uniform vec2 uSize;
layout(location = 0) in vec2 aPos;
void main() { gl_Position = vec4(aPos / uSize * 2.0 - 1.0, 0.0, 1.0); }
)";
// Reads the texel with the same coordinates as the window pixel, without filtering. This holds
// only while the texture has the window's size and the viewport starts at (0, 0).
const char* kFragment = R"(#version 330 core
uniform sampler2D uTex;
layout(location = 0) out vec4 oColor;
void main() { oColor = texelFetch(uTex, ivec2(gl_FragCoord.xy), 0); }
)";

// Copies of `list` holding only the triangles that reach into `box`, clipped to it.
bool ClipList(const ImDrawList& list, const PixelBox& box, ImDrawList& out) {
  // Resizing an ImVector to zero keeps its memory, so the scratch lists are refilled for box after
  // box without allocating each time.
  out.IdxBuffer.resize(0);
  out.CmdBuffer.resize(0);
  const float bx0 = static_cast<float>(box.x), by0 = static_cast<float>(box.y);
  const float bx1 = static_cast<float>(box.x + box.w), by1 = static_cast<float>(box.y + box.h);
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    ImDrawCmd c = cmd;
    // Triangles are kept or dropped whole; it is this narrowed rectangle that cuts the kept ones
    // at the box's edge.
    c.ClipRect = ImVec4(std::max(bx0, cmd.ClipRect.x), std::max(by0, cmd.ClipRect.y),
                        std::min(bx1, cmd.ClipRect.z), std::min(by1, cmd.ClipRect.w));
    if (c.ClipRect.z <= c.ClipRect.x || c.ClipRect.w <= c.ClipRect.y) continue;
    // Offsets count in the filtered buffer: if the first command kept 6 indices, the second starts
    // at 6.
    c.IdxOffset = static_cast<unsigned>(out.IdxBuffer.Size);
    for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
      const ImDrawIdx* idx = &list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i)];
      float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
      for (int k = 0; k < 3; ++k) {
        const ImVec2 p = list.VtxBuffer[static_cast<int>(idx[k] + cmd.VtxOffset)].pos;
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y),
        y1 = std::max(y1, p.y);
      }
      // Bounds that only touch the edge cover no pixel inside, so they count as outside. The test
      // uses the bounding box, so a slanted triangle that misses the area may still be kept, which
      // costs time but changes no pixel.
      if (x1 <= c.ClipRect.x || x0 >= c.ClipRect.z || y1 <= c.ClipRect.y || y0 >= c.ClipRect.w)
        continue;
      // The index values stay as they were, because the copied command keeps its VtxOffset and
      // Redraw gives the output list the full vertex buffer.
      for (int k = 0; k < 3; ++k) out.IdxBuffer.push_back(idx[k]);
    }
    c.ElemCount = static_cast<unsigned>(out.IdxBuffer.Size) - c.IdxOffset;
    if (c.ElemCount) out.CmdBuffer.push_back(c);
  }
  return !out.CmdBuffer.empty();
}

}  // namespace

InterfaceCache::InterfaceCache() {
  // Unset leaves the cache on without the check, and so does a value other than the two tested
  // here. The null test must come before the string is built.
  const char* env = Platform::Environment("UI_CACHE");
  enabled_ = !(env && std::string(env) == "0");
  verify_ = env && std::string(env) == "verify";
}

InterfaceCache::~InterfaceCache() {
  // The tally of the check goes to the console whatever the log's verbosity (the window tests
  // read it).
  if (verify_)
    std::fprintf(stderr,
                 "Interface cache: %d frames checked against the interface drawn directly\n",
                 verified_);
  Release();
  // The program and the quad buffers do not depend on the window's size, so Release leaves them
  // alone and they go only here.
  if (program_) glDeleteProgram(program_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
}

// Drops everything tied to the window's size. Zeroing the names lets it run twice without harm and
// makes Ensure and Verify create their targets anew; the quads go stale too, since their vertices
// were flipped by the old height.
void InterfaceCache::Release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (texture_) glDeleteTextures(1, &texture_);
  if (verifyFbo_) glDeleteFramebuffers(1, &verifyFbo_);
  if (verifyTexture_) glDeleteTextures(1, &verifyTexture_);
  fbo_ = texture_ = verifyFbo_ = verifyTexture_ = 0;
  width_ = height_ = 0;
  textureValid_ = quadsValid_ = false;
}

// Returns true when the program and a texture of this size are ready. A failure turns the cache
// off for good, so later frames take the direct path in Render instead of retrying.
bool InterfaceCache::Ensure(int width, int height) {
  if (!program_) {
    std::string error;
    program_ = gl::LinkProgram(kVertex, kFragment, error);
    if (!program_) {
      Log::Warning("Interface cache off: " + error);
      enabled_ = false;
      return false;
    }
    sizeLocation_ = glGetUniformLocation(program_, "uSize");
    // The array buffer binding is not part of the vertex array's state, so both are saved and put
    // back.
    GLint oldVao = 0, oldBuf = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &oldVao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &oldBuf);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    // This ties the vertex array to vbo_, so Composite needs to bind only the vertex array, even
    // after the buffer's data is replaced.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(static_cast<GLuint>(oldVao));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(oldBuf));
  }
  if (fbo_ && width == width_ && height == height_) return true;
  Release();
  GLint oldTexture = 0, oldFbo = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFbo);
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The texture has a single level; GL's default minifying filter expects mipmaps and would leave
  // it incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // The old bindings return before the result is examined, so the failing way out leaves them
  // restored as well.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFbo));
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(oldTexture));
  if (!ok) {
    Log::Warning("Interface cache off: its frame buffer is incomplete");
    Release();
    enabled_ = false;
    return false;
  }
  width_ = width, height_ = height;
  return true;
}

void InterfaceCache::Render(const ImDrawData& data, UIRenderer& renderer, uint64_t texturesStamp) {
  const int W = static_cast<int>(data.DisplaySize.x), H = static_cast<int>(data.DisplaySize.y);
  // Tile boxes, scissor and cover quads take draw coordinates as window pixels, which is true only
  // without an offset or a scale.
  const bool plain = data.DisplayPos.x == 0 && data.DisplayPos.y == 0 &&
                     data.FramebufferScale.x == 1 && data.FramebufferScale.y == 1;
  RenderSystem* scene = RenderSystem::Current();
  auto showScene = [scene] {
    if (scene) scene->ShowScene();
  };
  if (!enabled_ || !plain || W <= 0 || H <= 0 || !Ensure(W, H)) {
    showScene();
    renderer.Render(&data);
    return;
  }
  const bool texturesChanged = texturesStamp != stamp_;
  // Taken over before the paths below part, so one change of the stamp costs one direct frame
  // rather than every later one.
  stamp_ = texturesStamp;
  // Signing replaces last frame's signatures, so it must run exactly once for a frame, including
  // those that end up drawn directly.
  tiles_.Sign(data, W, H);
  const int covered = tiles_.coveredTiles();
  // Most of the interface changing (a screen fading in or sliding), or a texture it may show
  // (a live picture drawn by a camera each frame): straight to the window.
  if (texturesChanged || tiles_.hasCallbacks() || tiles_.changedTiles() * 3 > covered * 2) {
    textureValid_ = quadsValid_ = false;
    showScene();
    renderer.Render(&data);
    return;
  }
  // The same interface as last frame, drawn from the cache both times (or nothing both times):
  // if the scene is the same too, the window keeps its picture.
  const bool same = !tiles_.coverageChanged() && tiles_.changedTiles() == 0 &&
                    (covered == 0 || (textureValid_ && quadsValid_)) && !verify_;
  if (same && scene && scene->KeepWindowPicture()) return;
  showScene();
  // Nothing covered implies nothing changed here, since any changed tile would have exceeded the
  // limit of zero above.
  if (covered == 0) {
    quadsValid_ = false;
    return;
  }
  // After a direct frame the texture misses that frame's changes, so the changed tiles alone would
  // not be enough and the whole window is redrawn.
  if (!textureValid_)
    Redraw(data, {PixelBox{0, 0, W, H}}, renderer);
  else if (tiles_.changedTiles() > 0)
    Redraw(data, tiles_.Changed(), renderer);
  textureValid_ = true;
  FrameProfile::Mark("interface tiles");
  // The quads were laid for the last frame shown from the cache, which may be older than the
  // last frame.
  if (tiles_.coverageChanged() || !quadsValid_) {
    std::vector<float> v;
    quads_ = tiles_.Covered();
    for (const PixelBox& b : quads_) {
      const float x0 = static_cast<float>(b.x), x1 = static_cast<float>(b.x + b.w);
      // Flipped to GL's upward rows: in a window 600 high, a box at y 16 with height 16 spans 568
      // to 584.
      const float y0 = static_cast<float>(H - b.y - b.h), y1 = static_cast<float>(H - b.y);
      v.insert(v.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
    }
    GLint oldBuf = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &oldBuf);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(oldBuf));
    // Two floats make a vertex, so each box contributes 12 floats and 6 vertices.
    quadVertices_ = static_cast<int>(v.size() / 2);
    quadsValid_ = true;
  }
  Composite();
  if (verify_) Verify(data, renderer);
}

// The interface drawn straight into a second texture, compared with the cached one wherever the
// cover quads lay it over the window; nothing may be drawn outside them.
void InterfaceCache::Verify(const ImDrawData& data, UIRenderer& renderer) {
  GLint oldFbo = 0, oldTexture = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFbo);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);
  // Made on first use and kept until Release, which drops it together with the cached texture when
  // the size changes.
  if (!verifyFbo_) {
    glGenTextures(1, &verifyTexture_);
    glBindTexture(GL_TEXTURE_2D, verifyTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glGenFramebuffers(1, &verifyFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, verifyFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, verifyTexture_, 0);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, verifyFbo_);
  GLfloat oldClear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, oldClear);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(oldClear[0], oldClear[1], oldClear[2], oldClear[3]);
  renderer.Render(&data);
  const size_t n = static_cast<size_t>(width_) * height_ * 4;
  std::vector<unsigned char> direct(n), cached(n);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, direct.data());
  // Both pictures are read back in full, which makes the processor wait for the GPU; only the
  // checking mode pays for this.
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, cached.data());
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFbo));
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(oldTexture));
  std::vector<char> shown(static_cast<size_t>(width_) * height_, 0);
  // Marks the pixels under the quads, in the bottom-up row order of glReadPixels: with a height of
  // 100, the box row y = 0 is row 99 here.
  for (const PixelBox& b : quads_)
    for (int y = b.y; y < b.y + b.h; ++y)
      std::fill_n(shown.begin() + static_cast<size_t>(height_ - 1 - y) * width_ + b.x, b.w, 1);
  ++verified_;
  int wrong = 0, firstX = -1, firstY = -1;
  for (size_t p = 0; p < shown.size(); ++p) {
    bool bad = false;
    for (int c = 0; c < 4; ++c) {
      // Outside the quads the window receives nothing from the cache, so the expected value there
      // is 0 and stray direct drawing shows up as a difference. Up to 2 steps of 255 per channel
      // are tolerated.
      int d = direct[p * 4 + c], k = shown[p] ? cached[p * 4 + c] : 0;
      bad = bad || std::abs(d - k) > 2;
    }
    if (!bad) continue;
    if (wrong++ == 0) firstX = static_cast<int>(p % width_), firstY = static_cast<int>(p / width_);
  }
  if (wrong)
    Log::Warning("Interface cache differs from the interface drawn directly: " +
                 std::to_string(wrong) + " pixels, the first at (" + std::to_string(firstX) + ", " +
                 std::to_string(height_ - 1 - firstY) + ") from the top left");
}

// Clears and redraws the given boxes of the cached texture. Boxes may overlap: each is emptied
// before its triangles are drawn again in full, so translucent pixels are not blended twice.
void InterfaceCache::Redraw(const ImDrawData& data, const std::vector<PixelBox>& boxes,
                            UIRenderer& renderer) {
  GLint oldFbo = 0;
  GLfloat oldClear[4];
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFbo);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, oldClear);
  GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glClearColor(0, 0, 0, 0);
  while (scratch_.size() < static_cast<size_t>(data.CmdListsCount))
    scratch_.push_back(std::make_unique<ImDrawList>(nullptr));
  std::vector<ImDrawList*> lists;
  // Vertices are copied once per frame and shared by all boxes; only indices and commands are
  // filtered for each box.
  for (int n = 0; n < data.CmdListsCount; ++n) scratch_[n]->VtxBuffer = data.CmdLists[n]->VtxBuffer;
  for (const PixelBox& b : boxes) {
    // Enabled again for each box, so the clear stays inside it whatever state the previous draw
    // left.
    glEnable(GL_SCISSOR_TEST);
    glScissor(b.x, height_ - b.y - b.h, b.w, b.h);
    glClear(GL_COLOR_BUFFER_BIT);
    lists.clear();
    ImDrawData clipped = data;
    clipped.TotalIdxCount = 0;
    for (int n = 0; n < data.CmdListsCount; ++n)
      if (ClipList(*data.CmdLists[n], b, *scratch_[n])) {
        lists.push_back(scratch_[n].get());
        clipped.TotalIdxCount += scratch_[n]->IdxBuffer.Size;
      }
    // The clear has already run, so a box whose widgets have disappeared ends up transparent.
    if (lists.empty()) continue;
    clipped.CmdLists = lists.data();
    clipped.CmdListsCount = static_cast<int>(lists.size());
    renderer.Render(&clipped);
  }
  scissor ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
  glClearColor(oldClear[0], oldClear[1], oldClear[2], oldClear[3]);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFbo));
}

// Lays the cover quads over the bound frame buffer, then puts back the state it read at the start,
// because other drawing shares the context.
void InterfaceCache::Composite() {
  GLint oldProgram = 0, oldVao = 0, oldActive = 0, oldTexture = 0, oldViewport[4];
  GLint srcRgb = 0, dstRgb = 0, srcA = 0, dstA = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &oldProgram);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &oldVao);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &oldActive);
  // The active unit is read first, then unit 0 is selected so that the binding saved next is the
  // one replaced below. The sampler uniform is never set and keeps its default, unit 0.
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);
  glGetIntegerv(GL_VIEWPORT, oldViewport);
  glGetIntegerv(GL_BLEND_SRC_RGB, &srcRgb);
  glGetIntegerv(GL_BLEND_DST_RGB, &dstRgb);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &srcA);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &dstA);
  GLboolean blend = glIsEnabled(GL_BLEND), depth = glIsEnabled(GL_DEPTH_TEST),
            scissor = glIsEnabled(GL_SCISSOR_TEST), cull = glIsEnabled(GL_CULL_FACE);

  glViewport(0, 0, width_, height_);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // The colours are already multiplied by alpha, so the source factor is one; multiplying again
  // would darken translucent edges.
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glUniform2f(sizeLocation_, static_cast<float>(width_), static_cast<float>(height_));
  glBindTexture(GL_TEXTURE_2D, texture_);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, quadVertices_);

  glBindVertexArray(static_cast<GLuint>(oldVao));
  glUseProgram(static_cast<GLuint>(oldProgram));
  // Must come before the active unit is restored, or the old texture would be bound to the wrong
  // unit.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(oldTexture));
  glActiveTexture(static_cast<GLenum>(oldActive));
  glBlendFuncSeparate(static_cast<GLenum>(srcRgb), static_cast<GLenum>(dstRgb),
                      static_cast<GLenum>(srcA), static_cast<GLenum>(dstA));
  auto setCap = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
  setCap(GL_BLEND, blend);
  setCap(GL_DEPTH_TEST, depth);
  setCap(GL_SCISSOR_TEST, scissor);
  setCap(GL_CULL_FACE, cull);
  glViewport(oldViewport[0], oldViewport[1], oldViewport[2], oldViewport[3]);
}

}  // namespace engine::ui
