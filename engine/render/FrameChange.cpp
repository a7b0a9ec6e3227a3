/*
 * Decides whether a frame must be drawn again in full, in part or not at all, by comparing its
 * inputs with those of the frame last accepted. Compare() writes the inputs as lists of 64-bit
 * words, one for the settings and one for the renderers, and keeps the views apart because they
 * are compared with a tolerance in pixels. Its result stays pending until Accept() or
 * AcceptObjects() makes it the new reference. Without that call, the next Compare() still measures
 * against the older frame.
 */
#include "engine/render/FrameChange.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <type_traits>
#include <unordered_map>

#include "engine/core/GameObject.h"

namespace engine {
namespace {
// Appends the bytes of a value to a key (floats compare by their bits).
template <class T>
void Put(std::vector<uint64_t>& key, const T& v) {
  static_assert(std::is_trivially_copyable_v<T>);
  // Rounds up to whole words: a value of 12 bytes takes (12 + 7) / 8 = 2. The array starts zeroed
  // so that the unused bytes of the last word compare equal.
  constexpr size_t n = (sizeof(T) + 7) / 8;
  uint64_t words[n] = {};
  std::memcpy(words, &v, sizeof(T));
  key.insert(key.end(), words, words + n);
}
// An address tells only which object is used, so the callers add a version number where its
// content can change.
void PutPtr(std::vector<uint64_t>& key, const void* p) {
  key.push_back(reinterpret_cast<uintptr_t>(p));
}

// The renderer needs a mesh and a material, as both are dereferenced. The renderer's own address
// is not part of the words, which is why Compare() checks it separately.
void PutRenderer(std::vector<uint64_t>& key, const MeshRenderer& r) {
  Put(key, glm::ivec4(r.gameObject().layer, r.castShadows, r.receiveShadows, 0));
  Put(key, r.transform().localToWorldMatrix());
  auto mesh = r.activeMesh();
  PutPtr(key, mesh.get());
  key.push_back(mesh->version());
  const Material& m = *r.sharedMaterial();
  PutPtr(key, &m);
  key.push_back(m.version());
  // The three switches share one number: casting and double-sided without receiving gives 1 + 4 =
  // 5.
  Put(key,
      glm::ivec4(static_cast<int>(m.shader), static_cast<int>(m.blend), m.renderQueue,
                 (m.castShadows ? 1 : 0) | (m.receiveShadows ? 2 : 0) | (m.doubleSided ? 4 : 0)));
  for (auto& [name, slot] : m.textures())
    if (slot.texture) {
      PutPtr(key, slot.texture.get());
      key.push_back(slot.texture->version());
    }
}
}  // namespace

// Renderer and material must both allow the shadow; blended objects and meshes that are not
// triangles cast none.
bool CastsShadow(const MeshRenderer& r) {
  const Material& m = *r.sharedMaterial();
  return r.castShadows && m.castShadows && m.blend == BlendMode::Opaque &&
         r.activeMesh()->topology == MeshTopology::Triangles;
}

FrameChangeKind FrameChangeTracker::Compare(const std::vector<MeshRenderer*>& renderers,
                                            const Light* sun, const std::vector<Camera*>& cameras,
                                            glm::ivec4 sizes, float scale, const Matrix4& lightVP) {
  auto& g = nextGlobal_;
  g.clear();
  Put(g, sizes);
  Put(g, scale);
  Put(g, lightVP);
  // Without a sun a zero word is stored, so a light that appears or goes away changes the key.
  PutPtr(g, sun);
  if (sun) {
    Put(g, sun->transform().localToWorldMatrix());
    Put(g, sun->color);
    Put(g, glm::vec4(sun->intensity, sun->shadowStrength, sun->shadowBias, sun->shadowNormalBias));
    Put(g, glm::vec4(sun->shadowDistance, sun->shadowCenter));
    Put(g, static_cast<int>(sun->shadows));
  }
  Put(g, RenderSettings::ambientSkyColor);
  Put(g, RenderSettings::ambientGroundColor);
  Put(g, RenderSettings::reflectionSky);
  Put(g, RenderSettings::reflectionHorizon);
  Put(g, RenderSettings::reflectionGround);
  Put(g, RenderSettings::fogColor);
  Put(g, glm::vec4(RenderSettings::ambientIntensity, RenderSettings::exposure,
                   RenderSettings::fogDensity, 0));
  nextViews_.clear();
  nextCameras_.clear();
  for (Camera* cam : cameras) {
    PutPtr(g, cam);
    Put(g, cam->rect);
    Put(g, cam->backgroundColor);
    Put(g, glm::ivec4(static_cast<int>(cam->clearFlags), cam->cullingMask, 0, 0));
    // Kept in step with nextViews_: the same index means the same camera in both lists.
    nextCameras_.push_back(cam);
    nextViews_.push_back({cam->projectionMatrix() * cam->worldToCameraMatrix(),
                          cam->transform().position(), cam->pixelWidth(), cam->pixelHeight()});
  }

  next_.clear();
  nextEntries_.clear();
  probes_.clear();
  for (auto* r : renderers) {
    auto begin = static_cast<uint32_t>(next_.size());
    PutRenderer(next_, *r);
    Bounds b = r->bounds();
    // Records which words of next_ belong to this renderer, from begin up to but not including the
    // end.
    nextEntries_.push_back({r, begin, static_cast<uint32_t>(next_.size()), b, CastsShadow(*r)});
    probes_.push_back(b.center);
    // The bits of c choose the corner: c = 5 gives +x, -y, +z. With the centre, each renderer adds
    // nine probe points, which stand for it when views are compared.
    for (int c = 0; c < 8; ++c)
      probes_.push_back(b.center +
                        b.extents * Vector3(c & 1 ? 1 : -1, c & 2 ? 1 : -1, c & 4 ? 1 : -1));
  }
  changes_.clear();
  // How far the views moved since the drawn frame (nothing to compare with: not at all).
  movement_ = 0;
  // The same cameras in the same order are needed, or views at one index would belong to different
  // cameras.
  if (valid_ && nextCameras_ == cameras_)
    for (size_t i = 0; i < views_.size(); ++i)
      movement_ = std::max(movement_, Movement(views_[i], nextViews_[i]));
  // The size test has to come before the loop below, which indexes both lists by the length of the
  // old one.
  if (!valid_ || nextGlobal_ != global_ || nextViews_.size() != views_.size())
    return FrameChangeKind::All;
  for (size_t i = 0; i < views_.size(); ++i)
    if (!SameView(views_[i], nextViews_[i])) return FrameChangeKind::All;
  // Equal words are not enough, since two renderers with the same state would look alike; the
  // renderers must also be the same objects in the same order.
  if (next_ == key_ && nextEntries_.size() == entries_.size()) {
    bool same = true;
    for (size_t i = 0; i < entries_.size() && same; ++i)
      same = entries_[i].renderer == nextEntries_[i].renderer;
    if (same) return FrameChangeKind::None;
  }
  return FindChanges() ? FrameChangeKind::Objects : FrameChangeKind::All;
}

// Pairs the drawn frame's renderers with this frame's. The renderers both frames hold must keep
// their order (the order decides between equally deep and overlapping blended objects anywhere
// on screen), else the answer is false.
bool FrameChangeTracker::FindChanges() {
  // Compares lengths first, then the words. The two ranges may start at different places, because
  // renderers added or removed earlier shift the later ones.
  auto sameWords = [&](const Entry& a, const Entry& b) {
    return a.end - a.begin == b.end - b.begin &&
           std::equal(key_.begin() + a.begin, key_.begin() + a.end, next_.begin() + b.begin);
  };
  // A null first entry means that the renderer appeared, a null second one that it went away; the
  // matching flags then stay unset.
  auto change = [&](const Entry* a, const Entry* b) {
    RendererChange c;
    if (a) c.before = a->bounds, c.hadBefore = true, c.castBefore = a->casts;
    if (b) c.after = b->bounds, c.hasAfter = true, c.castAfter = b->casts;
    changes_.push_back(c);
  };
  std::unordered_map<const MeshRenderer*, size_t> old;
  old.reserve(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) old.emplace(entries_[i].renderer, i);
  std::vector<char> matched(entries_.size(), 0);
  size_t lastOld = 0;
  bool first = true;
  for (const Entry& e : nextEntries_) {
    auto it = old.find(e.renderer);
    if (it == old.end()) {
      change(nullptr, &e);
      continue;
    }
    size_t i = it->second;
    // Old order A, B, C and new order A, C, B: C sets lastOld to 2, then B has index 1 and the
    // answer is false. A renderer listed twice fails as well. The changes collected so far are
    // then incomplete, so they count only with the result Objects.
    if (!first && i <= lastOld) return false;
    first = false;
    lastOld = i;
    matched[i] = 1;
    if (!sameWords(entries_[i], e)) change(&entries_[i], &e);
  }
  // What no new entry matched has left the scene, and the place it covered is reported.
  for (size_t i = 0; i < entries_.size(); ++i)
    if (!matched[i]) change(&entries_[i], nullptr);
  return true;
}

void FrameChangeTracker::Accept() {
  // Must come before the swaps: on the first frame it copies the new views, and after a swap it
  // would copy the old, empty ones back. Accept once per Compare(), because a second swap would
  // bring the earlier frame back.
  AcceptObjects();
  views_.swap(nextViews_);
  cameras_.swap(nextCameras_);
}

void FrameChangeTracker::AcceptObjects() {
  global_.swap(nextGlobal_);
  key_.swap(next_);
  entries_.swap(nextEntries_);
  // Apart from the first time, the views stay those of the last full Accept(), so small camera
  // movements add up against that frame instead of being forgotten one by one.
  if (!valid_) {
    views_ = nextViews_;
    cameras_ = nextCameras_;
  }
  valid_ = true;
}

// The largest shift of a probe point in pixels along either axis. A shift of 0.01 in x at a width
// of 1280 is 0.01 * 0.5 * 1280 = 6.4 pixels.
float FrameChangeTracker::Movement(const View& a, const View& b) const {
  if (a.width != b.width || a.height != b.height) return 0;  // a new size is no movement
  if (a.viewProj == b.viewProj) return 0;
  float most = 0;
  for (const Vector3& p : probes_) {
    Vector4 ca = a.viewProj * Vector4(p, 1), cb = b.viewProj * Vector4(p, 1);
    bool inA = ca.w > 1e-4f, inB = cb.w > 1e-4f;
    // A point that passed from in front of the camera to behind it, or back, has no measurable
    // distance, so it counts as infinitely far.
    if (inA != inB) return std::numeric_limits<float>::infinity();
    if (!inA) continue;
    Vector2 sa = Vector2(ca) / ca.w, sb = Vector2(cb) / cb.w;
    if (std::abs(sa.x) > 2 && std::abs(sb.x) > 2) continue;
    if (std::abs(sa.y) > 2 && std::abs(sb.y) > 2) continue;
    most = std::max(
        {most, std::abs(sa.x - sb.x) * 0.5f * a.width, std::abs(sa.y - sb.y) * 0.5f * a.height});
  }
  return most;
}

// Works like Movement(), but stops at the first probe that moved by the tolerance or more. It uses
// this frame's probes for both views, so the objects' own movement does not count.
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
