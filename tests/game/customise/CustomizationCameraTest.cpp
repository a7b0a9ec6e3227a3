// The customisation camera through real frames: it starts where the camera is, eases each frame
// the fraction speed × frame time of the way (angles the short way round, on unscaled time),
// ignores a viewpoint past its list, and a viewpoint built to look at a subject beside the panel
// shows the subject at that place of the view.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "game/customise/CustomizationCamera.h"
#include "support/World.h"

namespace {

using namespace com::quennerbolt::morvantis;
using customise::CustomizationCamera;
using customise::CustomizeCameraSetup;
using engine::Vector3;

struct CameraWorld {
  testing_support::World world{0.02f};
  engine::Camera* camera = nullptr;
  CustomizationCamera* eased = nullptr;

  CameraWorld() {
    engine::Platform::SetScreenSize(1280, 720);
    auto* go = world.scene().CreateObject("Camera");
    go->SetTag("MainCamera");
    camera = go->AddComponent<engine::Camera>();
    camera->fieldOfView = 45;
    go->transform().SetPosition({0, 5, -10});
    auto* screen = world.scene().CreateObject("Screen");
    screen->SetActive(false);
    eased = screen->AddComponent<CustomizationCamera>();
    eased->speed = 5;
    eased->setups = {CustomizeCameraSetup{{10, 5, -10}, {30, 350, 0}},
                     CustomizeCameraSetup{{0, 20, 0}, {90, 10, 0}}};
    screen->SetActive(true);
  }
  Vector3 Position() const { return camera->transform().position(); }
};

}  // namespace

TEST(CustomizationCamera, EasesFromWhereTheCameraIsTowardsItsViewpoint) {
  CameraWorld w;
  EXPECT_NEAR(glm::length(w.eased->current().position - Vector3(0, 5, -10)), 0, 1e-4f)
      << "it starts from the camera's own place, not from the origin";
  w.world.Frame();
  // One frame: a tenth of the way (5 × 0.02 s).
  EXPECT_NEAR(w.Position().x, 1.0f, 1e-3f);
  EXPECT_NEAR(w.eased->current().rotation.y, -1.0f, 1e-3f) << "0° to 350° is 10° the short way";
  w.world.Frames(200);
  EXPECT_NEAR(w.Position().x, 10, 1e-2f);

  struct Case {
    const char* name;
    int index;
    int wantTarget;
  };
  const Case cases[] = {{"the next viewpoint", 1, 1}, {"past the list", 2, 1}, {"negative", -1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    w.eased->SetPosition(c.index);
    EXPECT_EQ(w.eased->target(), c.wantTarget);
  }
  w.world.Frames(200);
  EXPECT_NEAR(glm::length(w.Position() - Vector3(0, 20, 0)), 0, 1e-2f);
  // The same on a paused game: unscaled time drives it.
  engine::Time::SetTimeScale(0);
  w.eased->SetPosition(0);
  w.world.Frame();
  EXPECT_GT(w.Position().x, 0.5f);
  engine::Time::SetTimeScale(1);
}

TEST(CustomizationCamera, AViewpointTurnedAsideShowsItsSubjectBesideTheCentre) {
  CameraWorld w;
  const Vector3 subject{2, 0, 3};
  struct Case {
    Vector3 eye;
    float across, up;  // fractions of the half-width right of the centre, of the half-height up
  };
  const float halfHeight = std::tan(22.5f * engine::math::Deg2Rad);
  const float halfWidth = halfHeight * w.camera->aspect();
  const Case cases[] = {
      {{-8, 6, -9}, 0, 0},        {{-8, 6, -9}, 0.63f, 0},    {{-6, 15, -9}, 0.63f, 0},
      {{9, 1, 12}, 0.3f, 0},      {{2, -3, -4}, 0.5f, 0},     {{-8, 6, -9}, 0, 0.45f},
      {{-6, 15, -9}, 0.2f, 0.5f}, {{4, 2, -6}, -0.4f, -0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.across << ", " << c.up);
    const auto s =
        CustomizeCameraSetup::Looking(c.eye, subject, c.across * halfWidth, c.up * halfHeight);
    w.camera->transform().SetPosition(s.position);
    w.camera->transform().SetRotation(s.Rotation());
    const Vector3 v = w.camera->WorldToViewportPoint(subject);
    EXPECT_NEAR(v.x, 0.5f + c.across / 2, 0.005f);
    EXPECT_NEAR(v.y, 0.5f + c.up / 2, 0.005f);
    EXPECT_GT(v.z, 0) << "in front of the camera";
    EXPECT_NEAR(s.rotation.z, 0, 1e-6f) << "no roll";
  }
}
