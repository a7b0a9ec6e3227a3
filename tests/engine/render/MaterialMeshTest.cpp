/*
 * Covers what renderers draw with: materials, meshes, textures and the reduction of images for
 * mipmaps. The material tests follow one object from being shared by two renderers to being copied
 * for one of them and shared again. The mesh and mipmap tests run tables of small inputs whose
 * results can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderInternal.h"
#include "support/MeshChecks.h"
#include "support/World.h"

using namespace engine;

TEST(Material, SharedUntilARendererAsksForItsOwn) {
  testing_support::World world;
  auto shared = Material::Lit(Color(1, 0, 0, 1));
  auto* a = world.scene().CreateObject("a")->AddComponent<MeshRenderer>();
  auto* b = world.scene().CreateObject("b")->AddComponent<MeshRenderer>();
  a->SetSharedMaterial(shared);
  b->SetSharedMaterial(shared);

  // Changed after both renderers received it: `b` sees the new colour because it holds the same
  // object, not a copy.
  shared->SetColor("_GradientA", Color(0, 1, 0, 1));
  EXPECT_EQ(b->sharedMaterial()->GetColor("_GradientA"), Color(0, 1, 0, 1));

  // The first call to `material()` gives `a` its own copy and puts it in place of the shared one,
  // so the writes through `own` below must not show in `shared` or in `b`.
  Material& own = a->material();
  EXPECT_TRUE(a->hasInstancedMaterial());
  EXPECT_NE(a->sharedMaterial(), shared);
  EXPECT_EQ(&a->material(), &own);  // made once
  own.SetColor(Color(0, 0, 1, 1));
  own.SetFloat("_GradientLerp", 7);
  own.SetTextureOffset("_MetalTex", {0.25f, 0.5f});
  EXPECT_EQ(shared->color(), Color(1, 0, 0, 1));
  EXPECT_EQ(b->sharedMaterial()->GetFloat("_GradientLerp"), 0);
  EXPECT_EQ(own.GetColor("_GradientA"), Color(0, 1, 0, 1));  // copied from the shared one
  EXPECT_EQ(own.GetTextureOffset("_MetalTex"), Vector2(0.25f, 0.5f));
  EXPECT_EQ(shared->GetTextureOffset("_MetalTex"), Vector2(0, 0));

  // Putting a shared material back ends the instance.
  a->SetSharedMaterial(shared);
  // `own` refers to the instance that was just replaced, so it is not used from here on.
  EXPECT_FALSE(a->hasInstancedMaterial());
  EXPECT_EQ(a->sharedMaterial(), shared);
}

TEST(Material, UnsetPropertiesReadAsDefaults) {
  Material m(ShaderKind::Gradient);
  EXPECT_EQ(m.GetColor("_GradientB"), Color(1, 1, 1, 1));
  EXPECT_EQ(m.GetFloat("_GradientLerp"), 0);
  EXPECT_EQ(m.GetTexture("_MetalTex"), nullptr);
  EXPECT_EQ(m.GetTextureScale("_MetalTex"), Vector2(1, 1));
  // The reads above returned defaults without creating the property.
  EXPECT_FALSE(m.HasProperty("_GradientLerp"));
  m.SetInt("_GradientLerp", 3);
  EXPECT_TRUE(m.HasProperty("_GradientLerp"));
  // Integers and floats share one property: the 3 set as an integer is read back as a float.
  EXPECT_EQ(m.GetFloat("_GradientLerp"), 3);
}

TEST(Mesh, BuildersMakeWellFormedMeshes) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> make;
    Vector3 size;
  };
  // The sizes follow from the arguments. The torus has a ring radius of 1 and a tube radius of
  // 0.25, so it is 2 * (1 + 0.25) = 2.5 across and 2 * 0.25 = 0.5 high. The capsule's height of 3
  // includes its round ends. The rounded box asks for a radius of 0.3, more than half its height
  // of 0.5, and must still keep its outer size.
  const Case cases[] = {
      {"box",
       [] {
         return Mesh::Box({2, 1, 3});
       },
       {2, 1, 3}},
      {"cylinder", [] { return Mesh::Cylinder(0.5f, 2, 24); }, {1, 2, 1}},
      {"sphere", [] { return Mesh::Sphere(1, 24, 12); }, {2, 2, 2}},
      {"plane", [] { return Mesh::Plane(4, 6, 3); }, {4, 0, 6}},
      {"torus", [] { return Mesh::Torus(1, 0.25f, 24, 12); }, {2.5f, 0.5f, 2.5f}},
      {"capsule", [] { return Mesh::Capsule(0.5f, 3, 16); }, {1, 3, 1}},
      {"rounded box",
       [] {
         return Mesh::RoundedBox({2, 0.5f, 4}, 0.3f);
       },
       {2, 0.5f, 4}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::ExpectWellFormedMesh(*c.make(), c.size);
  }
  auto lines = Mesh::LineGrid(2, 1, 4, 2);
  EXPECT_EQ(lines->topology, MeshTopology::Lines);
  // Four cells by two need 5 + 3 lines, since each direction has a closing line, and each line
  // takes two indices: 16 in all.
  EXPECT_EQ(lines->indices.size(), 2u * (5 + 3));
}

TEST(Mesh, RendererBoundsFollowTheTransform) {
  testing_support::World world;
  auto* go = world.scene().CreateObject("box");
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh = Mesh::Box({1, 1, 1});
  go->transform().SetPosition({3, 0, 0});
  go->transform().SetLocalScale({2, 1, 1});
  // The bounds are in world space: the unit box is scaled to 2 along x, then centred at 3.
  Bounds b = r->bounds();
  EXPECT_NEAR(b.center.x, 3, 1e-5f);
  EXPECT_NEAR(b.size().x, 2, 1e-5f);
  // Changing a mesh gives it a new version, so the GPU copy is refreshed.
  uint64_t v = r->mesh->version();
  r->mesh->vertices[0].x += 1;
  // The vertex is written straight into the array, so this call has to announce the edit.
  r->mesh->MarkChanged();
  EXPECT_NE(r->mesh->version(), v);
}

TEST(Texture, ProceduralTexturesHaveTheirCharacter) {
  auto flat = std::make_shared<Texture>(16, 16, Color(0.5f, 0.5f, 0.5f, 1));
  auto n = Texture::NormalMap(*flat);
  Color c = n->GetPixel(8, 8);
  // A flat texture has no slopes, so each normal is (0, 0, 1). Stored as n * 0.5 + 0.5, that gives
  // red 0.5 and blue 1.
  EXPECT_NEAR(c.r, 0.5f, 0.01f);
  EXPECT_NEAR(c.b, 1.0f, 0.01f);
  // Normals are directions, not colours, so they must not go through the sRGB conversion when
  // sampled.
  EXPECT_FALSE(n->srgb);

  // Same seed, same wood; a different seed, different wood.
  auto w1 = Texture::Wood(64, Color(1, 0.8f, 0.5f), Color(0.5f, 0.3f, 0.1f), 4, 1);
  auto w2 = Texture::Wood(64, Color(1, 0.8f, 0.5f), Color(0.5f, 0.3f, 0.1f), 4, 1);
  // Only the last argument, the seed, differs from the two calls above.
  auto w3 = Texture::Wood(64, Color(1, 0.8f, 0.5f), Color(0.5f, 0.3f, 0.1f), 4, 2);
  EXPECT_EQ(w1->pixels(), w2->pixels());
  EXPECT_NE(w1->pixels(), w3->pixels());
}

// The low tier's mipmap levels: the mean of each 2×2 block (rounded), a side of one texel kept,
// an odd side dropping its last texel as GL sizes levels.
TEST(Mipmaps, EachLevelIsTheMeanOfTheBlocksAbove) {
  using engine::render::HalfSizeRgba;
  struct Case {
    int w, h;
    std::vector<uint8_t> grey;  // one value per texel, put in all four channels
    int ow, oh;
    std::vector<uint8_t> expected;
  };
  // In the 4×2 row the left block is 0, 4, 8, 12 with mean 6, and the right one is 100, 100, 0,
  // 255 with mean 113.75, rounded to 114. The 3×3 row loses its last column and row, so only the
  // four nines count. In the 1×4 row pairs are averaged instead of blocks, and 35.5 rounds up to
  // 36. The 5×1 row drops the 250.
  const Case cases[] = {
      {2, 2, {0, 10, 20, 31}, 1, 1, {15}},
      {4, 2, {0, 4, 100, 100, 8, 12, 0, 255}, 2, 1, {6, 114}},
      {3, 3, {9, 9, 200, 9, 9, 200, 200, 200, 200}, 1, 1, {9}},
      {1, 4, {10, 20, 30, 41}, 1, 2, {15, 36}},
      {5, 1, {0, 2, 4, 6, 250}, 2, 1, {1, 5}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> rgba;
    for (uint8_t g : c.grey) rgba.insert(rgba.end(), {g, g, g, g});
    int ow = 0, oh = 0;
    // `ow` and `oh` are filled in by the call with the size of the new level.
    std::vector<uint8_t> out = HalfSizeRgba(rgba.data(), c.w, c.h, ow, oh);
    EXPECT_EQ(ow, c.ow) << c.w << "x" << c.h;
    EXPECT_EQ(oh, c.oh) << c.w << "x" << c.h;
    std::vector<uint8_t> expected;
    for (uint8_t g : c.expected) expected.insert(expected.end(), {g, g, g, g});
    EXPECT_EQ(out, expected) << c.w << "x" << c.h;
  }
}
