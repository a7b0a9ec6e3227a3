// The playing surface's mesh against the board's walls: no face of it may lie in the plane of a
// wall's face where the two overlap (coplanar faces fight for the pixels: broken stripes of the
// board's colour along the walls' outer faces).
#include <gtest/gtest.h>

#include <cmath>

#include "game/board/Catalogue.h"
#include "game/scene/MainGameSceneLook.h"

using namespace com::quennerbolt::morvantis;

TEST(LookMesh, PlayingSurfaceSharesNoFacePlaneWithAWallAndKeepsItsWholeTop) {
  auto catalogue = Catalogue::Load();
  const BoardLayout& layout = catalogue->layout;
  const BoardPart* surface = PlayingSurface(layout);
  ASSERT_NE(surface, nullptr);
  auto mesh = LookMesh({"box", surface->size, 24}, SurfaceRole::Field, nullptr);
  const engine::Vector3 h = surface->size * 0.5f;
  // The pitch texture spans the part's whole top face.
  float topX = 0, topZ = 0;
  for (size_t i = 0; i < mesh->vertices.size(); ++i)
    if (mesh->normals[i].y > 0.5f) {
      topX = std::max(topX, std::abs(mesh->vertices[i].x));
      topZ = std::max(topZ, std::abs(mesh->vertices[i].z));
    }
  EXPECT_FLOAT_EQ(topX, h.x);
  EXPECT_FLOAT_EQ(topZ, h.z);

  int walls = 0;
  for (const BoardPart& wall : layout.parts) {
    if (wall.role != PartRole::Wall || wall.shape != "box" || wall.rotation != engine::Vector3(0))
      continue;
    ++walls;
    const engine::Vector3 lo = wall.center - wall.size * 0.5f, hi = wall.center + wall.size * 0.5f;
    for (size_t i = 0; i < mesh->vertices.size(); ++i) {
      const engine::Vector3 n = mesh->normals[i];
      if (std::abs(n.y) > 0.5f) continue;  // top and bottom
      const engine::Vector3 p = mesh->vertices[i] + surface->center;
      const bool within = p.y >= lo.y && p.y <= hi.y;
      const bool alongX = std::abs(n.x) > 0.5f && p.z >= lo.z && p.z <= hi.z;
      const bool alongZ = std::abs(n.z) > 0.5f && p.x >= lo.x && p.x <= hi.x;
      if (within && alongX) {
        EXPECT_TRUE(std::abs(p.x - lo.x) > 1e-3f && std::abs(p.x - hi.x) > 1e-3f)
            << wall.name << " shares the plane x = " << p.x;
      }
      if (within && alongZ) {
        EXPECT_TRUE(std::abs(p.z - lo.z) > 1e-3f && std::abs(p.z - hi.z) > 1e-3f)
            << wall.name << " shares the plane z = " << p.z;
      }
    }
  }
  EXPECT_GT(walls, 0);
}
