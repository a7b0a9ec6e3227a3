#include "engine/render/FrameChange.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/core/GameObject.h"

namespace engine {
namespace {
// Appends the bytes of a value to a key (floats compare by their bits).
template <class T>
void Put(std::vector<uint64_t>& key, const T& v) {
  static_assert(std::is_trivially_copyable_v<T>);
  constexpr size_t n = (sizeof(T) + 7) / 8;
  uint64_t words[n] = {};
  std::memcpy(words, &v, sizeof(T));
  key.insert(key.end(), words, words + n);
}
void PutPtr(std::vector<uint64_t>& key, const void* p) {
  key.push_back(reinterpret_cast<uintptr_t>(p));
}
}  // namespace

bool FrameChangeTracker::Changed(const std::vector<MeshRenderer*>& renderers, const Light* sun,
                                 const std::vector<Camera*>& cameras, glm::ivec4 sizes,
                                 float scale) {
  auto& key = next_;
  key.clear();
  Put(key, sizes);
  Put(key, scale);
  PutPtr(key, sun);
  if (sun) {
    Put(key, sun->transform().localToWorldMatrix());
    Put(key, sun->color);
    Put(key,
        glm::vec4(sun->intensity, sun->shadowStrength, sun->shadowBias, sun->shadowNormalBias));
    Put(key, glm::vec4(sun->shadowDistance, sun->shadowCenter));
    Put(key, static_cast<int>(sun->shadows));
  }
  Put(key, RenderSettings::ambientSkyColor);
  Put(key, RenderSettings::ambientGroundColor);
  Put(key, RenderSettings::reflectionSky);
  Put(key, RenderSettings::reflectionHorizon);
  Put(key, RenderSettings::reflectionGround);
  Put(key, RenderSettings::fogColor);
  Put(key, glm::vec4(RenderSettings::ambientIntensity, RenderSettings::exposure,
                     RenderSettings::fogDensity, 0));
  probes_.clear();
  for (auto* r : renderers) {
    PutPtr(key, r);
    Put(key, glm::ivec4(r->gameObject().layer, r->castShadows, r->receiveShadows, 0));
    Put(key, r->transform().localToWorldMatrix());
    auto mesh = r->activeMesh();
    PutPtr(key, mesh.get());
    key.push_back(mesh->version());
    const Material& m = *r->sharedMaterial();
    PutPtr(key, &m);
    key.push_back(m.version());
    Put(key,
        glm::ivec4(static_cast<int>(m.shader), static_cast<int>(m.blend), m.renderQueue,
                   (m.castShadows ? 1 : 0) | (m.receiveShadows ? 2 : 0) | (m.doubleSided ? 4 : 0)));
    for (auto& [name, slot] : m.textures())
      if (slot.texture) {
        PutPtr(key, slot.texture.get());
        key.push_back(slot.texture->version());
      }
    Bounds b = r->bounds();
    probes_.push_back(b.center);
    for (int c = 0; c < 8; ++c)
      probes_.push_back(b.center +
                        b.extents * Vector3(c & 1 ? 1 : -1, c & 2 ? 1 : -1, c & 4 ? 1 : -1));
  }
  nextViews_.clear();
  for (Camera* cam : cameras) {
    PutPtr(key, cam);
    Put(key, cam->rect);
    Put(key, cam->backgroundColor);
    Put(key, glm::ivec4(static_cast<int>(cam->clearFlags), cam->cullingMask, 0, 0));
    nextViews_.push_back({cam->projectionMatrix() * cam->worldToCameraMatrix(), cam->pixelWidth(),
                          cam->pixelHeight()});
  }
  if (!valid_ || next_ != key_ || nextViews_.size() != views_.size()) return true;
  for (size_t i = 0; i < views_.size(); ++i)
    if (!SameView(views_[i], nextViews_[i])) return true;
  return false;
}

void FrameChangeTracker::Accept() {
  key_.swap(next_);
  views_.swap(nextViews_);
  valid_ = true;
}

bool FrameChangeTracker::SameView(const View& a, const View& b) const {
  if (a.width != b.width || a.height != b.height) return false;
  if (a.viewProj == b.viewProj) return true;
  for (const Vector3& p : probes_) {
    Vector4 ca = a.viewProj * Vector4(p, 1), cb = b.viewProj * Vector4(p, 1);
    bool inA = ca.w > 1e-4f, inB = cb.w > 1e-4f;
    if (inA != inB) return false;
    if (!inA) continue;
    Vector2 sa = Vector2(ca) / ca.w, sb = Vector2(cb) / cb.w;
    // Points far outside the view do not matter; on screen, compare in window pixels.
    if (std::abs(sa.x) > 2 && std::abs(sb.x) > 2) continue;
    if (std::abs(sa.y) > 2 && std::abs(sb.y) > 2) continue;
    if (std::abs(sa.x - sb.x) * 0.5f * a.width >= kTolerancePixels ||
        std::abs(sa.y - sb.y) * 0.5f * a.height >= kTolerancePixels)
      return false;
  }
  return true;
}

}  // namespace engine
