// The pointer input in the real match scene: the match controller enables it for the person in
// charge, a drag strikes the real coin on the real board, the controller's Shot() hands the turn on
// and the same pointer serves the second person of a two-person match.
#include <gtest/gtest.h>

#include <memory>

#include "engine/physics/Rigidbody.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "game/board/Catalogue.h"
#include "game/board/CoinContainer.h"
#include "game/controller/PointerInputController.h"
#include "game/match/MatchController.h"
#include "game/match/MatchState.h"
#include "game/scene/MatchScene.h"
#include "support/World.h"

namespace {

namespace m = com::quennerbolt::morvantis;
using engine::Vector2;
using engine::Vector3;
using m::controller::PointerState;

class MatchPointer : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Platform::SetScreenSize(1280, 720);
    scene = std::make_unique<m::scene::MatchScene>(world.engine());
    // A view of the board from behind goal 0, as a person holding the phone sees it.
    auto* cam = world.scene().CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 9, -11});
    cam->transform().LookAt({0, 0, 0});
    camera = cam->AddComponent<engine::Camera>();
    world.Frame();
  }
  void TearDown() override { scene.reset(); }

  m::MatchController& mc() { return *scene->match; }
  m::controller::PointerInputController& pointer() { return *scene->pointer; }
  engine::Rigidbody& body() { return *mc().CurrentCoin()->Body; }
  Vector3 CoinPosition() { return mc().CurrentCoin()->transform().position(); }
  Vector2 Screen(const Vector3& p) {
    Vector3 s = camera->WorldToScreenPoint(p);
    return {s.x, s.y};
  }
  bool WaitForTurn(int player) {
    return world.RunUntil(
        [&] {
          return mc().turnController == m::TurnController::Playing &&
                 mc().MatchState()->CurrentPlayer() == player && pointer().IsEnabled() &&
                 body().IsSleeping();
        },
        30);
  }
  // Presses behind the coin, pulls back `distance` units towards -z and holds there, then lets go.
  void PullBackAndRelease(float distance) {
    Vector3 c = CoinPosition();
    Vector2 from = Screen(c + Vector3{0, 0, -0.5f});
    Vector2 to = Screen(c + Vector3{0, 0, -distance});
    world.input().MouseDown(from);
    for (int i = 0; i < 10; ++i) world.input().MouseMove(from);
    for (int i = 1; i <= 5; ++i) world.input().MouseMove(from + (to - from) * (i / 5.0f));
    world.input().MouseMove(to);
    while (!world.input().Empty()) world.Frame();
    ASSERT_EQ(pointer().State(), PointerState::Aiming);
    world.input().MouseUp(to);
    world.Frame();
  }

  testing_support::World world{0.02f};
  std::unique_ptr<m::scene::MatchScene> scene;
  engine::Camera* camera = nullptr;
};

TEST_F(MatchPointer, DragStrikesTheCoinAndBothPeopleShareThePointer) {
  const auto& tuning = m::Catalogue::Current()->physics.pointer;
  mc().PlayerCount = 2;
  mc().Mode = m::MatchMode::Match;
  mc().StartGame(false);
  ASSERT_TRUE(WaitForTurn(0));
  int first = mc().MatchState()->CurrentPlayer();

  // A pull to the middle of the accepted length: power 0.25 with the default sensitivity.
  float mid = (tuning.distanceLimit.min + tuning.distanceLimit.max) / 2;
  Vector3 before = CoinPosition();
  PullBackAndRelease(mid);
  EXPECT_NEAR(pointer().PowerPercentage(), 0.25f, 1e-3f);
  EXPECT_FALSE(pointer().IsEnabled());  // Shot() took the input away
  EXPECT_EQ(pointer().State(), PointerState::NotStarted);
  // The impulse tuning.force.max × 0.25 on the catalogue's coin, forwards along +z.
  Vector3 v = body().velocity();
  EXPECT_NEAR(v.z, tuning.force.max * 0.25f / body().mass(), 1e-2f);
  EXPECT_NEAR(v.x, 0.0f, 1e-3f);
  world.RunFor(0.5f);
  EXPECT_GT(CoinPosition().z, before.z + 0.2f);

  // When the coin has come to rest the second person takes the same pointer.
  ASSERT_TRUE(WaitForTurn(1 - first));
  EXPECT_EQ(mc().MatchState()->CurrentPlayer(), 1 - first);
  EXPECT_TRUE(pointer().IsEnabled());
}

TEST_F(MatchPointer, PauseTakesTheInputAwayAndResumeGivesItBack) {
  mc().PlayerCount = 2;
  mc().StartGame(false);
  ASSERT_TRUE(WaitForTurn(0));
  Vector3 c = CoinPosition();
  Vector2 at = Screen(c + Vector3{0, 0, -1});
  world.input().MouseDown(at);
  world.Frame();
  ASSERT_EQ(pointer().State(), PointerState::Pressed);
  mc().Pause();
  EXPECT_FALSE(pointer().IsEnabled());
  EXPECT_EQ(pointer().State(), PointerState::NotStarted);
  world.input().MouseUp(at);
  world.Frames(5);
  mc().Resume();
  EXPECT_TRUE(pointer().IsEnabled());
  world.Frames(5);
  EXPECT_EQ(pointer().State(), PointerState::NotStarted);
  EXPECT_LT(glm::length(body().velocity()), 1e-2f);
}

}  // namespace
