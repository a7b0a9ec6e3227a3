// The shadow pass: the sun's depth map, drawn again only where a caster or the light moved.
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/RenderInternal.h"

namespace engine {
using namespace render;

namespace {
constexpr size_t kLightKey = 16;   // the light's matrix at the front of the key
constexpr size_t kPerCaster = 19;  // a caster's matrix, mesh and mesh version
}  // namespace

// The light's view: round the sun's shadow centre when it gives one, else round every caster.
Matrix4 RenderSystem::Impl::ShadowMatrix(const FrameInputs& in, const Vector3& lightDir) const {
  Bounds b;
  bool any = false;
  for (auto* r : in.renderers) {
    if (!r->castShadows || !r->sharedMaterial()->castShadows ||
        r->sharedMaterial()->blend == BlendMode::Additive)
      continue;
    Bounds rb = r->bounds();
    if (!any) {
      b = rb;
      any = true;
    } else {
      b.Encapsulate(rb.min());
      b.Encapsulate(rb.max());
    }
  }
  Vector3 center = b.center;
  float radius = std::max(0.5f, glm::length(b.extents));
  if (in.sun->shadowDistance > 0) {
    center = in.sun->shadowCenter;
    radius = in.sun->shadowDistance;
  }
  Vector3 up = std::abs(lightDir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
  Matrix4 view = glm::lookAt(center - lightDir * radius * 2.0f, center, up);
  Matrix4 proj = glm::ortho(-radius, radius, -radius, radius, 0.01f, radius * 4.0f);
  return proj * view;
}

// A caster's rectangle in the map (texels, padded for filtering and bias).
glm::ivec4 RenderSystem::Impl::Footprint(const MeshRenderer& r, const Matrix4& lightVP) const {
  Bounds b = r.bounds();
  Vector3 lo = b.min(), hi = b.max();
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (int c = 0; c < 8; ++c) {
    Vector4 p = lightVP * Vector4(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z, 1);
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  float n = static_cast<float>(shadowSize);
  auto texel = [&](float v, int pad) {
    return std::clamp(static_cast<int>(std::floor((v * 0.5f + 0.5f) * n)) + pad, 0, shadowSize);
  };
  return glm::ivec4(texel(x0, -2), texel(y0, -2), texel(x1, 3), texel(y1, 3));
}

void RenderSystem::Impl::DrawShadowMap(const std::vector<MeshRenderer*>& casters,
                                       const Matrix4& lightVP, const glm::ivec4& dirty) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glViewport(0, 0, shadowSize, shadowSize);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_SCISSOR_TEST);
  glScissor(dirty.x, dirty.y, std::max(0, dirty.z - dirty.x), std::max(0, dirty.w - dirty.y));
  glClear(GL_DEPTH_BUFFER_BIT);
  glUseProgram(shadowProgram);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  for (size_t i = 0; i < casters.size(); ++i) {
    const glm::ivec4& q = shadowRects[i];
    if (q.z <= dirty.x || q.x >= dirty.z || q.w <= dirty.y || q.y >= dirty.w) continue;
    auto& g = MeshFor(*casters[i]->activeMesh());
    Matrix4 mvp = lightVP * casters[i]->transform().localToWorldMatrix();
    glUniformMatrix4fv(shadowMvp, 1, GL_FALSE, glm::value_ptr(mvp));
    glBindVertexArray(g.vao);
    glDrawElements(g.mode, g.count, GL_UNSIGNED_INT, nullptr);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_SCISSOR_TEST);
}

ShadowSetup RenderSystem::Impl::LightOf(const FrameInputs& in) const {
  ShadowSetup light;
  light.on = in.sun && in.sun->shadows != LightShadows::None;
  light.lightDir = glm::normalize(in.sun ? in.sun->transform().forward() : Vector3(0.3f, -1, 0.2f));
  if (light.on) light.lightVP = ShadowMatrix(in, light.lightDir);
  return light;
}

ShadowSetup RenderSystem::Impl::ShadowPass(const FrameInputs& in, RenderStats& stats) {
  ShadowSetup light = LightOf(in);
  if (!light.on) return light;
  // The map is drawn again only when the light or a caster moved (or changed its mesh).
  auto& key = shadowKeyNext;
  auto& rects = shadowRectsNext;
  key.clear();
  rects.clear();
  const float* lv = glm::value_ptr(light.lightVP);
  key.insert(key.end(), lv, lv + kLightKey);
  std::vector<MeshRenderer*> casters;
  for (auto* r : in.renderers) {
    if (!CastsShadow(*r)) continue;
    auto mesh = r->activeMesh();
    casters.push_back(r);
    rects.push_back(Footprint(*r, light.lightVP));
    Matrix4 m = r->transform().localToWorldMatrix();
    const float* mv = glm::value_ptr(m);
    key.insert(key.end(), mv, mv + 16);
    auto id = reinterpret_cast<uintptr_t>(mesh.get());
    key.push_back(static_cast<float>(id & 0xffffff));
    key.push_back(static_cast<float>((id >> 24) & 0xffffff));
    key.push_back(static_cast<float>(mesh->version() & 0xffffff));
  }
  if (shadowValid && key == shadowKey) return light;
  // When the light and the set of casters stay and only some casters moved, only the texels
  // under their old and new footprints are drawn again.
  bool partial = shadowValid && key.size() == shadowKey.size() &&
                 std::equal(key.begin(), key.begin() + kLightKey, shadowKey.begin());
  glm::ivec4 dirty(0, 0, shadowSize, shadowSize);
  if (partial) {
    dirty = glm::ivec4(shadowSize, shadowSize, 0, 0);
    for (size_t i = 0; i < casters.size(); ++i) {
      auto at = kLightKey + i * kPerCaster;
      if (std::equal(key.begin() + at, key.begin() + at + kPerCaster, shadowKey.begin() + at))
        continue;
      for (const glm::ivec4& q : {shadowRects[i], rects[i]}) {
        dirty.x = std::min(dirty.x, q.x);
        dirty.y = std::min(dirty.y, q.y);
        dirty.z = std::max(dirty.z, q.z);
        dirty.w = std::max(dirty.w, q.w);
      }
    }
  }
  shadowKey.swap(key);
  shadowRects.swap(rects);
  shadowValid = true;
  stats.shadowMapDrawn = true;
  DrawShadowMap(casters, light.lightVP, dirty);
  return light;
}

}  // namespace engine
