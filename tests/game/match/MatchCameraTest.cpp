// The match camera through real frames: following the coin from behind the line goal → coin, the
// top-down view, the head-to-head turn, the views and the swoop after a goal.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "game/match/MatchDisplayWorld.h"
#include "game/match/CameraEyeOrientation.h"
#include "game/match/MatchCameraController.h"

namespace {

using namespace display_test;
namespace math = engine::math;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct CameraWorld : MatchDisplayWorld {
  CameraWorld() {
    coin = world.scene().CreateObject("Coin");
    controller->SetCoin(coin);
    auto* camObject = world.scene().CreateObject("Main Camera");
    camObject->SetTag("MainCamera");
    cam = camObject->AddComponent<engine::Camera>();
    camera = camObject->AddComponent<MatchCameraController>();
    state = StartMatch();
  }
  int OrthoIndex() const {
    for (size_t i = 0; i < camera->templates.size(); ++i)
      if (camera->templates[i]->ortho) return static_cast<int>(i);
    return -1;
  }
  engine::GameObject* coin = nullptr;
  engine::Camera* cam = nullptr;
  MatchCameraController* camera = nullptr;
  std::shared_ptr<IMatchState> state;
};

TEST(MatchCamera, TargetLiesOnTheLineFromTheGoalThroughTheCoinBehindAndAbove) {
  CameraWorld w;
  ASSERT_EQ(w.camera->cameraIndex, 1) << "stored default view";
  const CameraTemplate& view = w.camera->CurrentTemplate();
  ASSERT_FLOAT_EQ(view.distance, 5);
  ASSERT_FLOAT_EQ(view.height, 5.5f);
  struct Case {
    Vector3 goal, coin;
  };
  const Case cases[] = {
      {{0, 0, 10}, {0, 0, 6}},    // 4 units in front of the goal
      {{0, 0, -10}, {3, 0, -6}},  // the other goal, coin off the middle
      {{0, 0.5f, 10}, {-2, 0.5f, 2}},
  };
  for (const auto& c : cases) {
    const Vector3 target = w.camera->TargetPosition(c.goal, c.coin);
    const Vector3 along = glm::normalize(c.coin - c.goal);
    const Vector3 ground{target.x, target.y - view.height, target.z};
    // 1.5 × distance = 7.5 units beyond the coin on the line, raised by the height.
    ExpectNear(ground, c.coin + along * 7.5f);
  }

  // Placed at once by a direct update; then following the coin as it moves.
  w.camera->matchController =
      nullptr;  // as if made before the match controller: found on first use
  w.coin->transform().SetPosition({0, 0, 6});
  w.camera->UpdateCamera(true);
  ExpectNear(w.camera->transform().position(), {0, 5.5f, -1.5f});
  EXPECT_FALSE(w.cam->orthographic);
  w.coin->transform().SetPosition({2, 0, 0});
  const Vector3 target = w.camera->TargetPosition(w.controller->goal, {2, 0, 0});
  float before = glm::length(w.camera->transform().position() - target);
  w.world.Frames(10);
  float after = glm::length(w.camera->transform().position() - target);
  EXPECT_LT(after, before);
  EXPECT_GT(after, 0.01f) << "follows gradually";
  w.world.Frames(400);
  ExpectNear(w.camera->transform().position(), target, 1e-2f);
  // It looks towards the goal beyond the coin.
  const Vector3 toGoal = glm::normalize(w.controller->goal - w.camera->transform().position());
  EXPECT_GT(glm::dot(w.camera->transform().forward(), toGoal), 0.9f);
}

TEST(MatchCamera, CoinOnTheGoalItselfGivesAFinitePlace) {
  CameraWorld w;
  w.coin->transform().SetPosition(w.controller->goal);
  w.camera->UpdateCamera(true);
  w.world.Frames(5);
  const Vector3 p = w.camera->transform().position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  // Behind the goal's point on the board's length, towards the middle, raised by the height.
  ExpectNear(p, w.controller->goal + Vector3{0, 5.5f, -7.5f}, 1e-2f);
}

TEST(MatchCamera, StoredViewOutsideTheListShowsTheDefaultViewAndKeepsTheSetting) {
  CameraWorld w;
  Setting::Set(Setting::CameraIndex, 17);
  w.coin->transform().SetPosition({0, 0, 6});
  w.camera->UpdateCamera(true);
  EXPECT_EQ(w.camera->cameraIndex, 1);
  const std::string line = "Stored camera view 17 is not among the " +
                           std::to_string(w.camera->templates.size()) + " views; showing view 1";
  EXPECT_EQ(w.world.log().Count(engine::LogLevel::Error, line), 1u);
  EXPECT_EQ(Setting::Get(Setting::CameraIndex), 17);
  w.world.Frames(3);
}

TEST(MatchCamera, StandsStillWhilePaused) {
  CameraWorld w;
  w.coin->transform().SetPosition({0, 0, 6});
  w.camera->UpdateCamera(true);
  w.coin->transform().SetPosition({3, 0, -4});
  engine::Time::SetTimeScale(0);
  const Vector3 at = w.camera->transform().position();
  w.world.Frames(50);
  ExpectNear(w.camera->transform().position(), at, 1e-6f);
  engine::Time::SetTimeScale(1);
}

TEST(MatchCamera, TopDownViewIsOrthographicLooksStraightDownAndIgnoresTheCoin) {
  CameraWorld w;
  const int top = w.OrthoIndex();
  ASSERT_GE(top, 0);
  const CameraTemplate& view = *w.camera->templates[static_cast<size_t>(top)];
  w.camera->SetTemplate(&view);
  EXPECT_EQ(Setting::Get(Setting::CameraIndex), top);
  EXPECT_TRUE(w.cam->orthographic);
  // Sized to the window (the framing tests check the board fills it), straight above the board.
  EXPECT_GT(w.cam->orthographicSize, 0);
  ExpectNear(w.camera->transform().forward(), {0, -1, 0});
  const Vector3 at = w.camera->transform().position();
  EXPECT_NEAR(at.y, view.distance, 1e-4f);
  w.coin->transform().SetPosition({3, 0, 7});
  w.world.Frames(30);
  ExpectNear(w.camera->transform().position(), at, 1e-6f);
  ExpectNear(w.camera->transform().forward(), {0, -1, 0});

  // Back to a perspective view.
  w.camera->SetTemplate(w.camera->templates[1].get());
  EXPECT_FALSE(w.cam->orthographic);
}

TEST(MatchCamera, ForeignViewKeepsTheViewButStoresTheIndexAgain) {
  CameraWorld w;
  w.camera->cameraIndex = 2;
  ASSERT_FALSE(engine::Prefs::HasKey(Setting::CameraIndex.name));
  CameraTemplate stranger;
  w.camera->SetTemplate(&stranger);
  EXPECT_EQ(w.camera->cameraIndex, 2);
  EXPECT_EQ(Setting::Get(Setting::CameraIndex), 2);
}

TEST(MatchCamera, DirectUpdateRereadsTheStoredView) {
  CameraWorld w;
  Setting::Set(Setting::CameraIndex, 0);
  w.world.Frame();
  EXPECT_EQ(w.camera->cameraIndex, 1) << "a plain update keeps the view";
  w.camera->UpdateCamera(true);
  EXPECT_EQ(w.camera->cameraIndex, 0);
}

TEST(MatchCamera, HeadToHeadTurnsThePictureForPlayerOneOfTwoPeopleOnly) {
  struct Case {
    int head2head;
    ::com::quennerbolt::morvantis::PlayerMode mode;
    int inCharge;
    bool topView;
    bool upsideDown;
  };
  using PM = ::com::quennerbolt::morvantis::PlayerMode;
  const Case cases[] = {
      {1, PM::TwoPlayers, 1, false, true},    {1, PM::TwoPlayers, 0, false, false},
      {1, PM::SinglePlayer, 1, false, false}, {1, PM::TwoPlayers, 1, true, false},
      {-1, PM::TwoPlayers, 1, false, false},  // the option is off unless stored as 1
      {0, PM::TwoPlayers, 1, false, false},
  };
  for (const auto& c : cases) {
    CameraWorld w;
    Setting::Set(Setting::Head2Head, c.head2head);
    w.controller->playerMode = c.mode;
    if (c.inCharge == 1) w.state->Move(0);
    ASSERT_EQ(w.state->CurrentPlayer(), c.inCharge);
    if (c.topView)
      w.camera->SetTemplate(w.camera->templates[static_cast<size_t>(w.OrthoIndex())].get());
    w.coin->transform().SetPosition({0, 0, 6});
    w.world.Frames(3);
    // After the frame's late update the camera is upright; before rendering it may be turned.
    const Vector3 up = w.camera->transform().up();
    const bool flipped = c.topView ? up.z < -0.5f : up.y < 0;
    EXPECT_EQ(flipped, c.upsideDown)
        << "head2head " << c.head2head << " mode " << static_cast<int>(c.mode) << " player "
        << c.inCharge << " top " << c.topView;
    // The next late update sets the rotation afresh: the turn never accumulates.
    w.world.Frames(1);
    const Vector3 again = w.camera->transform().up();
    ExpectNear(again, up, 1e-3f);
  }
}

TEST(MatchCamera, GoalRecordStartsTheSwoopTowardsTheCoin) {
  CameraWorld w;
  w.coin->transform().SetPosition({1, 0, 6});
  w.camera->UpdateCamera(true);
  // The celebration's slow motion (0.5 s of game time at 0.12) starts with the goal.
  engine::Time::SetTimeScale(0.12f);
  w.Publish(MatchEventType::Scored);
  EXPECT_GT(w.camera->goalTimer.load(), 0);
  const Vector3 swoopTarget = Vector3{1, 0, 6} + 2.0f * math::Up;
  float before = glm::length(w.camera->transform().position() - swoopTarget);
  w.world.RunFor(2.0f);
  float after = glm::length(w.camera->transform().position() - swoopTarget);
  EXPECT_LT(after, before);
  engine::Time::SetTimeScale(1);
  w.world.RunFor(1.0f);
  // The swoop ends with the celebration: play resumed, the camera swings back to its place.
  EXPECT_LE(w.camera->goalTimer.load(), 0);
}

TEST(MatchCamera, SpeedUpAfterATurnChangeFollowsFaster) {
  auto distanceAfter = [](float speedTimer) {
    CameraWorld w;
    w.coin->transform().SetPosition({0, 0, 6});
    w.camera->UpdateCamera(true);
    w.coin->transform().SetPosition({3, 0, 0});
    w.camera->speedTimer = speedTimer;
    w.world.Frames(5);
    return glm::length(w.camera->transform().position() -
                       w.camera->TargetPosition(w.controller->goal, {3, 0, 0}));
  };
  EXPECT_LT(distanceAfter(0.5f * 0.5f), distanceAfter(0));
}

TEST(CameraEyeOrientation, FacesAlongTheMainCameraOrAgainstIt) {
  CameraWorld w;
  w.coin->transform().SetPosition({0, 0, 6});
  w.camera->UpdateCamera(true);
  w.world.Frames(400);  // the view settles
  auto* along = w.world.scene().CreateObject("Label")->AddComponent<CameraEyeOrientation>();
  auto* against = w.world.scene().CreateObject("Back")->AddComponent<CameraEyeOrientation>();
  against->negative = true;
  w.world.Frames(2);
  const Vector3 f = w.cam->transform().forward();
  ExpectNear(along->transform().forward(), f, 1e-3f);
  ExpectNear(against->transform().forward(), -f, 1e-3f);
  // Also under the straight top-down view.
  w.camera->SetTemplate(w.camera->templates[static_cast<size_t>(w.OrthoIndex())].get());
  w.world.Frames(2);
  ExpectNear(along->transform().forward(), {0, -1, 0}, 1e-3f);
}

}  // namespace
