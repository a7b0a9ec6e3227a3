#pragma once
// What every built mesh must be: one normal (of unit length) and one texture coordinate per
// vertex, whole triangles of valid indices, and bounds of the size it was asked for.
#include <gtest/gtest.h>

#include "engine/render/Mesh.h"

namespace testing_support {

inline void ExpectWellFormedMesh(const engine::Mesh& m, engine::Vector3 size) {
  ASSERT_FALSE(m.vertices.empty());
  ASSERT_EQ(m.normals.size(), m.vertices.size());
  ASSERT_EQ(m.uv.size(), m.vertices.size());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  for (auto i : m.indices) ASSERT_LT(i, m.vertices.size());
  for (auto& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-3f);
  engine::Vector3 s = m.bounds().size();
  EXPECT_NEAR(s.x, size.x, 0.02f);
  EXPECT_NEAR(s.y, size.y, 0.02f);
  EXPECT_NEAR(s.z, size.z, 0.02f);
}

}  // namespace testing_support
