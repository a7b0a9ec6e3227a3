// The renderer's GPU resources: shader variants, mesh and texture copies, frame buffers.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/render/GlProgram.h"
#include "engine/render/RenderInternal.h"
#include "engine/render/ShaderSources.h"

namespace engine::render {
namespace {
// Meshes and textures destroyed since the last frame; their GPU copies are freed on the main loop.
struct Graveyard {
  // Guards both lists, since meshes and textures may die on any thread while the main loop empties
  // them.
  std::mutex mutex;
  std::vector<const Mesh*> meshes;
  std::vector<const Texture*> textures;
};
// A function-local static is built on first use, and that construction is thread-safe, so the
// first call may come from any thread.
Graveyard& Dead() {
  static Graveyard g;
  return g;
}
constexpr const char* kVersion = "#version 330 core\n";
}  // namespace

// The pointer is kept only as a key: the mesh is going away, so FreeDead looks the address up but
// does not read through it.
void MeshDied(const Mesh* m) {
  std::lock_guard lock(Dead().mutex);
  Dead().meshes.push_back(m);
}
void TextureDied(const Texture* t) {
  std::lock_guard lock(Dead().mutex);
  Dead().textures.push_back(t);
}
// Drops the pending addresses without deleting any GL object; FreeDead is the one that frees the
// copies.
void ForgetDead() {
  std::lock_guard lock(Dead().mutex);
  Dead().meshes.clear();
  Dead().textures.clear();
}

// A name the program lacks is cached too, as -1, so GL is asked for it once; setting a uniform at
// -1 is ignored.
GLint Program::L(const char* name) {
  auto it = loc.find(name);
  if (it != loc.end()) return it->second;
  GLint l = glGetUniformLocation(id, name);
  loc.emplace(name, l);
  return l;
}

GLuint Link(const std::string& vertex, const std::string& fragment) {
  std::string error;
  GLuint p = gl::LinkProgram(vertex.c_str(), fragment.c_str(), error);
  if (!p) throw std::runtime_error("Shader " + error);
  return p;
}

// Each channel's mean is rounded to nearest: bytes 1, 1, 0, 0 sum to 2, and (2 + 2) / 4 gives 1. A
// width of 5 gives 2 texels, read from columns 0-1 and 2-3, so column 4 is unused.
std::vector<uint8_t> HalfSizeRgba(const uint8_t* rgba, int width, int height, int& outWidth,
                                  int& outHeight) {
  outWidth = std::max(1, width / 2);
  outHeight = std::max(1, height / 2);
  // On a side of one texel the step is 0, so the same texel is read twice instead of one past the
  // end.
  const int dx = width > 1 ? 1 : 0, dy = height > 1 ? 1 : 0;
  std::vector<uint8_t> out(static_cast<size_t>(outWidth) * outHeight * 4);
  for (int y = 0; y < outHeight; ++y) {
    const uint8_t* r0 = rgba + static_cast<size_t>(2 * y) * width * 4;
    const uint8_t* r1 = rgba + static_cast<size_t>(2 * y + dy) * width * 4;
    uint8_t* o = out.data() + static_cast<size_t>(y) * outWidth * 4;
    for (int x = 0; x < outWidth; ++x)
      for (int c = 0; c < 4; ++c) {
        const size_t a = static_cast<size_t>(2 * x) * 4 + c, b = a + dx * 4;
        o[x * 4 + c] = static_cast<uint8_t>((r0[a] + r0[b] + r1[a] + r1[b] + 2) / 4);
      }
  }
  return out;
}

namespace {
// Every level below the first, made on the CPU: a software renderer's own mipmap generation draws
// each level through its blitter, whose shaders it compiles on first use (more than 100 ms of the
// first game frame for two kinds of texture), where the box filter takes a few milliseconds.
void UploadMipmaps(const Texture& t) {
  int w = t.width(), h = t.height();
  std::vector<uint8_t> level;
  const uint8_t* src = t.pixels().data();
  // Runs down to 1×1, because a mipmapped texture with a level missing is incomplete: 8×2 gives
  // 4×1, 2×1 and 1×1.
  for (int i = 1; w > 1 || h > 1; ++i) {
    int nw = 0, nh = 0;
    std::vector<uint8_t> next = HalfSizeRgba(src, w, h, nw, nh);
    glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
    // From the second round on `src` points into `level`, so the swap has to wait until the next
    // level has been made from it.
    level.swap(next);
    src = level.data();
    w = nw;
    h = nh;
  }
}
}  // namespace

// A plain power of 2.2 approximates the sRGB curve, so 0.5 becomes about 0.22; alpha is dropped.
Vector3 Lin(Color c) { return {std::pow(c.r, 2.2f), std::pow(c.g, 2.2f), std::pow(c.b, 2.2f)}; }

}  // namespace engine::render

namespace engine {
using namespace render;

// Needs a current GL context and `low` already set, since the depth format here and the uploads in
// TextureFor depend on it. A shader that fails to link throws out of here.
void RenderSystem::Impl::CreateFixed(int shadowMapSize) {
  shadowProgram = Link(std::string(kVersion) + shaders::kShadowVert,
                       std::string(kVersion) + shaders::kShadowFrag);
  skyProgram =
      Link(std::string(kVersion) + shaders::kSkyVert, std::string(kVersion) + shaders::kSkyFrag);
  shadowMvp = glGetUniformLocation(shadowProgram, "uMVP");
  skyTop = glGetUniformLocation(skyProgram, "uTop");
  skyBottom = glGetUniformLocation(skyProgram, "uBottom");
  // The core profile refuses to draw with no vertex array bound, even when the shader reads no
  // attributes.
  glGenVertexArrays(1, &emptyVao);

  shadowSize = shadowMapSize;
  glGenTextures(1, &shadowTex);
  glBindTexture(GL_TEXTURE_2D, shadowTex);
  // 16 bits of depth on the low tier (half the memory of 24): over the light's box (four times
  // its radius deep) a step is about a hundredth of the depth bias.
  glTexImage2D(GL_TEXTURE_2D, 0, low ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, shadowSize,
               shadowSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  // The border depth is 1, the farthest, and LEQUAL passes against it, so lookups beyond the map's
  // edge come back unshadowed.
  float border[] = {1, 1, 1, 1};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
  // This frame buffer has depth and no colour; without these two calls it would name a colour
  // attachment that does not exist.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  auto solidWhite = Texture::Solid(Color(1, 1, 1, 1));
  auto flat = Texture::Solid(Color(0.5f, 0.5f, 1, 1));
  // Set before the upload: these bytes are a direction, and sRGB decoding would turn 0.5 into
  // about 0.21 and tilt the flat normal.
  flat->srgb = false;
  white = TextureFor(*solidWhite);
  flatNormal = TextureFor(*flat);
  textures.clear();  // the solids are kept by id only
}

// Needs the GL context current. The maps keep their old ids, so nothing may be drawn through this
// object afterwards.
void RenderSystem::Impl::DestroyAll() {
  for (auto& [m, g] : meshes) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  }
  for (auto& [t, g] : textures) glDeleteTextures(1, &g.id);
  for (auto& [t, target] : targets) FreeTarget(target);
  glDeleteTextures(1, &white);
  glDeleteTextures(1, &flatNormal);
  glDeleteTextures(1, &shadowTex);
  glDeleteFramebuffers(1, &shadowFbo);
  // The second buffer exists only once PickBuffer has chosen the moving scale, hence the test.
  for (SceneBuffer& b : buffers)
    if (b.fbo) {
      glDeleteFramebuffers(1, &b.fbo);
      glDeleteRenderbuffers(1, &b.color);
      glDeleteRenderbuffers(1, &b.depth);
    }
  FreePartial();
  glDeleteVertexArrays(1, &emptyVao);
  for (auto& [f, prog] : programs) glDeleteProgram(prog.id);
  glDeleteProgram(shadowProgram);
  glDeleteProgram(skyProgram);
}

// Run it on the thread that owns the GL context. The lists are swapped out under the lock and
// worked through after it, so a thread destroying a mesh does not wait for GL calls.
void RenderSystem::Impl::FreeDead() {
  std::vector<const Mesh*> ms;
  std::vector<const Texture*> ts;
  {
    std::lock_guard lock(Dead().mutex);
    ms.swap(Dead().meshes);
    ts.swap(Dead().textures);
  }
  for (auto* m : ms) {
    auto it = meshes.find(m);
    // No entry means there is no GPU copy to free, as for a mesh that was not drawn.
    if (it == meshes.end()) continue;
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    meshes.erase(it);
  }
  for (auto* t : ts) {
    // Comes before the lookup in `textures`, which skips to the next texture when it finds nothing
    // and would leave the target behind.
    if (auto target = targets.find(t); target != targets.end()) {
      FreeTarget(target->second);
      targets.erase(target);
    }
    auto it = textures.find(t);
    if (it == textures.end()) continue;
    glDeleteTextures(1, &it->second.id);
    textures.erase(it);
  }
}

// Compiles a variant the first time its feature bits are asked for. The returned reference stays
// valid as more are added, because unordered_map does not move its elements.
RenderSystem::Impl::Program& RenderSystem::Impl::ProgramFor(uint32_t features) {
  auto [it, added] = programs.try_emplace(features);
  if (!added) return it->second;
  // GLSL wants the version line ahead of the defines. `low` is not part of the map's key, so it
  // must not change once variants exist.
  std::string defs = kVersion;
  if (low) defs += "#define LOW_TIER 1\n";
  static const std::pair<uint32_t, const char*> names[] = {{kLit, "LIT"},
                                                           {kGradient, "GRADIENT"},
                                                           {kMainTex, "MAIN_TEX"},
                                                           {kMainDecode, "MAIN_DECODE"},
                                                           {kBump, "BUMP"},
                                                           {kMetalTex, "METAL_TEX"},
                                                           {kMetalDecode, "METAL_DECODE"},
                                                           {kShadow, "SHADOW"},
                                                           {kDoubleSided, "DOUBLE_SIDED"},
                                                           {kFog, "FOG"},
                                                           {kShiny, "SHINY"},
                                                           {kVertexLight, "VERTEX_LIGHT"}};
  // Features 5 (kLit | kMainTex) define LIT and MAIN_TEX, and then USES_UV because a texture is
  // sampled.
  for (auto [bit, name] : names)
    if (features & bit) defs += std::string("#define ") + name + " 1\n";
  if (features & (kMainTex | kBump | kMetalTex | kGradient)) defs += "#define USES_UV 1\n";
  defs += shaders::kLighting;
  it->second.id = Link(defs + shaders::kSceneVert, defs + shaders::kSceneFrag);
  // glUniform1i writes to the program in use, so it is made current first. The texture units stay
  // with the program and need setting only once; samplers the variant lacks have location -1 and
  // are skipped.
  glUseProgram(it->second.id);
  glUniform1i(glGetUniformLocation(it->second.id, "uMainTex"), 0);
  glUniform1i(glGetUniformLocation(it->second.id, "uBump"), 1);
  glUniform1i(glGetUniformLocation(it->second.id, "uMetalTex"), 2);
  glUniform1i(glGetUniformLocation(it->second.id, "uShadow"), 3);
  return it->second;
}

GpuMesh& RenderSystem::Impl::MeshFor(const Mesh& m) {
  auto& g = meshes[&m];
  // A mesh with version 0 matches a fresh entry's version, so the `vao` test is what forces its
  // first upload.
  if (g.version == m.version() && g.vao) return g;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  std::vector<float> data;
  data.reserve(m.vertices.size() * 8);
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    const Vector3& p = m.vertices[i];
    // Missing normals and texture coordinates get defaults, so each vertex still fills its eight
    // floats and the layout below holds.
    Vector3 n = i < m.normals.size() ? m.normals[i] : Vector3(0, 1, 0);
    Vector2 t = i < m.uv.size() ? m.uv[i] : Vector2(0);
    data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
  }
  // Bound first, because the vertex array records the index buffer and the attribute layout set
  // below. Eight floats make a 32-byte stride, with the normal at 3 × 4 = 12 and the texture
  // coordinate at 6 × 4 = 24.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
  // Unbound so that a later index buffer binding does not replace the one recorded in this mesh.
  glBindVertexArray(0);
  g.count = static_cast<GLsizei>(m.indices.size());
  g.mode = m.topology == MeshTopology::Lines ? GL_LINES : GL_TRIANGLES;
  g.version = m.version();
  return g;
}

// An upload leaves the texture bound to whichever unit is active, while a cache hit binds nothing,
// so a caller cannot rely on the binding.
GLuint RenderSystem::Impl::TextureFor(const Texture& t) {
  auto& g = textures[&t];
  if (g.version == t.version() && g.id) return g.id;
  if (!g.id) glGenTextures(1, &g.id);
  ++textureChanges;
  glBindTexture(GL_TEXTURE_2D, g.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The low tier samples colour textures as plain bytes and converts them in the shader, after
  // filtering: a software renderer would convert each of the four texels of every lookup.
  const bool released = t.pixels().empty();  // let go for another renderer: a grey stand-in
  const uint8_t grey[4] = {128, 128, 128, 255};
  // With the sRGB format GL decodes on sampling; data such as normal maps, with `srgb` off, stays
  // plain on both tiers.
  glTexImage2D(GL_TEXTURE_2D, 0, t.srgb && !low ? GL_SRGB8_ALPHA8 : GL_RGBA8,
               released ? 1 : t.width(), released ? 1 : t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               released ? grey : t.pixels().data());
  GLint wrap = t.wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  if (t.filter == TextureFilter::Point) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  } else if (t.filter == TextureFilter::Bilinear) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  } else {
    if (low && !released)
      UploadMipmaps(t);  // the low tier's colour textures are plain bytes: a mean of bytes is right
    else
      glGenerateMipmap(GL_TEXTURE_2D);
    // The low tier reads one mipmap level, four texels a lookup, where the other blends two levels
    // and reads eight.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    low ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Where neither the extension nor GL 4.6 is there, the parameter is unknown and setting it
    // would be a GL error.
    if (anisotropy > 1 &&
        (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") || epoxy_gl_version() >= 46))
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
  }
  g.version = t.version();
  // Kept to the end because both the upload and UploadMipmaps read the pixels. This renderer goes
  // on using its GPU copy as long as the version matches.
  if (t.releaseAfterUpload) const_cast<Texture&>(t).ReleasePixels();
  return g.id;
}

// Does nothing while the size stays the same. A rebuild loses the old picture and gives the buffer
// a new id, so ids copied earlier go stale.
void RenderSystem::Impl::EnsureFramebuffer(SceneBuffer& b, int w, int h, int wantSamples) {
  if (w == b.width && h == b.height && b.fbo) return;
  if (b.fbo) {
    glDeleteFramebuffers(1, &b.fbo);
    glDeleteRenderbuffers(1, &b.color);
    glDeleteRenderbuffers(1, &b.depth);
  }
  b.width = w;
  b.height = h;
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Asking for more samples than the driver allows is a GL error, so 8 wanted with a limit of 4
  // gives 4. Colour and depth below must use the same count or the frame buffer is incomplete.
  samples = std::min(wantSamples, static_cast<int>(maxSamples));
  glGenFramebuffers(1, &b.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, b.fbo);
  glGenRenderbuffers(1, &b.color);
  glBindRenderbuffer(GL_RENDERBUFFER, b.color);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, b.color);
  glGenRenderbuffers(1, &b.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, b.depth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, b.depth);
  // An incomplete buffer is logged and kept; the caller is not told.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("Multisampled frame buffer is incomplete");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// With a 1280×720 window and scales 0.75 and 0.5, a movement of 4 pixels picks 640×360 in buffer
// 1, a following 2 stays there, and 1 returns to 960×540 in buffer 0. Separate buffers spare a
// reallocation at each switch.
int RenderSystem::Impl::PickBuffer(FrameInputs& in, float movement, int wantSamples) {
  scale = motion.Pick(movement);
  // Read after Pick, which updates moving().
  const int index = motion.moving() ? 1 : 0;
  // At least one pixel a side, so a window of size 0 still gets a valid buffer.
  in.width = std::max(1, static_cast<int>(std::lround(in.winWidth * scale)));
  in.height = std::max(1, static_cast<int>(std::lround(in.winHeight * scale)));
  EnsureFramebuffer(buffers[index], in.width, in.height, wantSamples);
  // Taken after EnsureFramebuffer, which may have replaced the id.
  msFbo = buffers[index].fbo;
  return index;
}

}  // namespace engine
