/*
 * Gives a renderer its mesh, its own material and its world bounds. A MeshFilter's mesh wins over
 * the renderer's own, and the lookup is repeated only when the scene's structure version changes.
 * The bounds are cached on top of that choice.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Scene.h"

namespace engine {

Material& MeshRenderer::material() {
  if (!instanced_) {
    // Other holders of the shared material keep the original; with none set, a default one is
    // made.
    shared_ = shared_ ? std::make_shared<Material>(*shared_) : std::make_shared<Material>();
    shared_->name += " (Instance)";
    instanced_ = true;
  }
  return *shared_;
}

std::shared_ptr<Mesh> MeshRenderer::activeMesh() const {
  if (filterVersion_ != Scene::StructureVersion()) {
    filter_ = GetComponent<MeshFilter>();
    filterVersion_ = Scene::StructureVersion();
  }
  if (filter_ && filter_->mesh) return filter_->mesh;
  return mesh;
}

namespace {
bool SameBounds(const Bounds& a, const Bounds& b) {
  return a.center == b.center && a.extents == b.extents;
}
}  // namespace

Bounds MeshRenderer::bounds() const {
  auto m = activeMesh();
  Bounds b;
  if (!m) {
    b.center = transform().position();
    return b;
  }
  const uint64_t version = transform().hierarchyVersion();
  // Local bounds are compared too, as a mesh can be edited in place.
  if (boundsVersion_ == version && boundsMesh_ == m.get() && SameBounds(boundsLocal_, m->bounds()))
    return world_;
  boundsMesh_ = m.get();
  boundsLocal_ = m->bounds();
  boundsVersion_ = version;
  Matrix4 w = transform().localToWorldMatrix();
  Vector3 lo = m->bounds().min(), hi = m->bounds().max();
  bool first = true;
  // Rotation can make any corner the outermost, so all eight are transformed.
  for (int i = 0; i < 8; ++i) {
    Vector3 c((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    Vector3 p = Vector3(w * Vector4(c, 1));
    if (first) {
      b.center = p;
      first = false;
    } else {
      b.Encapsulate(p);
    }
  }
  world_ = b;
  return b;
}

}  // namespace engine
