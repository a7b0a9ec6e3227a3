/*
 * Checks which pixels of the scene buffer ComputeSceneDamage marks for redrawing after renderers
 * move, appear or vanish. The fixture supplies a camera view and a sun; each test builds a list of
 * RendererChange, computes the damage, and projects world points into the buffer to see whether
 * the rectangles hold them. Points that changed must be covered, and distant ones must stay out
 * unless the whole buffer is marked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/render/SceneDamage.h"
#include "support/World.h"

using namespace engine;

namespace {
// A camera above and behind a floor at y = 0, drawing a 640×360 scene buffer (a 1280×720 window
// at half scale), and a sun slanting down.
class SceneDamageCase : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::SetScreenSize(1280, 720);
    auto* go = world.scene().CreateObject("cam");
    go->transform().SetPosition({0, 8, -10});
    go->transform().LookAt({0, 0, 0});
    cam = go->AddComponent<Camera>();
    // Projection times world-to-camera takes world points straight to clip space. The viewport is
    // in buffer pixels, half the window's size on each axis.
    views = {{cam->projectionMatrix() * cam->worldToCameraMatrix(), {0, 0, 640, 360}}};
    sun.on = true;
    sun.lightDir = glm::normalize(Vector3(0.3f, -1, 0.2f));
    sun.floorY = -0.1f;
    sun.margin = 0.05f;
  }
  // The buffer pixel a world point lands on.
  glm::vec2 Pixel(Vector3 p, const DamageView& v) const {
    // Dividing by w gives -1 to 1 across the view, which is then mapped to 0 to 1 and stretched
    // over the viewport. A clip x of 0 lands at 320 in the full view, and at 320 + 160 = 480 in a
    // right half that starts at 320. This holds only for points in front of the camera.
    Vector4 c = v.viewProj * Vector4(p, 1);
    return {v.viewport.x + (c.x / c.w * 0.5f + 0.5f) * v.viewport.z,
            v.viewport.y + (c.y / c.w * 0.5f + 0.5f) * v.viewport.w};
  }
  bool Covered(const SceneDamage& d, Vector3 p) const {
    // A full redraw covers any point, so the rectangles are not looked at.
    if (d.all) return true;
    for (const DamageView& v : views) {
      glm::vec2 px = Pixel(p, v);
      // A rectangle's z and w are its far edges, not included in it, while a viewport's z and w
      // are its width and height.
      for (const PixelRect& r : d.rects)
        if (px.x >= r.x && px.x < r.z && px.y >= r.y && px.y < r.w) return true;
    }
    return false;
  }

  testing_support::World world;
  Camera* cam = nullptr;
  std::vector<DamageView> views;
  ShadowReach sun;
};

Bounds Box(Vector3 center, float half) { return {center, Vector3(half)}; }
// The values come in pairs, before and after: the two boxes, whether each one exists, and whether
// each one casts a shadow. An added box has an empty first half and a removed one an empty second
// half.
RendererChange Moved(Bounds a, Bounds b, bool casts) { return {a, b, true, true, casts, casts}; }
RendererChange Added(Bounds b, bool casts) { return {{}, b, false, true, false, casts}; }
RendererChange Removed(Bounds a, bool casts) { return {a, {}, true, false, casts, false}; }

// Where a shadow of a point falls on the floor.
Vector3 OnFloor(Vector3 p, Vector3 dir) { return p + dir * (p.y / -dir.y); }
}  // namespace

TEST_F(SceneDamageCase, CoversWhatChangedAndItsShadowAndNothingFarAway) {
  const Vector3 far(-4, 0, -3);  // a floor point away from every change below
  const Vector3 high(1, 2, 2);   // a box well above the floor
  // The light's slope is (0.3, -1, 0.2), so falling 2 units moves the point by 0.6 in x and 0.4 in
  // z: (1, 2, 2) lands at (1.6, 0, 2.4).
  const Vector3 shadowOfHigh = OnFloor(high, sun.lightDir);
  struct Case {
    const char* what;
    std::vector<RendererChange> changes;
    bool all;
    std::vector<Vector3> covered, notCovered;
  };
  // The two cases that expect a full redraw list no points, since every point would then count as
  // covered. A box around the camera has parts behind it, where the projection gives no usable
  // pixel.
  const Case cases[] = {
      {"a box moved",
       {Moved(Box({1, 0.1f, 2}, 0.2f), Box({2, 0.1f, 2}, 0.2f), false)},
       false,
       {{1, 0.1f, 2}, {2, 0.1f, 2}},
       {far}},
      {"a caster's shadow falls where the light takes it",
       {Moved(Box(high, 0.2f), Box(high + Vector3(0.3f, 0, 0), 0.2f), true)},
       false,
       {high, shadowOfHigh, shadowOfHigh + Vector3(0.3f, 0, 0)},
       {far}},
      {"a box that casts no shadow damages only itself",
       {Moved(Box(high, 0.2f), Box(high + Vector3(0.3f, 0, 0), 0.2f), false)},
       false,
       {high},
       {shadowOfHigh, far}},
      {"an added box", {Added(Box({-1, 0.1f, 1}, 0.2f), false)}, false, {{-1, 0.1f, 1}}, {far}},
      {"a removed caster and its shadow",
       {Removed(Box(high, 0.2f), true)},
       false,
       {high, shadowOfHigh},
       {far}},
      {"a box out of sight",
       {Moved(Box({40, 0, 2}, 0.2f), Box({41, 0, 2}, 0.2f), false)},
       false,
       {},
       {far, high}},
      {"a box reaching behind the camera", {Added(Box({0, 8, -10}, 1), false)}, true, {}, {}},
      {"a change over most of the screen", {Added(Box({0, 0, 0}, 6), false)}, true, {}, {}},
  };
  for (const Case& c : cases) {
    SceneDamage d = ComputeSceneDamage(c.changes, views, sun, {640, 360});
    EXPECT_EQ(d.all, c.all) << c.what;
    for (Vector3 p : c.covered) EXPECT_TRUE(Covered(d, p)) << c.what;
    for (Vector3 p : c.notCovered) EXPECT_FALSE(Covered(d, p)) << c.what;
    // The number of rectangles is capped at four however many changes come in.
    EXPECT_LE(d.rects.size(), 4u) << c.what;
    // Each rectangle must lie inside the buffer and have some area, so an empty or inverted one
    // fails too.
    for (const PixelRect& r : d.rects) {
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.z <= 640 && r.w <= 360 && r.x < r.z && r.y < r.w)
          << c.what;
    }
  }
}

TEST_F(SceneDamageCase, ABoxPartlyOffScreenIsClippedToTheView) {
  // The camera sees x up to about ±7 at z = 0: a box across the left edge.
  Vector3 edge = cam->ScreenToWorldPoint({0, 360, 10});
  // The box is centred on window pixel (0, 360), which is buffer pixel (0, 180). Part of it
  // therefore projects to negative x and must be cut off at 0.
  SceneDamage d = ComputeSceneDamage({Added(Box(edge, 0.5f), false)}, views, sun, {640, 360});
  ASSERT_FALSE(d.all);
  ASSERT_EQ(d.rects.size(), 1u);
  EXPECT_EQ(d.rects[0].x, 0);
  EXPECT_GT(d.rects[0].z, 0);
  EXPECT_TRUE(Covered(d, edge));
}

TEST_F(SceneDamageCase, ALowSunCannotBeBoundedButWithoutShadowsItDoesNotMatter) {
  // The light falls only 0.01 for each unit it travels sideways, so from height 1 down to the
  // floor at -0.1 a shadow moves about 110 units.
  sun.lightDir = glm::normalize(Vector3(1, -0.01f, 0));
  std::vector<RendererChange> moved = {Moved(Box({1, 1, 2}, 0.2f), Box({1.2f, 1, 2}, 0.2f), true)};
  EXPECT_TRUE(ComputeSceneDamage(moved, views, sun, {640, 360}).all);
  // The change still says that the box casts; switching the sun off alone must make the result
  // small again.
  sun.on = false;
  EXPECT_FALSE(ComputeSceneDamage(moved, views, sun, {640, 360}).all);
}

TEST_F(SceneDamageCase, EachCameraOfTheWindowGetsItsPartAndFarChangesStaySeparate) {
  // Two cameras side by side, each drawing half the buffer.
  Matrix4 vp = views[0].viewProj;
  // Both views use the same matrix, so each box appears once in each half, at the same place
  // within it.
  views = {{vp, {0, 0, 320, 360}}, {vp, {320, 0, 320, 360}}};
  std::vector<RendererChange> changes = {Added(Box({-3, 0.1f, -2}, 0.2f), false),
                                         Added(Box({3, 0.1f, 4}, 0.2f), false)};
  SceneDamage d = ComputeSceneDamage(changes, views, sun, {640, 360});
  ASSERT_FALSE(d.all);
  // Two boxes in two views: four small rectangles, two in each half.
  EXPECT_EQ(d.rects.size(), 4u);
  int left = 0;
  for (const PixelRect& r : d.rects) {
    EXPECT_TRUE(r.z <= 320 || r.x >= 320) << "a rectangle crosses the views' border";
    // Adds one for each rectangle that ends at or before the border at 320.
    left += r.z <= 320;
  }
  EXPECT_EQ(left, 2);
  // Many small changes are merged down to a few rectangles that still hold them all.
  std::vector<RendererChange> many;
  // The centres run from x = -5 to x = 6, one unit apart.
  for (int i = 0; i < 12; ++i) many.push_back(Added(Box({-5.0f + i, 0.1f, 3}, 0.1f), false));
  // Back to a single view over the whole buffer before the next computation; Covered reads the
  // same list.
  views.resize(1);
  views[0].viewport = {0, 0, 640, 360};
  d = ComputeSceneDamage(many, views, sun, {640, 360});
  ASSERT_FALSE(d.all);
  EXPECT_LE(d.rects.size(), 4u);
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(Covered(d, {-5.0f + i, 0.1f, 3})) << i;
}
