/*
 * Generates meshes and keeps their derived data in step. The factories fill the vertex and index
 * arrays and end in Finish, which names the mesh and calls MarkChanged for a new version, bounds
 * and full-length normals and texture coordinates. Lathe turns a profile around the y axis and is
 * the base of the cylinder, sphere, torus and capsule, which then adjust or rename its result.
 * Code that edits the arrays itself must call MarkChanged afterwards, or version and bounds stay
 * as they were.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {
// Shared by all meshes, so a version is never given out twice, not even to different meshes.
std::atomic<uint64_t> nextVersion{1};
constexpr float kPi = math::Pi;

// Index of the next vertex.
uint32_t Base(const Mesh& m) { return static_cast<uint32_t>(m.vertices.size()); }
// Two triangles a b c, a c d.
void QuadIdx(Mesh& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  m.AddTriangle(a, b, c);
  m.AddTriangle(a, c, d);
}
// Shapes made from Lathe pass through here twice; the second pass replaces the name and measures
// the finished vertices again.
std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m, const char* name) {
  m->name = name;
  m->MarkChanged();
  return m;
}
}  // namespace

namespace {
// A single hook for the whole process: setting another replaces it, and null turns it off.
std::atomic<void (*)(const Mesh*)> meshDestroyedHook{nullptr};
}
// Pushes to all three arrays together, so that one index fits them all, and returns that index.
uint32_t Mesh::AddVertex(const Vector3& position, const Vector3& normal, const Vector2& texcoord) {
  vertices.push_back(position);
  normals.push_back(normal);
  uv.push_back(texcoord);
  return static_cast<uint32_t>(vertices.size() - 1);
}
void Mesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  indices.push_back(a);
  indices.push_back(b);
  indices.push_back(c);
}

void Mesh::SetDestroyedHook(void (*hook)(const Mesh*)) { meshDestroyedHook = hook; }
Mesh::~Mesh() {
  // Loaded once, so the pointer tested is the pointer called even if another thread swaps the
  // hook. The mesh's members still exist while the hook runs.
  if (auto h = meshDestroyedHook.load()) h(this);
}

// The version moves on even for an empty mesh, whose bounds are reset. Otherwise the bounds are
// the box around all vertices, and normals or texture coordinates of the wrong length are cut or
// padded (up, and 0) to match the vertices.
void Mesh::MarkChanged() {
  version_ = nextVersion++;
  if (vertices.empty()) {
    bounds_ = {};
    return;
  }
  Vector3 lo = vertices[0], hi = vertices[0];
  for (auto& v : vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  // For x from 1 to 5 the centre is 3 and the extent 2, half the width.
  bounds_.center = (lo + hi) * 0.5f;
  bounds_.extents = (hi - lo) * 0.5f;
  if (normals.size() != vertices.size()) normals.resize(vertices.size(), Vector3(0, 1, 0));
  if (uv.size() != vertices.size()) uv.resize(vertices.size(), Vector2(0));
}

// Adds the other mesh's geometry, transformed by m. This mesh's own normals and texture
// coordinates must already be as long as its vertices, since the new ones are pushed at the end.
// The other mesh's topology is not looked at, so it should be the same as this one's.
void Mesh::Append(const Mesh& o, const Matrix4& m) {
  // Taken before anything is pushed: with 4 vertices here, the other mesh's index 0 becomes 4.
  uint32_t base = Base(*this);
  // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2 turns
  // (1, 1, 0) into (0.5, 1, 0) before it is normalized.
  glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  for (size_t i = 0; i < o.vertices.size(); ++i) {
    vertices.push_back(Vector3(m * Vector4(o.vertices[i], 1)));
    Vector3 n = i < o.normals.size() ? nm * o.normals[i] : Vector3(0, 1, 0);
    // A normal of almost no length is kept as it is, because normalizing it would divide by zero.
    normals.push_back(glm::length(n) > 1e-12f ? glm::normalize(n) : n);
    uv.push_back(i < o.uv.size() ? o.uv[i] : Vector2(0));
  }
  for (auto idx : o.indices) indices.push_back(base + idx);
  MarkChanged();
}

// Triangle winding: counter-clockwise seen from outside, in the engine's left-handed view the
// renderer does not cull faces, so winding only matters for RecalculateNormals (outward normals).
std::shared_ptr<Mesh> Mesh::Box(const Vector3& size) {
  auto m = std::make_shared<Mesh>();
  Vector3 h = size * 0.5f;
  struct Face {
    Vector3 n, u, v;
  } faces[] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  // Each face gets four vertices of its own, since corners shared between faces could not hold
  // three different normals.
  for (auto& f : faces) {
    uint32_t b = Base(*m);
    // Component-wise products pick the half size along each axis. For size (2, 4, 6) the +x face
    // has its centre at (1, 0, 0), du = (0, 0, -3), dv = (0, 2, 0) and texture coordinates up to 6
    // by 4.
    Vector3 c = f.n * h;
    Vector3 du = f.u * h, dv = f.v * h;
    // Texture coordinates in world units of the face, so tiled textures keep their scale.
    float su = glm::length(f.u * size), sv = glm::length(f.v * size);
    m->AddVertex(c - du - dv, f.n, {0, 0});
    m->AddVertex(c + du - dv, f.n, {su, 0});
    m->AddVertex(c + du + dv, f.n, {su, sv});
    m->AddVertex(c - du + dv, f.n, {0, sv});
    // Winding so that cross(b-a, c-a) points along n.
    if (glm::dot(glm::cross(f.u, f.v), f.n) > 0)
      QuadIdx(*m, b, b + 1, b + 2, b + 3);
    else
      QuadIdx(*m, b, b + 3, b + 2, b + 1);
  }
  return Finish(m, "Box");
}

// Each profile point is (radius, height). With `hard`, every profile segment has two rings of its
// own and a flat normal, giving sharp edges; without it, neighbouring segments share a ring whose
// normal is the mean of theirs. Fewer than two points give an empty mesh.
std::shared_ptr<Mesh> Mesh::Lathe(const std::vector<Vector2>& profile, int segments, bool hard) {
  auto m = std::make_shared<Mesh>();
  segments = std::max(3, segments);
  size_t n = profile.size();
  if (n < 2) return Finish(m, "Lathe");
  // Length along the profile for v coordinates.
  std::vector<float> along(n, 0);
  for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + glm::length(profile[i] - profile[i - 1]);
  // The lower limit avoids dividing by zero when all points coincide. For the profile (1, 0), (1,
  // 3), (2, 3) the lengths are 0, 3, 4, so v is 0, 0.75, 1.
  float total = std::max(1e-6f, along.back());
  // A segment going straight up by 2 gives (2, 0), normalized to (1, 0). Coinciding points have no
  // direction and get (1, 0) as well.
  auto normal2 = [&](size_t i0, size_t i1) {
    Vector2 d = profile[i1] - profile[i0];
    Vector2 nn(d.y, -d.x);  // outward for a profile going up with positive radius
    float l = glm::length(nn);
    return l > 1e-9f ? nn / l : Vector2(1, 0);
  };
  auto ring = [&](Vector2 p, Vector2 nn, float v) {
    uint32_t b = Base(*m);
    // Runs to `segments` inclusive: the last vertex repeats the first one's position but has u =
    // 1, so the texture does not run backwards across the seam.
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * s / segments;
      float ca = std::cos(a), sa = std::sin(a);
      m->AddVertex({p.x * ca, p.y, p.x * sa}, glm::normalize(Vector3(nn.x * ca, nn.y, nn.x * sa)),
                   {static_cast<float>(s) / segments, v});
    }
    return b;
  };
  // Joins two rings of segments + 1 vertices each. At angle 0 the triangle a, d, c goes up (+y)
  // and then around (+z), whose cross product is +x, away from the axis.
  auto strip = [&](uint32_t r0, uint32_t r1) {
    for (int s = 0; s < segments; ++s) {
      uint32_t a = r0 + s, b = r0 + s + 1, c = r1 + s + 1, d = r1 + s;
      // outward winding: (b-a) x (d-a) points outward for rising profile
      m->AddTriangle(a, d, c);
      m->AddTriangle(a, c, b);
    }
  };
  if (hard) {
    for (size_t i = 0; i + 1 < n; ++i) {
      Vector2 nn = normal2(i, i + 1);
      uint32_t r0 = ring(profile[i], nn, along[i] / total);
      uint32_t r1 = ring(profile[i + 1], nn, along[i + 1] / total);
      strip(r0, r1);
    }
  } else {
    // The end points have only one segment and take its normal. A profile that closes on itself is
    // not joined up here.
    std::vector<uint32_t> rings;
    for (size_t i = 0; i < n; ++i) {
      Vector2 nn;
      if (i == 0)
        nn = normal2(0, 1);
      else if (i == n - 1)
        nn = normal2(n - 2, n - 1);
      else
        nn = glm::normalize(normal2(i - 1, i) + normal2(i, i + 1));
      rings.push_back(ring(profile[i], nn, along[i] / total));
    }
    for (size_t i = 0; i + 1 < n; ++i) strip(rings[i], rings[i + 1]);
  }
  return Finish(m, "Lathe");
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments, bool caps) {
  auto m = Lathe({{radius, -height / 2}, {radius, height / 2}}, segments, true);
  if (caps) {
    for (int side = -1; side <= 1; side += 2) {
      // The caps need vertices of their own, as their normals point along y and the side's do not.
      // The centre is c and the rim starts at c + 1.
      uint32_t c = Base(*m);
      Vector3 n(0, static_cast<float>(side), 0);
      m->AddVertex({0, side * height / 2, 0}, n, {0.5f, 0.5f});
      for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * s / segments;
        // `side` mirrors v on the bottom cap: at a quarter turn v is 1 on top and 0 below.
        m->AddVertex({radius * std::cos(a), side * height / 2, radius * std::sin(a)}, n,
                     {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a) * side});
      }
      for (int s = 0; s < segments; ++s) {
        if (side > 0)
          m->AddTriangle(c, c + 2 + s, c + 1 + s);
        else
          m->AddTriangle(c, c + 1 + s, c + 2 + s);
      }
    }
  }
  return Finish(m, "Cylinder");
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int longitude, int latitude) {
  std::vector<Vector2> profile;
  latitude = std::max(2, latitude);
  // Goes from the bottom pole to the top one, so the profile rises as Lathe's outward normals
  // require. A latitude of 4 gives 5 rings, at -90, -45, 0, 45 and 90 degrees.
  for (int i = 0; i <= latitude; ++i) {
    float a = -kPi / 2 + kPi * i / latitude;
    profile.push_back({radius * std::cos(a), radius * std::sin(a)});
  }
  // The cosine of a rounded quarter turn is not exactly 0; this puts the pole rings right on the
  // axis.
  profile.front().x = 0;
  profile.back().x = 0;
  auto m = Lathe(profile, longitude, false);
  // Exact sphere normals (the profile's are approximate at the poles).
  for (size_t i = 0; i < m->vertices.size(); ++i)
    if (glm::length(m->vertices[i]) > 1e-9f) m->normals[i] = glm::normalize(m->vertices[i]);
  return Finish(m, "Sphere");
}

std::shared_ptr<Mesh> Mesh::Plane(float width, float depth, int subdivisions, Vector2 uvScale) {
  auto m = std::make_shared<Mesh>();
  int n = std::max(1, subdivisions);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      float u = static_cast<float>(i) / n, v = static_cast<float>(j) / n;
      m->AddVertex({(u - 0.5f) * width, 0, (v - 0.5f) * depth}, {0, 1, 0},
                   {u * uvScale.x, v * uvScale.y});
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // Rows are n + 1 vertices long. With n = 2, cell i = 1, j = 1 starts at vertex 4 and uses 4,
      // 7, 8, 5, an order that faces up.
      uint32_t a = j * (n + 1) + i;
      QuadIdx(*m, a, a + n + 1, a + n + 2, a + 1);
    }
  return Finish(m, "Plane");
}

std::shared_ptr<Mesh> Mesh::Quad(float width, float height) {
  auto m = std::make_shared<Mesh>();
  Vector3 n(0, 0, -1);
  m->AddVertex({-width / 2, -height / 2, 0}, n, {0, 0});
  m->AddVertex({width / 2, -height / 2, 0}, n, {1, 0});
  m->AddVertex({width / 2, height / 2, 0}, n, {1, 1});
  m->AddVertex({-width / 2, height / 2, 0}, n, {0, 1});
  // Going up first and then right makes the triangles face -z, like the normal.
  QuadIdx(*m, 0, 3, 2, 1);
  return Finish(m, "Quad");
}

std::shared_ptr<Mesh> Mesh::Torus(float R, float r, int segments, int sides) {
  std::vector<Vector2> profile;
  // sides + 1 points: the last falls on the first, which closes the tube, since Lathe does not
  // join the ends of a profile.
  for (int i = 0; i <= sides; ++i) {
    float a = -kPi / 2 - 2 * kPi * i / sides;  // clockwise in (radius, height) so it rises outside
    profile.push_back({R + r * std::cos(a + kPi), r * std::sin(a + kPi)});
  }
  auto m = Lathe(profile, segments, false);
  // Exact normals from the tube centre.
  for (size_t i = 0; i < m->vertices.size(); ++i) {
    Vector3 p = m->vertices[i];
    // The point of the tube's centre circle at the vertex's angle. With R = 3 the vertex (4, 0, 0)
    // gives (3, 0, 0) and so the normal (1, 0, 0). This needs r smaller than R, which keeps
    // vertices off the axis.
    Vector3 radial = glm::normalize(Vector3(p.x, 0, p.z)) * R;
    m->normals[i] = glm::normalize(p - radial);
  }
  return Finish(m, "Torus");
}

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments) {
  std::vector<Vector2> profile;
  // Half the length of the straight part; `height` includes both round ends. Radius 0.5 and height
  // 2 give 0.5, so the ends reach y = -1 and 1. A height below the diameter gives a plain sphere
  // of that radius.
  float half = std::max(0.0f, height / 2 - radius);
  int q = std::max(2, segments / 4);
  for (int i = 0; i <= q; ++i) {
    float a = -kPi / 2 + (kPi / 2) * i / q;
    profile.push_back({radius * std::cos(a), -half + radius * std::sin(a)});
  }
  // The upper half starts at full radius again, and the strip between this point and the lower
  // half's last one is the straight side.
  for (int i = 0; i <= q; ++i) {
    float a = (kPi / 2) * i / q;
    profile.push_back({radius * std::cos(a), half + radius * std::sin(a)});
  }
  profile.front().x = 0;
  profile.back().x = 0;
  return Finish(Lathe(profile, segments, false), "Capsule");
}

// Only the four upright edges are rounded; top and bottom stay flat with sharp rims.
std::shared_ptr<Mesh> Mesh::RoundedBox(const Vector3& size, float corner, int cs) {
  auto m = std::make_shared<Mesh>();
  Vector3 h = size * 0.5f;
  // A larger corner would make the arc centres cross over. At the limit the shorter sides are pure
  // arcs.
  corner = std::clamp(corner, 0.0f, std::min(h.x, h.z));
  cs = std::max(1, cs);
  // Outline in xz, counter-clockwise seen from above.
  std::vector<Vector2> ring;
  std::vector<Vector2> rn;
  Vector2 centers[4] = {{h.x - corner, h.z - corner},
                        {-(h.x - corner), h.z - corner},
                        {-(h.x - corner), -(h.z - corner)},
                        {h.x - corner, -(h.z - corner)}};
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i <= cs; ++i) {
      // Each corner covers its own quarter turn with cs + 1 points: for cs = 2, corner 0 has 0, 45
      // and 90 degrees and corner 1 has 90, 135 and 180. Neighbouring corners meet at the same
      // normal, so the side between them is shaded flat.
      float a = kPi / 2 * c + kPi / 2 * i / cs;
      Vector2 d(std::cos(a), std::sin(a));
      ring.push_back(centers[c] + d * corner);
      rn.push_back(d);
    }
  size_t n = ring.size();
  // Sides.
  uint32_t b = Base(*m);
  float perimeter = 0;
  // One step more than there are points: the first is repeated with u at the full perimeter, so
  // the texture does not jump back to 0 in the last quad.
  for (size_t i = 0; i <= n; ++i) {
    size_t k = i % n;
    if (i > 0) perimeter += glm::length(ring[k] - ring[(i - 1) % n]);
    Vector3 nn(rn[k].x, 0, rn[k].y);
    m->AddVertex({ring[k].x, -h.y, ring[k].y}, nn, {perimeter, 0});
    m->AddVertex({ring[k].x, h.y, ring[k].y}, nn, {perimeter, size.y});
  }
  for (size_t i = 0; i < n; ++i) {
    // Vertices alternate bottom and top, so outline point i has its bottom at b + 2i and its top
    // right after.
    uint32_t a = b + 2 * i;
    QuadIdx(*m, a, a + 2, a + 3, a + 1);
  }
  // Caps (fans from the centre), texture coordinates in world units.
  for (int side = -1; side <= 1; side += 2) {
    uint32_t c = Base(*m);
    Vector3 nn(0, static_cast<float>(side), 0);
    m->AddVertex({0, side * h.y, 0}, nn, {h.x, h.z});
    for (size_t i = 0; i < n; ++i)
      m->AddVertex({ring[i].x, side * h.y, ring[i].y}, nn, {ring[i].x + h.x, ring[i].y + h.z});
    for (size_t i = 0; i < n; ++i) {
      // The fan can wrap round to its first rim vertex, as the caps' texture coordinates depend on
      // position alone and have no seam. A single centre is enough because the outline is convex.
      uint32_t p = c + 1 + i, q2 = c + 1 + (i + 1) % n;
      if (side > 0)
        m->AddTriangle(c, q2, p);
      else
        m->AddTriangle(c, p, q2);
    }
  }
  return Finish(m, "RoundedBox");
}

// A grid in the xy plane, centred on x and standing on y = 0. It counts cells, so there is one
// line more each way: width 4 with 2 columns gives lines at x = -2, 0 and 2.
std::shared_ptr<Mesh> Mesh::LineGrid(float width, float height, int cols, int rows) {
  auto m = std::make_shared<Mesh>();
  m->topology = MeshTopology::Lines;
  cols = std::max(1, cols);
  rows = std::max(1, rows);
  for (int i = 0; i <= cols; ++i) {
    float x = -width / 2 + width * i / cols;
    uint32_t b = Base(*m);
    m->AddVertex({x, 0, 0}, {0, 0, -1}, {0, 0});
    m->AddVertex({x, height, 0}, {0, 0, -1}, {0, 1});
    // With line topology the indices go in pairs, one pair for each line, so AddTriangle does not
    // apply.
    m->indices.push_back(b);
    m->indices.push_back(b + 1);
  }
  for (int j = 0; j <= rows; ++j) {
    float y = height * j / rows;
    uint32_t b = Base(*m);
    m->AddVertex({-width / 2, y, 0}, {0, 0, -1}, {0, 0});
    m->AddVertex({width / 2, y, 0}, {0, 0, -1}, {1, 0});
    m->indices.push_back(b);
    m->indices.push_back(b + 1);
  }
  return Finish(m, "LineGrid");
}

}  // namespace engine
