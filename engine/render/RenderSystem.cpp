#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/FrameProfile.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderInternal.h"

namespace engine {
using namespace render;

namespace {

// The low tier's limits (see RenderQuality).
constexpr int kLowMsaa = 0;
constexpr float kLowScale = 0.5f;
constexpr float kLowMotionScale = 0.75f;  // of the normal scale, while the view moves
constexpr int kLowShadowMap = 1024;

bool IsSoftware(const char* renderer) {
  std::string r = renderer ? renderer : "";
  return r.find("llvmpipe") != std::string::npos || r.find("softpipe") != std::string::npos ||
         r.find("swrast") != std::string::npos;
}

}  // namespace

RenderSystem::RenderSystem(Engine& engine) : RenderSystem(engine, Options{}) {}

RenderSystem::RenderSystem(Engine& engine, Options options)
    : engine_(engine), options_(options), impl_(std::make_unique<Impl>()) {
  auto& I = *impl_;
  quality_ = options_.quality;
  if (quality_ == RenderQuality::Auto) {
    const char* env = Platform::Environment("QUALITY");
    RenderQuality fromEnv = RenderQuality::Auto;
    if (env && !ParseQuality(env, fromEnv))
      Log::Warning(Platform::EnvironmentName("QUALITY") + " should be low, high or auto, not " +
                   env);
    quality_ = fromEnv;
  }
  bool software = SoftwareRenderer();
  if (quality_ == RenderQuality::Auto)
    quality_ = software ? RenderQuality::Low : RenderQuality::High;
  I.low = quality_ == RenderQuality::Low;
  if (I.low) {
    options_.msaaSamples = std::min(options_.msaaSamples, kLowMsaa);
    options_.shadowMapSize = std::min(options_.shadowMapSize, kLowShadowMap);
  }
  I.scale = options_.renderScale > 0 ? std::clamp(options_.renderScale, 0.25f, 1.0f)
                                     : (I.low ? kLowScale : 1.0f);
  if (const char* env = Platform::Environment("RENDER_SCALE")) {
    float v = std::strtof(env, nullptr);
    if (v >= 0.25f && v <= 1.0f)
      I.scale = v;
    else
      Log::Warning(Platform::EnvironmentName("RENDER_SCALE") +
                   " should be between 0.25 and 1, not " + env);
  }
  // While the view moves, the low tier draws the scene smaller still (see MotionScale).
  float motion = options_.motionScale > 0 ? std::clamp(options_.motionScale, 0.25f, 1.0f)
                                          : (I.low ? kLowMotionScale : 1.0f);
  if (const char* env = Platform::Environment("MOTION_SCALE")) {
    float v = std::strtof(env, nullptr);
    if (v >= 0.25f && v <= 1.0f)
      motion = v;
    else
      Log::Warning(Platform::EnvironmentName("MOTION_SCALE") +
                   " should be between 0.25 and 1, not " + env);
  }
  Log::Info(std::string("Render quality ") + (I.low ? "low" : "high") +
            (software ? " (software renderer)" : ""));
  // On a GPU the common variants are compiled now, so the first frames do not stall on them. A
  // software renderer compiles each when it is first drawn: its materials mostly take the low
  // tier's own variants (lit per vertex, the studio highlight), and every variant compiled
  // costs start-up time and about a megabyte that stays.
  if (!I.low) {
    I.ProgramFor(kLit | kShadow);
    I.ProgramFor(kLit | kMainTex | kShadow);
    I.ProgramFor(kMainTex);
  }

  I.anisotropy = options_.anisotropy;
  if (I.anisotropy <= 0) I.anisotropy = software || I.low ? 1.0f : 8.0f;
  I.CreateFixed(options_.shadowMapSize);

  // A multisampled buffer resolves only at its own size.
  if (options_.msaaSamples > 1) I.scale = motion = 1;
  I.motion = MotionScale(I.scale, I.scale * motion);
  I.EnsureFramebuffer(
      I.buffers[0], std::max(1, static_cast<int>(std::lround(Platform::ScreenWidth() * I.scale))),
      std::max(1, static_cast<int>(std::lround(Platform::ScreenHeight() * I.scale))),
      options_.msaaSamples);
  I.msFbo = I.buffers[0].fbo;
  samples_ = I.samples;
  Mesh::SetDestroyedHook(&MeshDied);
  Texture::SetDestroyedHook(&TextureDied);
  current_ = this;
  if (FrameProfile::Enabled()) FrameProfile::SetSync([] { glFinish(); });
  engine_.AddSubsystem(this);
}

bool RenderSystem::SoftwareRenderer() {
  return IsSoftware(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

bool RenderSystem::ParseQuality(const std::string& text, RenderQuality& out) {
  if (text == "low")
    out = RenderQuality::Low;
  else if (text == "high")
    out = RenderQuality::High;
  else if (text == "auto")
    out = RenderQuality::Auto;
  else
    return false;
  return true;
}

RenderSystem::~RenderSystem() {
  engine_.RemoveSubsystem(this);
  if (current_ == this) current_ = nullptr;
  FrameProfile::SetSync(nullptr);
  Mesh::SetDestroyedHook(nullptr);
  Texture::SetDestroyedHook(nullptr);
  ForgetDead();
  impl_->ReportPartialChecks();
  impl_->DestroyAll();
}

uint32_t RenderSystem::TextureId(const Texture& texture) {
  impl_->FreeDead();
  return impl_->TextureFor(texture);
}

uint64_t RenderSystem::textureChanges() const { return impl_->textureChanges; }

void RenderSystem::Render() {
  auto& I = *impl_;
  I.FreeDead();
  stats_ = {};
  FrameInputs in;
  in.winWidth = std::max(1, Platform::ScreenWidth());
  in.winHeight = std::max(1, Platform::ScreenHeight());
  // The scene may be drawn smaller than the window and scaled up when it is shown.
  const float still = I.motion.stillScale();
  in.width = std::max(1, static_cast<int>(std::lround(in.winWidth * still)));
  in.height = std::max(1, static_cast<int>(std::lround(in.winHeight * still)));

  Scene& scene = engine_.scene();
  for (auto* r : scene.FindObjectsOfType<MeshRenderer>())
    if (r->isActiveAndEnabled() && r->activeMesh() && r->sharedMaterial())
      in.renderers.push_back(r);
  for (auto* l : scene.FindObjectsOfType<Light>())
    if (l->isActiveAndEnabled() && l->type == LightType::Directional) {
      in.sun = l;
      break;
    }
  in.cameras = Camera::allCameras();
  std::stable_sort(in.cameras.begin(), in.cameras.end(),
                   [](Camera* a, Camera* b) { return a->depth < b->depth; });
  stats_.cameras = static_cast<int>(in.cameras.size());
  // Cameras that draw into a texture go first, every frame; what only they see (layers no window
  // camera draws) neither casts the window's shadows nor counts as a change of its scene.
  std::vector<Camera*> toTextures;
  int windowLayers = 0;
  for (Camera* cam : in.cameras)
    if (!cam->targetTexture) windowLayers |= cam->cullingMask;
  std::erase_if(in.cameras, [&](Camera* cam) {
    if (!cam->targetTexture) return false;
    toTextures.push_back(cam);
    return true;
  });
  for (Camera* cam : toTextures) I.TexturePass(*cam, in, stats_);
  if (!toTextures.empty())
    std::erase_if(in.renderers, [windowLayers](MeshRenderer* r) {
      return !(windowLayers & (1 << (r->gameObject().layer & 31)));
    });

  // When every object, material, light and camera is as it was when the scene buffer was last
  // drawn, the buffer is shown again as it is. Cameras count as unchanged while no point of the
  // scene moves on screen by a quarter of a pixel or more, so a camera easing towards its resting
  // place stops costing frames once the movement can no longer be seen.
  const glm::ivec4 sizes(in.width, in.height, in.winWidth, in.winHeight);
  ShadowSetup light = I.LightOf(in);
  FrameChangeKind change =
      I.frameChange.Compare(in.renderers, in.sun, in.cameras, sizes, still, light.lightVP);
  // A moving view is drawn into the smaller buffer; the first frame after it is drawn whole into
  // the normal one again, even when nothing else changed.
  const int buffer = I.PickBuffer(in, I.frameChange.movement(), options_.msaaSamples);
  samples_ = I.samples;
  stats_.scale = I.scale;
  stats_.moving = I.motion.moving();
  if (!options_.reuseUnchangedFrames || buffer != I.shown) change = FrameChangeKind::All;
  stats_.reused = change == FrameChangeKind::None;
  if (stats_.reused) {
    stats_.drawCalls = lastDrawCalls_;
    stats_.triangles = lastTriangles_;
    FrameProfile::Mark("unchanged scene");
  } else if (change == FrameChangeKind::Objects && I.PartialRedraw(in, stats_)) {
    // Only what the changed objects touch was drawn again (PartialPass.cpp); the counts stay the
    // whole scene's.
    stats_.partialDrawCalls = stats_.drawCalls;
    stats_.drawCalls = lastDrawCalls_;
    stats_.triangles = lastTriangles_;
  } else {
    I.frameChange.Accept();
    I.shown = buffer;
    light = I.ShadowPass(in, stats_);
    FrameProfile::Mark("shadow map");
    std::vector<CameraView> views;
    for (Camera* cam : in.cameras) views.push_back(ViewOf(*cam));
    I.ScenePasses(in, light, views, stats_);
    lastDrawCalls_ = stats_.drawCalls;
    lastTriangles_ = stats_.triangles;
  }
  I.shownSizes.width = in.width, I.shownSizes.height = in.height;
  I.shownSizes.winWidth = in.winWidth, I.shownSizes.winHeight = in.winHeight;
  I.sceneShown = false;
  I.presented = true;
  // Only the system that draws over the window knows whether its part changed.
  if (!I.showLater) ShowScene();
}

void RenderSystem::SetSceneShownLater(bool later) { impl_->showLater = later; }

void RenderSystem::ShowScene() {
  auto& I = *impl_;
  if (I.sceneShown) return;
  I.sceneShown = true;
  I.windowKept = true;
  I.UpscalePass(I.shownSizes);
}

bool RenderSystem::KeepWindowPicture() {
  auto& I = *impl_;
  if (I.sceneShown || !stats_.reused || !I.windowKept || !options_.keepUnchangedPictures)
    return false;
  I.sceneShown = true;
  I.presented = false;
  return true;
}

bool RenderSystem::framePresented() const { return impl_->presented; }

void RenderSystem::RedrawWindow() { impl_->windowKept = false; }

}  // namespace engine
