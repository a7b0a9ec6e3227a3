#pragma once
// The renderer's own state and passes, shared by its source files (not for use outside
// engine/render). A frame is drawn in named passes, in this order:
//   textures     cameras with a target texture, each into its texture (TexturePass.cpp);
//   shadow       the sun's depth map, kept while no caster and the light move (ShadowPass.cpp);
//   opaque       per camera, opaque objects front to back, then the background where nothing
//                covers it (ScenePass.cpp);
//   transparent  per camera, blended objects back to front (ScenePass.cpp);
//   upscale      the scene buffer scaled to the window (UpscalePass.cpp);
//   interface    the widgets drawn over it by the interface system (engine/ui), after Render().
// When nothing changed the shadow and scene passes are skipped; when only some objects changed,
// they run only inside the rectangles those objects and their shadows touch (PartialPass.cpp).
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/FrameChange.h"
#include "engine/render/MotionScale.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SceneDamage.h"

namespace engine::render {

// The next mipmap level of an RGBA8 image: each texel the mean of the 2×2 block it covers (a side
// of one texel stays one; an odd side drops its last row or column, as GL sizes levels).
std::vector<uint8_t> HalfSizeRgba(const uint8_t* rgba, int width, int height, int& outWidth,
                                  int& outHeight);

// Feature bits of a scene shader variant: each material draws with a program compiled for just
// the features it uses. Software renderers run both sides of every branch, so a feature switched
// off by a uniform would still be paid for on every pixel.
enum Feature : uint32_t {
  kLit = 1u << 0,
  kGradient = 1u << 1,
  kMainTex = 1u << 2,
  kMainDecode = 1u << 3,  // the main texture holds sRGB bytes sampled as plain ones
  kBump = 1u << 4,
  kMetalTex = 1u << 5,
  kMetalDecode = 1u << 6,
  kShadow = 1u << 7,
  kDoubleSided = 1u << 8,
  kFog = 1u << 9,
  kShiny = 1u << 10,        // the low tier's studio highlight
  kVertexLight = 1u << 11,  // lit per vertex (matte surfaces on the low tier), instead of kLit
};

struct GpuMesh {
  uint64_t version = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  GLenum mode = GL_TRIANGLES;
};
struct GpuTexture {
  uint64_t version = 0;
  GLuint id = 0;
};
// A buffer the window's scene is drawn into (multisampled on the high tier), kept between frames.
struct SceneBuffer {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
};
// The frame buffer a camera draws its texture through.
struct TextureTarget {
  GLuint fbo = 0, depth = 0, color = 0;
  int width = 0, height = 0;
};

// A linked variant of the scene shader, with its uniform locations looked up once.
struct Program {
  GLuint id = 0;
  std::unordered_map<std::string, GLint> loc;
  uint64_t pass = 0;  // the camera pass whose shared uniforms it holds
  GLint L(const char* name);
};

// Links a program from sources (a "#version" line is put in front); throws on failure.
GLuint Link(const std::string& vertex, const std::string& fragment);
// Linear colour from an sRGB one.
Vector3 Lin(Color c);
// Tells the renderer about destroyed meshes and textures (any thread); freed on the main loop.
void MeshDied(const Mesh* m);
void TextureDied(const Texture* t);
void ForgetDead();

// What a frame draws: the objects, the sun, the cameras in depth order, the sizes.
struct FrameInputs {
  std::vector<MeshRenderer*> renderers;
  Light* sun = nullptr;
  std::vector<Camera*> cameras;
  int width = 1, height = 1;        // the scene buffer
  int winWidth = 1, winHeight = 1;  // the window
};

// The light as the scene passes use it.
struct ShadowSetup {
  bool on = false;
  Matrix4 lightVP{1};
  Vector3 lightDir{0, -1, 0};
};

// How changed frames are drawn: partial redraws on (the default), off, or checked.
enum class SceneReuse { Partial, Full, Verify };
SceneReuse SceneReuseFromEnvironment();

// A camera's view as a pass draws it: its own now, or the one the scene buffer was drawn with
// (a partial redraw).
using CameraView = FrameChangeTracker::View;
CameraView ViewOf(const Camera& cam);

// One object to draw for a camera.
struct DrawItem {
  MeshRenderer* r;
  float dist;
  int queue;
  bool transparent;
};

}  // namespace engine::render

namespace engine {

struct RenderSystem::Impl {
  using Program = render::Program;
  GLuint shadowProgram = 0, skyProgram = 0, emptyVao = 0;
  std::unordered_map<uint32_t, Program> programs;  // scene variants by feature bits
  Program* program = nullptr;                      // the variant in use
  uint64_t passCounter = 0;
  uint64_t textureChanges = 0;  // RenderSystem::textureChanges
  GLint shadowMvp = -1, skyTop = -1, skyBottom = -1;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 2048;
  // The scene buffers: [0] at the normal scale, [1] at the smaller one of moving views (made when
  // first needed). `msFbo` is the one this frame draws or shows, `shown` the one last drawn.
  render::SceneBuffer buffers[2];
  GLuint msFbo = 0;
  int shown = 0, samples = 0;
  // Showing the frame (RenderSystem::ShowScene): who shows it, whether this frame's scene is in
  // the window already, whether the window holds the last presented picture, whether this frame
  // is presented.
  bool showLater = false, sceneShown = true, windowKept = false, presented = true;
  render::FrameInputs shownSizes;  // the sizes of this frame's scene and window
  GLuint white = 0, flatNormal = 0;
  bool low = false;
  float scale = 1;  // of the buffer drawn now (1 while a camera draws into a texture)
  MotionScale motion{1, 1};
  float anisotropy = 1;
  // What the shadow map was last drawn from: the light's matrix, then each caster's matrix and
  // mesh.
  std::vector<float> shadowKey, shadowKeyNext;
  // Each caster's footprint in the map (texels: x0, y0, x1, y1), in the order of the key.
  std::vector<glm::ivec4> shadowRects, shadowRectsNext;
  bool shadowValid = false;
  FrameChangeTracker frameChange;  // what the scene buffer was drawn from
  // Partial redraws (PartialPass.cpp): off with NAME_SCENE_REUSE=0; with "verify" every partial
  // redraw is checked against a full one.
  render::SceneReuse reuseMode = render::SceneReuseFromEnvironment();
  int partialChecked = 0, partialFaults = 0;
  GLuint verifyFbo = 0, verifyColor = 0;
  int verifyWidth = 0, verifyHeight = 0;
  std::unordered_map<const Mesh*, render::GpuMesh> meshes;
  std::unordered_map<const Texture*, render::GpuTexture> textures;
  std::unordered_map<const Texture*, render::TextureTarget> targets;

  // ---- resources (RenderResources.cpp) ----
  void CreateFixed(int shadowMapSize);
  void DestroyAll();
  void FreeDead();
  GLint L(const char* name) { return program->L(name); }
  Program& ProgramFor(uint32_t features);
  render::GpuMesh& MeshFor(const Mesh& m);
  GLuint TextureFor(const Texture& t);
  void EnsureFramebuffer(render::SceneBuffer& b, int w, int h, int wantSamples);
  // The buffer this frame's scene goes into, by how far the views moved since the last drawn
  // frame (see MotionScale); sets the frame's scene size, `scale` and `msFbo` to it.
  int PickBuffer(render::FrameInputs& in, float movement, int wantSamples);

  // ---- passes ----
  render::ShadowSetup ShadowPass(const render::FrameInputs& in, RenderStats& stats);
  // `clip`: draw only inside this rectangle of the buffer (what touches it), else everything.
  void CameraPass(Camera& cam, const render::FrameInputs& in, const render::ShadowSetup& light,
                  RenderStats& stats, const render::CameraView& view,
                  const PixelRect* clip = nullptr);
  // Clears the scene buffer and draws every camera's view of it.
  void ScenePasses(const render::FrameInputs& in, const render::ShadowSetup& light,
                   const std::vector<render::CameraView>& views, RenderStats& stats);
  // The light's direction and matrix for this frame, without drawing the map.
  render::ShadowSetup LightOf(const render::FrameInputs& in) const;
  // Draws again only what the changed objects touch (FrameChangeTracker answered Objects);
  // false when that is too much or cannot be bounded (draw everything then).
  bool PartialRedraw(const render::FrameInputs& in, RenderStats& stats);
  void ReportPartialChecks();
  void FreePartial();
  void UpscalePass(const render::FrameInputs& in);
  // A camera with a target texture, drawn into it (TexturePass.cpp).
  void TexturePass(Camera& cam, const render::FrameInputs& in, RenderStats& stats);
  void FreeTarget(render::TextureTarget& target);

 private:
  std::vector<render::DrawItem> SortedItems(const Camera& cam, const Vector3& camPos,
                                            const render::FrameInputs& in);
  void ClearCamera(const Camera& cam, const glm::ivec4& scissor);
  void UseProgram(uint32_t features, const render::CameraView& view, const render::FrameInputs& in,
                  const render::ShadowSetup& light);
  void VerifyPartial(const render::FrameInputs& in, const render::ShadowSetup& light,
                     const std::vector<render::CameraView>& views);
  std::vector<uint8_t> ReadScene(const render::FrameInputs& in);
  uint32_t FeaturesOf(const MeshRenderer& r, const render::ShadowSetup& light) const;
  void SetMaterial(const Material& m, uint32_t features);
  void DrawObject(const render::DrawItem& it, const render::CameraView& view,
                  const render::FrameInputs& in, const render::ShadowSetup& light,
                  RenderStats& stats);
  void DrawSky(const Camera& cam);
  Matrix4 ShadowMatrix(const render::FrameInputs& in, const Vector3& lightDir) const;
  glm::ivec4 Footprint(const MeshRenderer& r, const Matrix4& lightVP) const;
  void DrawShadowMap(const std::vector<MeshRenderer*>& casters, const Matrix4& lightVP,
                     const glm::ivec4& dirty);
};

}  // namespace engine
