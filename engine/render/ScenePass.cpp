// The opaque and transparent passes of each camera: objects sorted by queue (opaque front to
// back, the background where nothing covers it, then blended objects back to front), each drawn
// with the shader variant its material needs.
#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/FrameProfile.h"
#include "engine/render/RenderInternal.h"

namespace engine {
using namespace render;

// Clears what the camera's clear flags ask inside `sc` (its viewport, or the part of it drawn
// again); the viewport itself is set by the caller.
void RenderSystem::Impl::ClearCamera(const Camera& cam, const glm::ivec4& sc) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(sc.x, sc.y, sc.z, sc.w);
  glDepthMask(GL_TRUE);
  if (cam.clearFlags == CameraClearFlags::SolidColor) {
    Color c = cam.backgroundColor;
    glClearColor(c.r, c.g, c.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (cam.clearFlags == CameraClearFlags::Skybox) {
    // The background is drawn after the opaque objects, only where nothing covers it.
    glClear(GL_DEPTH_BUFFER_BIT);
  } else if (cam.clearFlags == CameraClearFlags::Depth) {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
}

CameraView render::ViewOf(const Camera& cam) {
  return {cam.projectionMatrix() * cam.worldToCameraMatrix(), cam.transform().position(),
          cam.pixelWidth(), cam.pixelHeight()};
}

std::vector<DrawItem> RenderSystem::Impl::SortedItems(const Camera& cam, const Vector3& camPos,
                                                      const FrameInputs& in) {
  std::vector<DrawItem> items;
  for (auto* r : in.renderers) {
    if (!(cam.cullingMask & (1 << (r->gameObject().layer & 31)))) continue;
    auto& m = *r->sharedMaterial();
    bool tr = m.blend != BlendMode::Opaque || m.renderQueue >= 3000;
    Bounds rb = r->bounds();
    float d = glm::length(rb.center - camPos);
    // Opaque objects go front to back, so hidden pixels fail the depth test before shading; a
    // large object counts by its far side (a floor under everything comes last).
    if (!tr) d += glm::length(rb.extents);
    items.push_back({r, d, m.renderQueue + (tr && m.renderQueue < 3000 ? 1000 : 0), tr});
  }
  std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.transparent) return a.dist > b.dist;
    return a.dist < b.dist;
  });
  return items;
}

// Binds a variant; the uniforms every draw of this camera shares are set once per variant.
void RenderSystem::Impl::UseProgram(uint32_t features, const CameraView& view,
                                    const FrameInputs& in, const ShadowSetup& light) {
  Program& prog = ProgramFor(features);
  glUseProgram(prog.id);
  program = &prog;
  if (prog.pass == passCounter) return;
  prog.pass = passCounter;
  const Light* sun = in.sun;
  glUniformMatrix4fv(L("uViewProj"), 1, GL_FALSE, glm::value_ptr(view.viewProj));
  glUniformMatrix4fv(L("uLightVP"), 1, GL_FALSE, glm::value_ptr(light.lightVP));
  glUniform3fv(L("uCamPos"), 1, glm::value_ptr(view.position));
  Vector3 lc = sun ? Lin(sun->color) * sun->intensity : Vector3(0);
  glUniform3fv(L("uLightDir"), 1, glm::value_ptr(light.lightDir));
  glUniform3fv(L("uLightColor"), 1, glm::value_ptr(lc));
  Vector3 sky = Lin(RenderSettings::ambientSkyColor) * RenderSettings::ambientIntensity;
  Vector3 ground = Lin(RenderSettings::ambientGroundColor) * RenderSettings::ambientIntensity;
  glUniform3fv(L("uAmbSky"), 1, glm::value_ptr(sky));
  glUniform3fv(L("uAmbGround"), 1, glm::value_ptr(ground));
  Vector3 rs = Lin(RenderSettings::reflectionSky), rh = Lin(RenderSettings::reflectionHorizon),
          rg = Lin(RenderSettings::reflectionGround);
  glUniform3fv(L("uReflSky"), 1, glm::value_ptr(rs));
  glUniform3fv(L("uReflHorizon"), 1, glm::value_ptr(rh));
  glUniform3fv(L("uReflGround"), 1, glm::value_ptr(rg));
  glUniform1f(L("uExposure"), RenderSettings::exposure);
  Vector3 fog = Lin(RenderSettings::fogColor);
  glUniform3fv(L("uFogColor"), 1, glm::value_ptr(fog));
  glUniform1f(L("uFogDensity"), RenderSettings::fogDensity);
  glUniform2f(L("uShadowTexel"), 1.0f / shadowSize, 1.0f / shadowSize);
  glUniform1f(L("uShadowStrength"), sun ? sun->shadowStrength : 0);
  glUniform1f(L("uShadowBias"), sun ? sun->shadowBias : 0);
  glUniform1f(L("uNormalBias"), sun ? sun->shadowNormalBias : 0);
  glUniform1f(L("uShadowSoft"), sun && sun->shadows == LightShadows::Soft ? 2.0f : 0.0f);
}

namespace {
float GlossOf(const Material& m) {
  return m.HasProperty("_Glossiness") ? m.GetFloat("_Glossiness") : 0.5f;
}

// On the low tier every material samples a main texture, so materials differing only in having
// one share a variant (each linked variant keeps one to two megabytes in a software driver): an
// opaque one with only a detail texture (and no normal map, which reads the main texture's
// coordinates) draws the detail texture as its main one, with the detail's offset and scale (the
// detail multiplies the colour as the main texture does); one with neither samples white.
std::shared_ptr<Texture> DetailAsMain(const Material& m, bool low) {
  if (!low || m.mainTexture() || m.blend != BlendMode::Opaque || m.GetTexture("_BumpMap"))
    return nullptr;
  return m.GetTexture("_MetalTex");
}
}  // namespace

uint32_t RenderSystem::Impl::FeaturesOf(const MeshRenderer& r, const ShadowSetup& light) const {
  const Material& m = *r.sharedMaterial();
  auto main = m.mainTexture();
  auto bump = m.GetTexture("_BumpMap");
  auto metal = m.GetTexture("_MetalTex");
  bool lit = m.shader == ShaderKind::Standard;
  // On the low tier the unlit materials share the gradient's variant (a plain one mixes white
  // with white): one linked variant fewer, for a power per pixel of the small unlit objects.
  const bool gradient = m.shader == ShaderKind::Gradient || (low && !lit);
  uint32_t features = lit ? uint32_t{kLit} : gradient ? uint32_t{kGradient} : 0u;
  if (auto detail = DetailAsMain(m, low)) {
    main = detail;
    metal = nullptr;
  }
  if (main) features |= kMainTex | (low && main->srgb ? kMainDecode : 0u);
  if (!main && low) features |= kMainTex | kMainDecode;  // white
  if (metal) features |= kMetalTex | (low && metal->srgb ? kMetalDecode : 0u);
  if (!lit) return features;
  float gloss = GlossOf(m);
  if (bump) features |= kBump;
  if (m.doubleSided) features |= kDoubleSided;
  if (light.on && r.receiveShadows && m.receiveShadows) features |= kShadow;
  if (RenderSettings::fogDensity > 0) features |= kFog;
  if (low && gloss > 0.5f) features |= kShiny;
  if (low && !bump && !m.doubleSided && gloss <= 0.6f && m.GetFloat("_Metallic") <= 0.3f)
    features = (features & ~(kLit | kShiny)) | kVertexLight;
  return features;
}

// The material's own uniforms, textures and blending.
void RenderSystem::Impl::SetMaterial(const Material& m, uint32_t features) {
  auto bindTex = [&](int unit, const std::shared_ptr<Texture>& t, GLuint fallback) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, t ? TextureFor(*t) : fallback);
  };
  const bool lit = m.shader == ShaderKind::Standard;
  Color c = m.color();
  Vector3 cl = Lin(c);
  glUniform4f(L("uColor"), cl.x, cl.y, cl.z, c.a);
  const auto detailAsMain = DetailAsMain(m, low);
  const char* mainName = detailAsMain ? "_MetalTex" : "_MainTex";
  if (features & kMainTex) bindTex(0, detailAsMain ? detailAsMain : m.mainTexture(), white);
  Vector2 off = m.GetTextureOffset(mainName), sc = m.GetTextureScale(mainName);
  glUniform4f(L("uMainST"), sc.x, sc.y, off.x, off.y);
  if (features & kBump) {
    bindTex(1, m.GetTexture("_BumpMap"), flatNormal);
    glUniform1f(L("uBumpScale"), m.HasProperty("_BumpScale") ? m.GetFloat("_BumpScale") : 1.0f);
  }
  if (features & kMetalTex) {
    bindTex(2, m.GetTexture("_MetalTex"), white);
    Vector2 moff = m.GetTextureOffset("_MetalTex"), msc = m.GetTextureScale("_MetalTex");
    glUniform4f(L("uMetalST"), msc.x, msc.y, moff.x, moff.y);
  }
  if (lit) {
    glUniform1f(L("uMetallic"), m.GetFloat("_Metallic"));
    glUniform1f(L("uGloss"), GlossOf(m));
    Color e = m.HasProperty("_EmissionColor") ? m.GetColor("_EmissionColor") : Color(0, 0, 0, 1);
    Vector3 el = Lin(e);
    glUniform3f(L("uEmission"), el.x, el.y, el.z);
  }
  if (features & kGradient) {
    const bool own = m.shader == ShaderKind::Gradient;
    Color ga = own && m.HasProperty("_GradientA") ? m.GetColor("_GradientA") : Color(1, 1, 1, 1);
    Color gb = own && m.HasProperty("_GradientB") ? m.GetColor("_GradientB") : Color(1, 1, 1, 1);
    Vector3 gal = Lin(ga), gbl = Lin(gb);
    glUniform4f(L("uGradA"), gal.x, gal.y, gal.z, ga.a);
    glUniform4f(L("uGradB"), gbl.x, gbl.y, gbl.z, gb.a);
    glUniform1f(L("uGradLerp"), own ? m.GetFloat("_GradientLerp") : 0.0f);
  }
  if (m.blend == BlendMode::Opaque) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  } else {
    glEnable(GL_BLEND);
    if (m.blend == BlendMode::Additive)
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
  }
}

void RenderSystem::Impl::DrawObject(const DrawItem& it, const CameraView& view,
                                    const FrameInputs& in, const ShadowSetup& light,
                                    RenderStats& stats) {
  auto& g = MeshFor(*it.r->activeMesh());
  if (g.count == 0) return;
  uint32_t features = FeaturesOf(*it.r, light);
  if (program != &ProgramFor(features) || program->pass != passCounter)
    UseProgram(features, view, in, light);
  Matrix4 model = it.r->transform().localToWorldMatrix();
  glUniformMatrix4fv(L("uModel"), 1, GL_FALSE, glm::value_ptr(model));
  if (features & (kLit | kVertexLight | kShadow)) {
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix3fv(L("uNormalMat"), 1, GL_FALSE, glm::value_ptr(nm));
  }
  SetMaterial(*it.r->sharedMaterial(), features);
  glBindVertexArray(g.vao);
  glDrawElements(g.mode, g.count, GL_UNSIGNED_INT, nullptr);
  stats.drawCalls++;
  if (g.mode == GL_TRIANGLES) stats.triangles += g.count / 3;
  if (FrameProfile::Detailed()) {
    // One phase per object name ("obj:Surface"), all objects of a name together.
    static std::unordered_map<std::string, std::string> names;
    auto& n = names[it.r->gameObject().name];
    if (n.empty()) n = "obj:" + it.r->gameObject().name;
    FrameProfile::Mark(n.c_str());
  }
}

void RenderSystem::Impl::DrawSky(const Camera& cam) {
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glUseProgram(skyProgram);
  Color c = cam.backgroundColor;
  glUniform3f(skyTop, c.r, c.g, c.b);
  glUniform3f(skyBottom, c.r * 0.45f, c.g * 0.45f, c.b * 0.45f);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
  if (program) glUseProgram(program->id);
}

void RenderSystem::Impl::CameraPass(Camera& cam, const FrameInputs& in, const ShadowSetup& light,
                                    RenderStats& stats, const CameraView& view,
                                    const PixelRect* clip) {
  glm::ivec4 vp(static_cast<int>(cam.rect.x * in.width), static_cast<int>(cam.rect.y * in.height),
                static_cast<int>(std::lround(cam.pixelWidth() * scale)),
                static_cast<int>(std::lround(cam.pixelHeight() * scale)));
  glm::ivec4 sc = vp;
  if (clip) {
    sc = glm::ivec4(std::max(vp.x, clip->x), std::max(vp.y, clip->y),
                    std::min(vp.x + vp.z, clip->z), std::min(vp.y + vp.w, clip->w));
    if (sc.z <= sc.x || sc.w <= sc.y) return;
    sc.z -= sc.x;
    sc.w -= sc.y;
  }
  glViewport(vp.x, vp.y, vp.z, vp.w);
  ClearCamera(cam, sc);
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, shadowTex);
  ++passCounter;
  std::vector<DrawItem> items = SortedItems(cam, view.position, in);
  if (clip) {
    // Only what touches the rectangle is drawn, and nothing outside it changes.
    DamageView dv{view.viewProj, vp};
    std::erase_if(items, [&](const DrawItem& it) {
      Bounds b = it.r->bounds();
      Vector3 c[8];
      for (int k = 0; k < 8; ++k)
        c[k] = b.center + b.extents * Vector3(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1);
      glm::vec4 r;
      if (!ProjectBox(c, 8, dv, r)) return false;
      return r.z + 2 < sc.x || r.x - 2 > sc.x + sc.z || r.w + 2 < sc.y || r.y - 2 > sc.y + sc.w;
    });
    glEnable(GL_SCISSOR_TEST);
    glScissor(sc.x, sc.y, sc.z, sc.w);
  }
  auto firstBlended = std::find_if(items.begin(), items.end(), [](const DrawItem& it) {
    return it.transparent || it.queue >= 2500;
  });
  // ---- opaque pass ----
  for (auto it = items.begin(); it != firstBlended; ++it) DrawObject(*it, view, in, light, stats);
  FrameProfile::Mark("opaque");
  if (cam.clearFlags == CameraClearFlags::Skybox) {
    DrawSky(cam);
    FrameProfile::Mark("background");
  }
  // ---- transparent pass ----
  for (auto it = firstBlended; it != items.end(); ++it) DrawObject(*it, view, in, light, stats);
  if (firstBlended != items.end()) FrameProfile::Mark("transparent");
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
}

void RenderSystem::Impl::ScenePasses(const FrameInputs& in, const ShadowSetup& light,
                                     const std::vector<CameraView>& views, RenderStats& stats) {
  glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
  glViewport(0, 0, in.width, in.height);
  glClearColor(0, 0, 0, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (size_t i = 0; i < in.cameras.size(); ++i)
    CameraPass(*in.cameras[i], in, light, stats, views[i]);
  glBindVertexArray(0);
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace engine
