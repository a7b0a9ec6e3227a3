// A renderer keeps its world bounds and its object's mesh filter between calls: every change of
// pose, mesh or filter must still show.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "support/World.h"

using namespace engine;

namespace {
// Compares each axis with a small tolerance, since the corners come out of floating-point
// transforms; `what` and the axis number tell which case and side failed.
void ExpectBox(const Bounds& b, Vector3 lo, Vector3 hi, const char* what) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(b.min()[i], lo[i], 1e-5f) << what << " axis " << i;
    EXPECT_NEAR(b.max()[i], hi[i], 1e-5f) << what << " axis " << i;
  }
}
}  // namespace

TEST(RendererBounds, FollowPoseMeshAndFilterChanges) {
  testing_support::World world;
  Scene& s = world.scene();
  auto* parent = s.CreateObject("parent");
  auto* go = s.CreateObject("box", &parent->transform());
  auto* r = go->AddComponent<MeshRenderer>();
  // This mesh and `grown` start with equal sizes, so swapping them later must leave the box
  // unchanged, until the vertices of `grown` are edited.
  r->mesh = Mesh::Box({2, 2, 2});
  auto grown = Mesh::Box({2, 2, 2});
  auto other = Mesh::Box({6, 6, 6});
  auto* top = s.CreateObject("top");
  top->transform().SetLocalPosition({0, 0, 10});
  // Captured by reference: one case creates the filter and the later ones use it, so they cannot
  // run alone or in another order.
  MeshFilter* filter = nullptr;
  struct Case {
    const char* what;
    std::function<void()> change;
    Vector3 lo, hi;
  };
  // The changes add up: each expected box includes every pose and mesh change made by the cases
  // above it.
  const std::vector<Case> cases = {
      {"as made", [] {}, {-1, -1, -1}, {1, 1, 1}},
      {"moved",
       [&] {
         go->transform().SetLocalPosition({5, 0, 0});
       },
       {4, -1, -1},
       {6, 1, 1}},
      {"parent moved",
       [&] {
         parent->transform().SetLocalPosition({0, 3, 0});
       },
       {4, 2, -1},
       {6, 4, 1}},
      {"parent scaled",
       [&] {
         // The scale acts about the parent's position, y = 3: the half height 1 becomes 2, so the
         // box spans 1 to 5. The child's x offset of 5 stays, as x is not scaled.
         parent->transform().SetLocalScale({1, 2, 1});
       },
       {4, 1, -1},
       {6, 5, 1}},
      {"another mesh of the same size", [&] { r->mesh = grown; }, {4, 1, -1}, {6, 5, 1}},
      {"its vertices edited",
       [&] {
         // The half size goes from 1 to 2, and the parent doubles it again in y: 3 - 4 = -1 and 3
         // + 4 = 7. The mesh pointer stays the same here, so a check of the pointer alone would
         // not notice the edit.
         for (auto& v : grown->vertices) v *= 2.0f;
         grown->MarkChanged();
       },
       {3, -1, -2},
       {7, 7, 2}},
      {"a filter added",
       [&] {
         filter = go->AddComponent<MeshFilter>();
         // The filter's mesh goes before the renderer's own: `other` has half size 3, which gives
         // x from 2 to 8 while r->mesh is still `grown`.
         filter->mesh = other;
       },
       {2, -3, -3},
       {8, 9, 3}},
      {"the filter's mesh set",
       [&] {
         filter->mesh = Mesh::Box({1, 1, 1});
       },
       {4.5f, 2, -0.5f},
       {5.5f, 4, 0.5f}},
      {"the filter emptied", [&] { filter->mesh = nullptr; }, {3, -1, -2}, {7, 7, 2}},
      {"the filter given a mesh again", [&] { filter->mesh = other; }, {2, -3, -3}, {8, 9, 3}},
      {"the filter destroyed",
       [&] {
         // A frame runs after the destroy and before the bounds are read; then the renderer's own
         // mesh must count again.
         s.Destroy(filter);
         world.Frame();
       },
       {3, -1, -2},
       {7, 7, 2}},
      {"the parent put under another",
       [&] { parent->transform().SetParent(&top->transform(), false); },
       {3, -1, 8},
       {7, 7, 12}},
      {"that one moved",
       [&] {
         top->transform().SetLocalPosition({0, 0, 20});
       },
       {3, -1, 18},
       {7, 7, 22}},
  };
  // Every answer asked for twice: the second comes from what was kept.
  for (const auto& c : cases) {
    (void)r->bounds();
    // The bounds are read just before the change, so a box is already kept when the change arrives
    // and a stale one would show up below.
    c.change();
    ExpectBox(r->bounds(), c.lo, c.hi, c.what);
    ExpectBox(r->bounds(), c.lo, c.hi, c.what);
  }
  // With the filter gone, the mesh in use is the renderer's own, the one set in the "same size"
  // case.
  EXPECT_EQ(r->activeMesh(), grown);
}
