// Projection of a screen point onto a plane of the world.
#include <gtest/gtest.h>

#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "game/utils/MouseUtil.h"
#include "support/World.h"

namespace {

using com::quennerbolt::utils::MouseUtil;
using engine::Plane;
using engine::Ray;
using engine::Vector3;

struct RayCase {
  const char* name;
  Ray ray;
  Vector3 expected;
};

TEST(MouseUtil, RayMeetsThePlaneOrGivesTheOrigin) {
  // The second argument is a point on the plane. With a vertical normal only its y matters, so 5
  // and -3 have no effect. The height 0.25 keeps real hits apart from the origin, which is
  // returned for a miss and does not lie on this plane.
  Plane plane({0, 1, 0}, {5, 0.25f, -3});  // horizontal, through y = 0.25
  // In the slanted case the ray falls 4 units, from 4.25 to 0.25, and moves 4 along z on the way,
  // from -4 to 0.
  const RayCase cases[] = {
      {"straight down", Ray({1, 10, 2}, {0, -1, 0}), {1, 0.25f, 2}},
      {"slanted", Ray({0, 4.25f, -4}, {0, -1, 1}), {0, 0.25f, 0}},
      {"from below, upwards", Ray({2, -1.75f, 0}, {0, 1, 0}), {2, 0.25f, 0}},
      {"parallel to the plane", Ray({0, 1, 0}, {1, 0, 0}), {0, 0, 0}},
      {"pointing away", Ray({0, 1, 0}, {0, 1, 0}), {0, 0, 0}},
  };
  for (const auto& c : cases) {
    Vector3 p = MouseUtil::WorldPos(plane, c.ray);
    EXPECT_NEAR(glm::length(p - c.expected), 0.0f, 1e-5f) << c.name;
  }
}

TEST(MouseUtil, ScreenPointGoesThroughTheMainCamera) {
  testing_support::World world;
  engine::Platform::SetScreenSize(1280, 720);
  Plane plane({0, 1, 0}, {0, 0, 0});
  // No camera: nothing to cast from.
  EXPECT_EQ(MouseUtil::WorldPos(plane, Vector3{640, 360, 0}), Vector3(0, 0, 0));

  auto* cam = world.scene().CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0, 6, -6});
  cam->transform().LookAt({0, 0, 0});
  auto* camera = cam->AddComponent<engine::Camera>();
  // A round trip from world to screen and back. It only works for targets on the plane, so all
  // have y = 0. A hit at the origin looks the same as a miss; the other two targets tell them
  // apart.
  for (Vector3 target : {Vector3{0, 0, 0}, Vector3{2, 0, 1}, Vector3{-3, 0, -2}}) {
    Vector3 screen = camera->WorldToScreenPoint(target);
    EXPECT_NEAR(glm::length(MouseUtil::WorldPos(plane, {screen.x, screen.y, 0}) - target), 0.0f,
                1e-3f);
  }
  // Above the horizon the ray never comes down to the board.
  EXPECT_EQ(MouseUtil::WorldPos(plane, Vector3{640, 719, 0} + Vector3{0, 5000, 0}),
            Vector3(0, 0, 0));
}

}  // namespace
