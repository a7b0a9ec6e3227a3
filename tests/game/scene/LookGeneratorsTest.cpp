/*
 * Checks generated meshes and pictures by measurable features instead of stored images: meshes by
 * form and size, textures by sampled pixels. The coin's face is built from its height picture, so
 * both are probed at the same points.
 */
#include <gtest/gtest.h>

#include <functional>

#include "game/scene/LookGenerators.h"
#include "support/MeshChecks.h"

using namespace com::quennerbolt::morvantis;
using engine::Mesh;
using engine::Vector3;

TEST(LookGenerators, MeshesAreWellFormedAndOfTheirSize) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> make;
    // Full extents: a coin of radius 0.4 spans 0.8, and the net's 0.02 widens 2 by 1 to 2.02 by
    // 1.02.
    Vector3 size;
  } cases[] = {
      {"coin", [] { return CoinMesh(0.4f, 0.1f, 48, 60); }, {0.8f, 0.1f, 0.8f}},
      {"smooth coin", [] { return CoinMesh(0.3f, 0.05f, 32, 0); }, {0.6f, 0.05f, 0.6f}},
      {"net", [] { return NetGridMesh(2, 1, 8, 4, 0.02f); }, {2.02f, 1.02f, 0.02f}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::ExpectWellFormedMesh(*c.make(), c.size);
  }
}

TEST(LookGenerators, PicturesHaveTheirCharacter) {
  // Pitch markings: thin lines on a mostly clear sheet.
  auto lines = PitchLinesTexture(128, 200);
  int clear = 0, painted = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 128; ++x) (lines->GetPixel(x, y).a < 0.05f ? clear : painted)++;
  // Of the 25600 pixels, at most 4266 may be painted.
  EXPECT_GT(clear, painted * 5);
  EXPECT_GT(painted, 500);

  // The coin's relief rises at the rim and is flat outside the disc; its face is lighter where
  // raised.
  auto h = CoinHeightTexture(128);
  EXPECT_GT(h->GetPixel(64 + 59, 64).r, 0.8f);
  EXPECT_EQ(h->GetPixel(1, 1).r, 0.0f);
  auto face = CoinFaceTexture(*h, engine::Color(0.8f, 0.6f, 0.3f, 1));
  // Walks right from the centre column to the first flat pixel; if none is found, the -1 stops at
  // the assertion before it serves as a coordinate.
  int fx = -1;
  for (int x = 64; x < 100 && fx < 0; ++x)
    if (h->GetPixel(x, 70).r < 0.02f) fx = x;
  ASSERT_GE(fx, 0) << "no flat field inside the rim";
  EXPECT_GT(face->GetPixel(64 + 59, 64).r, face->GetPixel(fx, 70).r + 0.1f);
}
