// Partial redraws: when only some objects changed since the scene buffer was drawn (the views,
// the light and the settings as they were), only the rectangles they touch — their bounds before
// and after and where their shadows can fall (SceneDamage.h) — are cleared and drawn again, with
// every object that touches them, through the views the buffer was drawn with. The rest of the
// buffer keeps the pixels it had, which a full redraw would draw the same.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/FrameProfile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderInternal.h"

namespace engine {
using namespace render;

namespace render {
SceneReuse SceneReuseFromEnvironment() {
  const char* env = Platform::Environment("SCENE_REUSE");
  if (!env) return SceneReuse::Partial;
  std::string v = env;
  if (v == "0") return SceneReuse::Full;
  if (v == "verify") return SceneReuse::Verify;
  if (v != "1")
    Log::Warning(Platform::EnvironmentName("SCENE_REUSE") + " should be 0, 1 or verify, not " + v);
  return SceneReuse::Partial;
}
}  // namespace render

namespace {
// Where this frame's shadows can reach: down to the lowest receiver, and past a caster's bounds
// by the normal offset and the filter's reach in the map.
ShadowReach ReachOf(const FrameInputs& in, const ShadowSetup& light, int shadowSize) {
  ShadowReach reach;
  reach.on = light.on;
  if (!reach.on) return reach;
  reach.lightDir = light.lightDir;
  reach.floorY = 1e30f;
  for (const MeshRenderer* r : in.renderers) {
    const Material& m = *r->sharedMaterial();
    if (m.shader == ShaderKind::Standard && r->receiveShadows && m.receiveShadows)
      reach.floorY = std::min(reach.floorY, r->bounds().min().y);
  }
  // The light's box is orthographic: its first row's length is one over its half width.
  const Matrix4& vp = light.lightVP;
  float inv = glm::length(Vector3(vp[0][0], vp[1][0], vp[2][0]));
  float texel = inv > 0 ? 2.0f / (inv * static_cast<float>(shadowSize)) : 1.0f;
  // Bilinear comparisons and the soft taps reach about three texels; two more for rounding.
  reach.margin = std::abs(in.sun->shadowNormalBias) + 6 * texel;
  return reach;
}
}  // namespace

bool RenderSystem::Impl::PartialRedraw(const FrameInputs& in, RenderStats& stats) {
  if (reuseMode == SceneReuse::Full) return false;
  const ShadowSetup light = LightOf(in);
  const std::vector<CameraView>& views = frameChange.views();
  if (views.size() != in.cameras.size()) return false;
  std::vector<DamageView> damageViews;
  for (size_t i = 0; i < in.cameras.size(); ++i) {
    const Camera& cam = *in.cameras[i];
    damageViews.push_back(
        {views[i].viewProj, glm::ivec4(static_cast<int>(cam.rect.x * in.width),
                                       static_cast<int>(cam.rect.y * in.height),
                                       static_cast<int>(std::lround(cam.pixelWidth() * scale)),
                                       static_cast<int>(std::lround(cam.pixelHeight() * scale)))});
  }
  SceneDamage damage = ComputeSceneDamage(frameChange.changes(), damageViews,
                                          ReachOf(in, light, shadowSize), {in.width, in.height});
  if (damage.all) return false;
  // The views stay those the buffer shows (they moved less than the tolerance, if at all).
  const std::vector<CameraView> drawn = views;
  frameChange.AcceptObjects();
  ShadowPass(in, stats);
  FrameProfile::Mark("shadow map");
  stats.partial = true;
  glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
  for (const PixelRect& r : damage.rects) {
    stats.damagedPixels += static_cast<int64_t>(r.z - r.x) * (r.w - r.y);
    glViewport(0, 0, in.width, in.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x, r.y, r.z - r.x, r.w - r.y);
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    for (size_t i = 0; i < in.cameras.size(); ++i)
      CameraPass(*in.cameras[i], in, light, stats, drawn[i], &r);
  }
  glBindVertexArray(0);
  glActiveTexture(GL_TEXTURE0);
  if (reuseMode == SceneReuse::Verify) VerifyPartial(in, light, drawn);
  return true;
}

// The scene buffer's pixels (resolved first when it is multisampled).
std::vector<uint8_t> RenderSystem::Impl::ReadScene(const FrameInputs& in) {
  if (!verifyFbo || verifyWidth != in.width || verifyHeight != in.height) {
    FreePartial();
    glGenRenderbuffers(1, &verifyColor);
    glBindRenderbuffer(GL_RENDERBUFFER, verifyColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, in.width, in.height);
    glGenFramebuffers(1, &verifyFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, verifyFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, verifyColor);
    verifyWidth = in.width;
    verifyHeight = in.height;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, verifyFbo);
  glBlitFramebuffer(0, 0, in.width, in.height, 0, 0, in.width, in.height, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, verifyFbo);
  std::vector<uint8_t> pixels(static_cast<size_t>(in.width) * in.height * 4);
  glReadPixels(0, 0, in.width, in.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
  return pixels;
}

// The partially drawn buffer against the whole scene drawn again through the same views; the
// full picture is what stays in the buffer.
void RenderSystem::Impl::VerifyPartial(const FrameInputs& in, const ShadowSetup& light,
                                       const std::vector<CameraView>& views) {
  std::vector<uint8_t> partial = ReadScene(in);
  RenderStats ignored;
  ScenePasses(in, light, views, ignored);
  std::vector<uint8_t> full = ReadScene(in);
  ++partialChecked;
  int wrong = 0;
  glm::ivec4 box(in.width, in.height, -1, -1);
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) {
      size_t p = (static_cast<size_t>(y) * in.width + x) * 4;
      if (std::equal(&partial[p], &partial[p] + 4, &full[p])) continue;
      ++wrong;
      box = glm::ivec4(std::min(box.x, x), std::min(box.y, y), std::max(box.z, x),
                       std::max(box.w, y));
    }
  if (!wrong) return;
  ++partialFaults;
  Log::Warning("Scene partial redraw differs from a full redraw: " + std::to_string(wrong) +
               " pixels from (" + std::to_string(box.x) + ", " + std::to_string(box.y) + ") to (" +
               std::to_string(box.z) + ", " + std::to_string(box.w) + ") of the scene buffer");
}

void RenderSystem::Impl::ReportPartialChecks() {
  // The tally goes to the console whatever the log's verbosity (the window tests read it).
  if (reuseMode == SceneReuse::Verify)
    std::fprintf(stderr,
                 "Scene reuse: %d partial redraws checked against a full redraw, %d differed\n",
                 partialChecked, partialFaults);
}

void RenderSystem::Impl::FreePartial() {
  if (verifyFbo) glDeleteFramebuffers(1, &verifyFbo);
  if (verifyColor) glDeleteRenderbuffers(1, &verifyColor);
  verifyFbo = verifyColor = 0;
}

}  // namespace engine
