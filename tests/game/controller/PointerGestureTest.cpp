// Pointer gestures through scripted input, real frames and real physics.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PointerWorld.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"

namespace pointer_test {
namespace {

using engine::Touch;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

constexpr float kEps = 1e-3f;

class PointerGesture : public ::testing::Test {
 protected:
  void SetUp() override { w.pointer().Enable(); }
  Vector3 CoinPos() { return w.coin().transform().position(); }
  float DistanceToCoin(const Vector3& p) {
    Vector3 d = p - CoinPos();
    d.y = 0;
    return glm::length(d);
  }
  PointerWorld w;
};

TEST_F(PointerGesture, TapShorterThanTriggerDelayShootsNothing) {
  Vector2 at = w.AtDistance(3);
  w.input().MouseDown(at);
  w.world().Frame();
  EXPECT_EQ(w.pointer().State(), PointerState::Pressed);
  for (int i = 0; i < 5; ++i) {  // 0.1 s, below the 0.15 s trigger delay
    w.input().MouseMove(at);
    w.world().Frame();
  }
  EXPECT_EQ(w.pointer().State(), PointerState::Pressed);
  w.Release(at);
  EXPECT_EQ(w.pointer().State(), PointerState::NotStarted);
  w.world().Frames(10);
  EXPECT_EQ(w.table().shots, 0);
  EXPECT_LT(glm::length(w.body().velocity()), kEps);
  EXPECT_EQ(w.pointer().Magnitude(), 0.0f);
}

TEST_F(PointerGesture, PressHeldPastTriggerDelayStartsAiming) {
  Vector2 at = w.AtDistance(3);
  w.input().MouseDown(at);
  w.world().Frame();
  int frames = 0;
  while (w.pointer().State() == PointerState::Pressed && frames < 20) {
    w.input().MouseMove(at);
    w.world().Frame();
    ++frames;
  }
  EXPECT_EQ(w.pointer().State(), PointerState::Aiming);
  // The delay runs in unscaled time: more than 0.15 s, so the eighth frame of 0.02 s.
  EXPECT_EQ(frames, 8);
  EXPECT_NEAR(glm::length(w.pointer().Start() - CoinPos()), 0.0f, kEps);
}

TEST_F(PointerGesture, DragShortOfMinimumShowsCancelAndShootsNothing) {
  Vector2 near = w.AtDistance(0.6f);
  w.PressAndAim(w.AtDistance(0.5f), near);
  ASSERT_EQ(w.pointer().State(), PointerState::Aiming);
  EXPECT_EQ(w.pointer().Magnitude(), 0.0f);
  EXPECT_EQ(w.pointer().PowerPercentage(), 0.0f);
  // The marker stays at the minimum distance, on the line from the coin through the finger.
  EXPECT_NEAR(DistanceToCoin(w.pointer().Pointer()), 1.0f, kEps);
  EXPECT_NEAR(w.pointer().Direction().z, 1.0f, kEps);
  w.Release(near);
  EXPECT_EQ(w.pointer().State(), PointerState::NotStarted);
  w.world().Frames(10);
  EXPECT_EQ(w.table().shots, 0);
  EXPECT_LT(glm::length(w.body().velocity()), kEps);
}

TEST_F(PointerGesture, FullLengthDragGivesFullPowerAndShootsAlongTheAim) {
  Vector3 towards = glm::normalize(Vector3{1, 0, -2});
  Vector2 far = w.AtDistance(6, towards);
  w.PressAndAim(w.AtDistance(2, towards), far, 10, 15);  // 0.2 s at full length: past the dead time
  ASSERT_EQ(w.pointer().State(), PointerState::Aiming);
  EXPECT_EQ(w.pointer().PowerPercentage(), 1.0f);
  EXPECT_NEAR(w.pointer().Magnitude(), 4.0f, kEps);
  EXPECT_NEAR(DistanceToCoin(w.pointer().Pointer()), 4.0f, kEps);
  Vector3 dir = w.pointer().Direction();
  EXPECT_NEAR(glm::length(dir - (-towards)), 0.0f, kEps);
  // The boost acts through the impact point alone: the strength is force.max × power.
  EXPECT_GT(w.pointer().Boost(), 0.0f);
  EXPECT_NEAR(w.pointer().ShotStrenght(), 4.0f, kEps);

  w.Release(far);
  EXPECT_EQ(w.table().shots, 1);
  EXPECT_EQ(w.pointer().State(), PointerState::NotStarted);
  EXPECT_FALSE(w.pointer().IsEnabled());  // the game controller disables it on Shot()
  // An impulse of 4 on a coin of 0.6: a velocity of 4 / 0.6 along the aim, at once.
  Vector3 v = w.table().velocityAtShot;
  EXPECT_NEAR(glm::length(v - dir * (4.0f / PointerWorld::kCoinMass)), 0.0f, 1e-2f);
  // Real physics carries the coin along the aim.
  w.world().Frames(10);
  Vector3 moved = CoinPos();
  moved.y = 0;
  EXPECT_GT(glm::length(moved), 0.5f);
  EXPECT_GT(glm::dot(glm::normalize(moved), dir), 0.99f);
}

TEST_F(PointerGesture, HeldAtFullLengthTheBoostCycles) {
  Vector2 far = w.AtDistance(6);
  w.PressAndAim(far, far, 8, 0);  // aiming starts in the 8th frame of the hold; no aim step yet
  std::vector<float> boost;       // one reading per frame from the first aim step at full length
  for (int i = 0; i < 80; ++i) {
    w.input().MouseMove(far);
    w.world().Frame();
    if (w.pointer().State() == PointerState::Aiming && w.pointer().PowerPercentage() == 1.0f)
      boost.push_back(w.pointer().Boost());
  }
  ASSERT_GE(boost.size(), 78u);
  // Reading k was taken k frames (k × 0.02 s) after the cycle began.
  EXPECT_EQ(boost[0], 0.0f);
  EXPECT_NEAR(boost[2], 0.0f, kEps);            // 0.04 s: still in the dead time
  EXPECT_NEAR(boost[40], 0.5f, 2e-3f);          // 0.8 s
  EXPECT_NEAR(boost[74], 1.38f / 1.4f, 2e-3f);  // 1.48 s
  EXPECT_NEAR(boost[76], 0.0f, kEps);           // 1.52 s: the next cycle began

  // Drawing back below full length clears the boost and restarts the cycle.
  w.input().MouseMove(w.AtDistance(3));
  w.world().Frame();
  EXPECT_EQ(w.pointer().Boost(), 0.0f);
  EXPECT_LT(w.pointer().PowerPercentage(), 1.0f);
  std::vector<float> again;
  for (int i = 0; i < 30; ++i) {
    w.input().MouseMove(far);
    w.world().Frame();
    again.push_back(w.pointer().Boost());
  }
  EXPECT_EQ(again[0], 0.0f);
  EXPECT_NEAR(again[29], (29 * 0.02f - 0.1f) / 1.4f, 2e-3f);
}

TEST_F(PointerGesture, BoostSwitchedOffStaysZero) {
  engine::Prefs::SetInt("EnableBoost", 0);
  w.pointer().Enable();  // reads the switch afresh
  Vector2 far = w.AtDistance(6);
  w.PressAndAim(far, far, 10, 40);
  ASSERT_EQ(w.pointer().PowerPercentage(), 1.0f);
  EXPECT_EQ(w.pointer().Boost(), 0.0f);
}

TEST_F(PointerGesture, BoostCycleOfNoLengthGivesNoBoost) {
  w.pointer().boostTime = {0, 0};
  Vector2 far = w.AtDistance(6);
  w.PressAndAim(far, far, 10, 30);
  ASSERT_EQ(w.pointer().PowerPercentage(), 1.0f);
  EXPECT_EQ(w.pointer().Boost(), 0.0f);
  w.Release(far);
  ASSERT_EQ(w.table().shots, 1);
  EXPECT_NEAR(glm::length(w.table().velocityAtShot), 4.0f / PointerWorld::kCoinMass, 1e-2f);
}

struct SensitivityCase {
  int sensitivity;
  float power;  // at the midpoint of the accepted drag length
};

class PointerSensitivity : public PointerGesture,
                           public ::testing::WithParamInterface<SensitivityCase> {};

TEST_P(PointerSensitivity, MidpointDragFollowsThePowerCurve) {
  engine::Prefs::SetInt("ControlSensitivity", GetParam().sensitivity);
  Vector2 mid = w.AtDistance(2.5f);
  w.PressAndAim(w.AtDistance(2), mid);
  ASSERT_EQ(w.pointer().State(), PointerState::Aiming);
  EXPECT_NEAR(w.pointer().PowerPercentage(), GetParam().power, kEps);
  EXPECT_NEAR(w.pointer().Magnitude(), 2.5f, kEps);
  EXPECT_NEAR(w.pointer().ShotStrenght(), 4.0f * GetParam().power, 4 * kEps);
}

INSTANTIATE_TEST_SUITE_P(Curve, PointerSensitivity,
                         ::testing::Values(SensitivityCase{1, 0.125f},
                                           SensitivityCase{2, 0.1767767f},
                                           SensitivityCase{3, 0.25f},
                                           SensitivityCase{4, 0.3535534f}, SensitivityCase{5, 0.5f},
                                           SensitivityCase{6, 0.7071068f}));

TEST_F(PointerGesture, OutOfRangeSensitivityFallsBackToTheDefaultCurve) {
  // 9 would raise the drag to the power -1: twice the full power at the midpoint, infinite at the
  // minimum. The setting's range refuses it and the default curve (3) serves.
  engine::Prefs::SetInt("ControlSensitivity", 9);
  Vector2 at = w.AtDistance(0.9f);
  w.PressAndAim(w.AtDistance(2), at);
  EXPECT_EQ(w.pointer().Magnitude(), 0.0f);
  EXPECT_EQ(w.pointer().PowerPercentage(), 0.0f);
  Vector2 mid = w.AtDistance(2.5f);
  w.input().MouseMove(mid);
  w.world().Frame();
  EXPECT_NEAR(w.pointer().PowerPercentage(), 0.25f, 1e-3f);
  EXPECT_EQ(w.world().log().CountPrefix("Setting \"ControlSensitivity\": stored value 9 "), 1u);
  w.Release(mid);
  ASSERT_EQ(w.table().shots, 1);
  EXPECT_TRUE(std::isfinite(glm::length(w.table().velocityAtShot)));
  EXPECT_LE(glm::length(w.table().velocityAtShot), 4.0f / PointerWorld::kCoinMass + 1e-2f);
}

TEST_F(PointerGesture, ThrowInLiftsTheCoinAndStrikesItFromBehind) {
  w.table().outside = true;
  Vector2 far = w.AtDistance(6);
  w.PressAndAim(far, far, 10, 30);  // long enough at full length for the boost to run
  ASSERT_GT(w.pointer().Boost(), 0.0f);
  Vector3 dir = w.pointer().Direction();
  w.Release(far);
  ASSERT_EQ(w.table().shots, 1);
  EXPECT_EQ(w.pointer().Boost(), 0.0f);
  // Direction tilted up by 1.5 per unit of aim, scaled to 0.7; strength force.max × power = 4.
  Vector3 a = glm::normalize(dir + Vector3{0, 1.5f, 0}) * 0.7f;
  Vector3 v = w.table().velocityAtShot;
  EXPECT_NEAR(glm::length(v - a * (4.0f / PointerWorld::kCoinMass)), 0.0f, 1e-2f);
  EXPECT_GT(v.y, 0.0f);
  // Struck one unit behind the centre: the coin also turns about the axis across the aim.
  EXPECT_GT(glm::length(w.body().angularVelocity()), 0.1f);
  w.world().Frames(5);
  EXPECT_GT(CoinPos().y, PointerWorld::kCoinY + 0.05f);
}

TEST_F(PointerGesture, OrdinaryShotWithoutBoostDoesNotSpinTheCoin) {
  Vector2 at = w.AtDistance(3);
  w.PressAndAim(w.AtDistance(2), at);
  ASSERT_EQ(w.pointer().Boost(), 0.0f);
  float power = w.pointer().PowerPercentage();
  w.Release(at);
  ASSERT_EQ(w.table().shots, 1);
  Vector3 v = w.table().velocityAtShot;
  EXPECT_NEAR(v.y, 0.0f, kEps);
  EXPECT_NEAR(glm::length(v), 4.0f * power / PointerWorld::kCoinMass, 1e-2f);
}

TEST_F(PointerGesture, FingerOverTheCoinGivesNoDirection) {
  // A coin at rest and a camera straight above it: the centre of the screen lies exactly over it.
  w.body().Sleep();
  Vector3 c = CoinPos();
  w.camera().transform().SetPosition({c.x, 10, c.z});
  w.camera().transform().SetRotation(engine::math::Euler(90, 0, 0));
  Vector2 centre{640, 360};
  w.PressAndAim(w.AtDistance(2), centre);
  ASSERT_EQ(w.pointer().State(), PointerState::Aiming);
  EXPECT_EQ(w.pointer().Direction(), Vector3(0, 0, 0));
  EXPECT_EQ(w.pointer().Magnitude(), 0.0f);
  w.Release(centre);
  EXPECT_EQ(w.table().shots, 0);
}

TEST_F(PointerGesture, SecondaryButtonCancelsAtAnyStage) {
  Vector2 far = w.AtDistance(6);
  w.PressAndAim(w.AtDistance(2), far);
  ASSERT_EQ(w.pointer().State(), PointerState::Aiming);
  w.input().MouseDown(far, 1);
  w.world().Frame();
  EXPECT_EQ(w.pointer().State(), PointerState::NotStarted);
  w.input().MouseUp(far, 1);
  w.world().Frame();
  w.Release(far);  // the primary release after the cancel shoots nothing
  EXPECT_EQ(w.pointer().State(), PointerState::NotStarted);
  EXPECT_EQ(w.table().shots, 0);
  // The values of the cancelled aim stay as they were.
  EXPECT_EQ(w.pointer().PowerPercentage(), 1.0f);
}

TEST_F(PointerGesture, DisabledControllerIgnoresInput) {
  w.pointer().Disable();
  Vector2 far = w.AtDistance(6);
  w.PressAndAim(w.AtDistance(2), far);
  EXPECT_EQ(w.pointer().State(), PointerState::NotStarted);
  w.Release(far);
  EXPECT_EQ(w.table().shots, 0);
  EXPECT_FALSE(w.pointer().IsEnabled());

  // Disabling in the middle of an aim ends the gesture and keeps the published values.
  w.pointer().Enable();
  w.PressAndAim(w.AtDistance(2), far);
  ASSERT_EQ(w.pointer().State(), PointerState::Aiming);
  w.pointer().Disable();
  EXPECT_EQ(w.pointer().State(), PointerState::NotStarted);
  EXPECT_EQ(w.pointer().PowerPercentage(), 1.0f);
  w.Release(far);
  EXPECT_EQ(w.table().shots, 0);
}

class PointerTouch : public PointerGesture {
 protected:
  void SetUp() override {
    engine::Input::SetTouchSupported(true);
    PointerGesture::SetUp();
  }
  void TearDown() override { engine::Input::SetTouchSupported(false); }
  void TouchFrame(std::vector<Touch> touches) {
    w.input().TouchFrame(std::move(touches));
    w.world().Frame();
  }
  // One finger down at `from`, held through the trigger delay, then moved to `to`.
  void FingerAim(Vector2 from, Vector2 to) {
    TouchFrame({Touch{0, from, {0, 0}, TouchPhase::Began}});
    for (int i = 0; i < 10; ++i) TouchFrame({Touch{0, from, {0, 0}, TouchPhase::Stationary}});
    for (int i = 1; i <= 5; ++i)
      TouchFrame({Touch{0, from + (to - from) * (i / 5.0f), {0, 0}, TouchPhase::Moved}});
  }
};

TEST_F(PointerTouch, OneFingerDragShoots) {
  Vector2 far = w.AtDistance(6);
  FingerAim(w.AtDistance(2), far);
  ASSERT_EQ(w.pointer().State(), PointerState::Aiming);
  EXPECT_EQ(w.pointer().PowerPercentage(), 1.0f);
  TouchFrame({Touch{0, far, {0, 0}, TouchPhase::Ended}});
  EXPECT_EQ(w.table().shots, 1);
}

TEST_F(PointerTouch, SecondFingerCancelsEvenIfTheFirstIsThenLifted) {
  Vector2 far = w.AtDistance(6);
  FingerAim(w.AtDistance(2), far);
  ASSERT_EQ(w.pointer().State(), PointerState::Aiming);
  TouchFrame({Touch{0, far, {0, 0}, TouchPhase::Stationary},
              Touch{1, far + Vector2{50, 0}, {0, 0}, TouchPhase::Began}});
  EXPECT_EQ(w.pointer().State(), PointerState::NotStarted);
  TouchFrame({Touch{0, far, {0, 0}, TouchPhase::Stationary},
              Touch{1, far + Vector2{50, 0}, {0, 0}, TouchPhase::Ended}});
  TouchFrame({Touch{0, far, {0, 0}, TouchPhase::Stationary}});
  TouchFrame({Touch{0, far, {0, 0}, TouchPhase::Ended}});
  EXPECT_EQ(w.pointer().State(), PointerState::NotStarted);
  EXPECT_EQ(w.table().shots, 0);
}

TEST_F(PointerTouch, MouseStillAimsOnADesktopWithATouchScreen) {
  Vector2 far = w.AtDistance(6);
  w.PressAndAim(w.AtDistance(2), far);
  ASSERT_EQ(w.pointer().State(), PointerState::Aiming);
  EXPECT_EQ(w.pointer().PowerPercentage(), 1.0f);
  EXPECT_NEAR(w.pointer().Direction().z, 1.0f, kEps);
  w.Release(far);
  EXPECT_EQ(w.table().shots, 1);
}

TEST_F(PointerTouch, CancelledTouchEndsTheGestureWithoutAShot) {
  Vector2 far = w.AtDistance(6);
  FingerAim(w.AtDistance(2), far);
  ASSERT_EQ(w.pointer().State(), PointerState::Aiming);
  TouchFrame({Touch{0, far, {0, 0}, TouchPhase::Canceled}});
  EXPECT_EQ(w.pointer().State(), PointerState::NotStarted);
  // With two fingers down the position reads (0, 0).
  TouchFrame({Touch{0, far, {0, 0}, TouchPhase::Began}, Touch{1, far, {0, 0}, TouchPhase::Began}});
  EXPECT_EQ(w.pointer().Position(), Vector2(0, 0));
  TouchFrame({});
  // A quick tap afterwards is a new gesture, not the end of the cancelled one.
  TouchFrame({Touch{0, far, {0, 0}, TouchPhase::Began}});
  TouchFrame({Touch{0, far, {0, 0}, TouchPhase::Ended}});
  w.world().Frames(5);
  EXPECT_EQ(w.table().shots, 0);
}

}  // namespace
}  // namespace pointer_test
