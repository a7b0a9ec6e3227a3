#include "engine/render/MeshRenderer.h"

namespace engine {

Material& MeshRenderer::material() {
  if (!instanced_) {
    shared_ = shared_ ? std::make_shared<Material>(*shared_) : std::make_shared<Material>();
    shared_->name += " (Instance)";
    instanced_ = true;
  }
  return *shared_;
}

std::shared_ptr<Mesh> MeshRenderer::activeMesh() const {
  if (auto* f = GetComponent<MeshFilter>(); f && f->mesh) return f->mesh;
  return mesh;
}

Bounds MeshRenderer::bounds() const {
  auto m = activeMesh();
  Bounds b;
  if (!m) {
    b.center = transform().position();
    return b;
  }
  Matrix4 w = transform().localToWorldMatrix();
  Vector3 lo = m->bounds().min(), hi = m->bounds().max();
  bool first = true;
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
  return b;
}

}  // namespace engine
