/*
 * Checks the camera's conversions between world, screen and viewport, and the rays it casts
 * through pixels. The fixture fixes the window at 1280 by 720 and gives each test its own world,
 * and the expected numbers follow from that size. Screen points are pixels counted from the bottom
 * left, with z as the distance in front of the camera.
 */
#include <gtest/gtest.h>

#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "support/World.h"

using namespace engine;

namespace {
class CameraMath : public ::testing::Test {
 protected:
  void SetUp() override { Platform::SetScreenSize(1280, 720); }
  // The position is set before `LookAt`, because the direction depends on where the object stands.
  Camera* MakeCamera(Vector3 pos, Vector3 lookAt) {
    auto* go = world.scene().CreateObject("cam");
    go->transform().SetPosition(pos);
    go->transform().LookAt(lookAt);
    return go->AddComponent<Camera>();
  }
  testing_support::World world;
};

// `eps` bounds each axis on its own, not the distance between the points.
void ExpectNear(Vector3 a, Vector3 b, float eps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST_F(CameraMath, ScreenWorldRoundTripsForBothProjections) {
  Camera* cam = MakeCamera({1, 6, -9}, {0, 0, 1});
  const Vector3 points[] = {
      {640, 360, 5}, {0, 0, 0.5f}, {1280, 720, 30}, {100, 650, 12}, {1279, 1, 3}};
  for (bool ortho : {false, true}) {
    cam->orthographic = ortho;
    cam->orthographicSize = 4;
    for (Vector3 s : points) {
      SCOPED_TRACE(::testing::Message()
                   << (ortho ? "ortho " : "persp ") << s.x << "," << s.y << "," << s.z);
      Vector3 w = cam->ScreenToWorldPoint(s);
      // The tolerance grows with the distance: 0.002 up to z = 1, but 0.06 at z = 30.
      ExpectNear(cam->WorldToScreenPoint(w), s, 2e-3f * std::max(1.0f, s.z));
    }
  }
}

TEST_F(CameraMath, PerspectiveEdgesFollowTheFieldOfView) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1});
  cam->fieldOfView = 90;
  // The top centre of the screen at distance 10 lies 10 units up (tan 45° = 1).
  ExpectNear(cam->ScreenToWorldPoint({640, 720, 10}), {0, 10, 10}, 1e-3f);
  // The field of view is the vertical angle, so the half width is the half height times the
  // aspect: 10 * 1280 / 720, about 17.8.
  ExpectNear(cam->ScreenToWorldPoint({1280, 360, 10}), {10 * 1280.0f / 720, 0, 10}, 1e-3f);
  // A point behind the camera reports a negative distance.
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0);
}

TEST_F(CameraMath, OrthographicTopDownView) {
  Camera* cam = MakeCamera({0, 10, 0}, {0, 0, 0.0001f});
  // Replaces the rotation from `MakeCamera`, whose target lies slightly off the vertical, with an
  // exact quarter turn downwards.
  cam->transform().SetRotation(math::Euler(90, 0, 0));
  cam->orthographic = true;
  cam->orthographicSize = 5;
  // Looking straight down: the top of the screen is +z, half-height 5 units.
  ExpectNear(cam->ScreenToWorldPoint({640, 720, 10}), {0, 0, 5}, 1e-3f);
  ExpectNear(cam->ScreenToWorldPoint({640, 360, 10}), {0, 0, 0}, 1e-3f);
  Ray a = cam->ScreenPointToRay({10, 10, 0}), b = cam->ScreenPointToRay({900, 500, 0});
  // Without perspective, rays through different pixels are parallel and differ only in origin.
  ExpectNear(a.direction, b.direction, 1e-5f);
  ExpectNear(a.direction, {0, -1, 0}, 1e-5f);
}

TEST_F(CameraMath, RayThroughAProjectedPointHitsIt) {
  Camera* cam = MakeCamera({0, 8, -10}, {0, 0, 0});
  Plane board(math::Up, Vector3(0, 0, 0));
  for (Vector3 target : {Vector3(0, 0, 0), Vector3(2.5f, 0, 3), Vector3(-2, 0, -4)}) {
    Vector3 s = cam->WorldToScreenPoint(target);
    Ray ray = cam->ScreenPointToRay(s);
    float enter = 0;
    ASSERT_TRUE(board.Raycast(ray, enter));
    ExpectNear(ray.GetPoint(enter), target, 2e-3f);
  }
  // A ray going up never meets the board.
  float enter = 0;
  // Starts one unit above the board and leads away from it.
  Ray up({0, 1, 0}, {0, 1, 0});
  EXPECT_FALSE(board.Raycast(up, enter));
}

TEST_F(CameraMath, ViewportRectAndMainCamera) {
  Camera* left = MakeCamera({0, 0, -5}, {0, 0, 0});
  Camera* right = MakeCamera({0, 0, -5}, {0, 0, 0});
  // The rect is x, y, width and height as parts of the window, here its right half. It is 0.5 *
  // 1280 = 640 pixels wide and begins at pixel 640, so that pixel is viewport x = 0 and viewport x
  // = 1 is pixel 1280.
  right->rect = {0.5f, 0, 0.5f, 1};
  EXPECT_EQ(right->pixelWidth(), 640);
  ExpectNear(right->ScreenToViewportPoint({640, 360, 1}), {0, 0.5f, 1}, 1e-5f);
  ExpectNear(right->ViewportToScreenPoint({1, 1, 0}), {1280, 720, 0}, 1e-3f);
  EXPECT_EQ(Camera::main(), left);  // none tagged: the first
  right->gameObject().SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), right);
  // A disabled camera does not count even with the tag, so the choice falls back to the untagged
  // one.
  right->SetEnabled(false);
  EXPECT_EQ(Camera::main(), left);
}
