// The computer opponent in a real match scene: its thinking time, its search, its blunders.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "game/match/MatchFlowFixture.h"

namespace cpu {

using matchflow::MatchFixture;
using matchflow::Vector3;
namespace m = com::quennerbolt::morvantis;

class Computer : public MatchFixture {
 protected:
  m::CPUController& ai() { return *scene->cpu; }

  // A one-person match in which player 0 lets his turn run out, so that the computer gets the
  // coin at rest on the centre spot.
  void StartAtComputersTurn(int level) {
    m::Setting::Set(m::Setting::AILevel, level);
    m::Setting::Set(m::Setting::TurnTimer, 2);
    Start(1);
    ASSERT_TRUE(RunUntil([&] { return state().CurrentPlayer() == 1; }, 5));
    ASSERT_TRUE(ai().IsEnabled());
    // The computer's own turn is long enough for the coin to settle after the kick-off spin.
    m::Setting::Set(m::Setting::TurnTimer, 60);
  }

  struct Timing {
    float started = -1;  // game time of the first frame the computer found the coin at rest
    float aimed = -1;    // the first frame it showed its aim
    float shot = -1;
    bool pullNeverShrank = true;
    bool pointerBehindTheCoin = true;
  };
  Timing RunToShot(float seconds = 10) {
    Timing t;
    float lastPower = 0;
    int shots = ai().shots;
    RunUntil(
        [&] {
          if (t.started < 0 && ai().aiStarted) t.started = engine::Time::time();
          if (ai().State() == m::controller::PointerState::Aiming) {
            if (t.aimed < 0) t.aimed = engine::Time::time();
            t.pullNeverShrank = t.pullNeverShrank && ai().PowerPercentage() >= lastPower - 1e-6f;
            lastPower = ai().PowerPercentage();
            const Vector3 back = ai().Pointer() - CoinPosition();
            t.pointerBehindTheCoin = t.pointerBehindTheCoin && glm::dot(back, ai().Direction()) < 0;
          }
          if (ai().shots > shots) {
            t.shot = engine::Time::time();
            return true;
          }
          return false;
        },
        seconds);
    return t;
  }

  // A closed ring of nails around the coin: every straight path from it is blocked.
  void RingOfNails(float radius) {
    int nail = engine::LayerMask::NameToLayer("Nail");
    Vector3 c = CoinPosition();
    for (int i = 0; i < 90; ++i) {
      float a = static_cast<float>(i) * 4.0f * engine::math::Deg2Rad;
      auto* o = world.scene().CreateObject("RingNail");
      o->layer = nail;
      o->transform().SetPosition(
          Vector3{c.x + radius * std::cos(a), 0.25f, c.z + radius * std::sin(a)});
      o->AddComponent<engine::CylinderCollider>(0.05f, 0.5f, 1);
    }
  }
};

TEST_F(Computer, FreeStraightPathShootsOneSecondAfterRestAtLevelOne) {
  StartAtComputersTurn(1);
  ClearNails();
  Timing t = RunToShot();
  ASSERT_GT(t.started, 0);
  ASSERT_GT(t.shot, 0);
  // It decides after a second of thought, then shows its shot (the pull drawn back over its aim
  // time, behind the coin, never shrinking) and strikes.
  EXPECT_NEAR(t.aimed - t.started, 1.0f, world.frameSeconds() + 1e-4f);
  EXPECT_NEAR(t.shot - t.started, 1.0f + ai().aimSeconds, 2 * world.frameSeconds() + 1e-4f);
  EXPECT_TRUE(t.pullNeverShrank);
  EXPECT_TRUE(t.pointerBehindTheCoin);
  EXPECT_TRUE(ai().sp.trueShot);
  EXPECT_FLOAT_EQ(ai().sp.tryAngle, 0.0f);
  EXPECT_EQ(ai().blunders, 0);
  // The computer's shot ends its turn like anyone's: Shot() disabled it.
  EXPECT_FALSE(ai().IsEnabled());
  EXPECT_EQ(mc().turnController, m::TurnController::Waiting);
  EXPECT_EQ(ai().State(), m::controller::PointerState::NotStarted);
}

TEST_F(Computer, EveryPathBlockedShootsWhenDeltaSecondsRunOut) {
  StartAtComputersTurn(3);
  RingOfNails(0.9f);
  float allowed = ai().deltaSeconds;
  EXPECT_GE(allowed, 1.2f);
  EXPECT_LE(allowed, 3.6f);
  Timing t = RunToShot();
  ASSERT_GT(t.shot, 0);
  EXPECT_NEAR(t.shot - t.started, allowed + ai().aimSeconds, 2 * world.frameSeconds() + 1e-4f);
  EXPECT_FALSE(ai().sp.trueShot);
  // The last angle handed out by the fan of 1.5° steps.
  float steps = ai().sp.tryAngle / 1.5f;
  EXPECT_GE(std::abs(steps), 1.0f);
  EXPECT_NEAR(steps, std::round(steps), 1e-3f);
}

TEST(ComputerBlunder, ADrawOfExactlyTheChanceIsABlunder) {
  m::CPUController c;
  c.stupidChance = 5;
  struct Case {
    float x;
    bool blunder;
  };
  for (Case k :
       {Case{0, true}, Case{4.99f, true}, Case{5, true}, Case{5.0001f, false}, Case{100, false}})
    EXPECT_EQ(c.IsBlunder(k.x), k.blunder) << k.x;
}

TEST_F(Computer, ABlunderKnocksTheCoinWithARandomBlow) {
  StartAtComputersTurn(1);
  ai().stupidChance = 100;
  Timing t = RunToShot();
  ASSERT_GT(t.shot, 0);
  EXPECT_EQ(ai().blunders, 1);
  EXPECT_FALSE(ai().IsEnabled());
  EXPECT_EQ(mc().turnController, m::TurnController::Waiting);
  // The impulse lies in one of the two bands.
  world.Frame();
  float impulse = glm::length(body().velocity()) * body().mass();
  EXPECT_GT(impulse, 0.1f);
  EXPECT_LE(impulse, ai().stupidForceHigh.max * 1.05f);
}

TEST_F(Computer, AThrowInNeverBlundersAndIsLiftedFromBehind) {
  m::Setting::Set(m::Setting::AILevel, 1);
  Start(1);
  ClearNails();
  ASSERT_TRUE(WaitForShot(0));
  ShootOut(+1);
  ASSERT_TRUE(RunUntil([&] { return mc().IsOutside() && state().CurrentPlayer() == 1; }, 10));
  ai().stupidChance = 100;
  Timing t = RunToShot();
  ASSERT_GT(t.shot, 0);
  EXPECT_EQ(ai().blunders, 0);
  EXPECT_EQ(ai().throwIns, 1);
  EXPECT_TRUE(ai().hasMoved);
  // Lifted: the coin rises after the strike.
  world.Frame();
  EXPECT_GT(body().velocity().y, 0.0f);
}

TEST_F(Computer, AimStraysToThePositiveSideLessAtHigherLevels) {
  StartAtComputersTurn(1);
  float previous = 1e9f;
  for (int level = 1; level <= 5; ++level) {
    ai().level = static_cast<float>(level);
    ai().Enable();
    ai().sp = m::ShootProperties(0, 15.0f, true, Vector3{0, 0, 1});
    float base = (6.0f - level) * 15.0f / 30.0f;
    float widest = 0;
    for (int i = 0; i < 200; ++i) {
      Vector3 d = ai().ShootDirection();
      float yaw = std::atan2(d.x, d.z) * engine::math::Rad2Deg;
      EXPECT_GE(yaw, base * (1 - ai().variance / 2) - 1e-3f) << level;
      EXPECT_LE(yaw, base * (1 + ai().variance / 2) + 1e-3f) << level;
      widest = std::max(widest, yaw);
    }
    EXPECT_LT(widest, previous);
    previous = widest;
  }
}

}  // namespace cpu
