#pragma once
// Meshes kept on the CPU (positions, normals, texture coordinates, indices) and uploaded to the GPU
// by the renderer on first use or after a change. Procedural builders make the usual shapes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"

namespace engine {

enum class MeshTopology { Triangles, Lines };

class Mesh {
 public:
  Mesh() = default;
  ~Mesh();
  Mesh(const Mesh&) = default;
  Mesh& operator=(const Mesh&) = default;
  // Told when any mesh is destroyed (the renderer frees its GPU copy). Any thread.
  static void SetDestroyedHook(void (*hook)(const Mesh*));

  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector2> uv;
  std::vector<uint32_t> indices;
  MeshTopology topology = MeshTopology::Triangles;

  // Call after editing the arrays: recomputes the bounds and marks the GPU copy stale.
  void MarkChanged();
  const Bounds& bounds() const { return bounds_; }
  uint64_t version() const { return version_; }
  // Appends another mesh transformed by `m` (same topology).
  void Append(const Mesh& other, const Matrix4& m = Matrix4(1));
  // Building by hand: one vertex (its index is returned), one triangle of three indices.
  uint32_t AddVertex(const Vector3& position, const Vector3& normal, const Vector2& texcoord);
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);

  // ---- builders (all centred on the origin unless said otherwise; y is up) ----
  static std::shared_ptr<Mesh> Box(const Vector3& size = {1, 1, 1});
  // Axis along y from -height/2 to +height/2; caps on both ends when `caps`.
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 32,
                                        bool caps = true);
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int longitude = 32, int latitude = 16);
  // In the xz plane facing up, `subdivisions` cells along each side; uv spans 0..uvScale.
  static std::shared_ptr<Mesh> Plane(float width = 10, float depth = 10, int subdivisions = 1,
                                     Vector2 uvScale = {1, 1});
  // A quad in the xy plane facing -z (towards a camera looking along +z), for sprites.
  static std::shared_ptr<Mesh> Quad(float width = 1, float height = 1);
  // Ring in the xz plane around y: `majorRadius` to the tube centre, `minorRadius` of the tube.
  static std::shared_ptr<Mesh> Torus(float majorRadius = 0.5f, float minorRadius = 0.1f,
                                     int segments = 32, int sides = 12);
  // Surface of revolution around y from a profile of (radius, height) points, bottom to top.
  // Points with radius 0 close the surface. Normals follow the profile (smooth unless `hard`).
  static std::shared_ptr<Mesh> Lathe(const std::vector<Vector2>& profile, int segments = 32,
                                     bool hard = false);
  // A capsule along y: total height `height` including the two half-sphere ends.
  static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24);
  // A box with rounded vertical edges (radius `corner`), as for a board frame or a plaque.
  static std::shared_ptr<Mesh> RoundedBox(const Vector3& size, float corner,
                                          int cornerSegments = 6);
  // A grid of lines in the xy plane (width × height, cols × rows cells).
  static std::shared_ptr<Mesh> LineGrid(float width, float height, int cols, int rows);

 private:
  Bounds bounds_;
  uint64_t version_ = 0;
};

}  // namespace engine
