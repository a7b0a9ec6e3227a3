// The challenge controller through real frames and real physics: spawns, a rest, a goal, a
// departure, a coin spawned on a taken spot, the seed, pause and the end of a run.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/board/CoinContainer.h"
#include "game/board/Environment.h"
#include "game/challenge/ChallengeController.h"
#include "game/challenge/ChallengeScene.h"
#include "game/challenge/ChallengeState.h"
#include "game/events/EventQueue.h"
#include "game/match/MatchFlowFixture.h"

namespace challenge {

namespace m = com::quennerbolt::morvantis;
using engine::Vector3;
using State = m::ChallengeController::StateMachine;

// Start has to run first in each test: the accessors dereference the scene, and body() and
// CoinAt() also need a current coin. Time moves only when a test runs frames through world, so
// checks made right after a call see its immediate effect.
class ControllerFixture : public ::testing::Test {
 protected:
  testing_support::World world{0.02f};
  matchflow::TestInput* input = nullptr;
  std::unique_ptr<m::scene::ChallengeScene> scene;

  // The scene is built on the world's engine, so it is released while that engine still exists.
  void TearDown() override { scene.reset(); }

  // A challenge with slow spawns and one spawn place unless told otherwise.
  static m::ChallengeDescription Description(std::vector<Vector3> positions = {{0, 0, 2}}) {
    m::ChallengeDescription d;
    // A hundred seconds outlasts the waits in these tests, so by default no timed spawn or
    // multiplier expiry interferes with what is being checked.
    d.spawnTime = 100;
    d.maxTime = 100;
    d.multiplierExpiration = 100;
    auto map = std::make_shared<m::GridMap>();
    map->positions = std::move(positions);
    d.map = map;
    return d;
  }
  void Start(const m::ChallengeDescription& d = Description()) {
    m::scene::ChallengeSceneOptions options;
    options.playerInput = [this](engine::Scene& s) -> m::controller::IInputController* {
      // The scene's object owns this component; input is a plain pointer to it and is valid only
      // while the scene lives.
      input = s.CreateObject("TestInput")->AddComponent<matchflow::TestInput>();
      return input;
    };
    scene = std::make_unique<m::scene::ChallengeScene>(world.engine(), options);
    scene->Choose(d);
    cc().StartChallenge();
  }
  m::ChallengeController& cc() { return *scene->challenge; }
  m::ChallengeState& state() { return *cc().CurrentChallenge(); }
  engine::Rigidbody& body() { return *cc().CurrentCoin()->Body; }
  Vector3 CoinAt() { return cc().CurrentCoin()->transform().position(); }
  bool RunUntil(const std::function<bool()>& done, float seconds = 20) {
    return world.RunUntil(done, seconds);
  }
  // The check for a current coin has to come first, because body() dereferences it. Waiting for
  // sleep as well means the next shot starts from a coin at rest.
  bool WaitForShot() {
    return RunUntil([&] {
      return cc().CurrentCoin() && cc().state == State::Waiting && input->IsEnabled() &&
             body().IsSleeping();
    });
  }
  void Shoot(const Vector3& impulse) {
    // Multiplying by the mass makes the argument a change of velocity, the same for light and
    // heavy coins: {0.4, 0, 0.6} gives a resting coin a speed of about 0.72. The controller is
    // then told of the shot, as the push alone goes straight to the body.
    body().AddForce(impulse * body().mass(), engine::ForceMode::Impulse);
    cc().Shot();
  }
  void ShootAt(const Vector3& target, float strength) {
    Vector3 d = target - CoinAt();
    // Dropping the height keeps the shot level, and normalising makes strength the speed. The
    // target must not lie directly above or below the coin, as a zero vector has no direction.
    d.y = 0;
    Shoot(glm::normalize(d) * strength);
  }
  Vector3 NearerGoal() {
    Vector3 best{0};
    float distance = 1e9f;
    for (auto* g : scene->environment->Field->GoalColliders) {
      Vector3 p = g->transform().position();
      if (glm::distance(p, CoinAt()) < distance) {
        distance = glm::distance(p, CoinAt());
        best = p;
      }
    }
    return best;
  }
  // Disables the colliders rather than destroying the nails, so that shots run undeflected. It
  // works on nails already in the scene, hence after Start.
  void ClearNails() {
    for (auto* c : world.scene().FindObjectsOfType<engine::Collider>())
      if (c->gameObject().layer == engine::LayerMask::NameToLayer("Nail")) c->SetEnabled(false);
  }
};

TEST_F(ControllerFixture, TheFirstCoinBecomesCurrentAndAShotThatRestsIsAMove) {
  Start();
  EXPECT_EQ(cc().state, State::Started);
  world.Frame();
  ASSERT_EQ(cc().coins.size(), 1u);
  EXPECT_EQ(cc().CurrentCoin(), cc().coins[0].get());
  EXPECT_TRUE(input->IsEnabled());
  ASSERT_TRUE(WaitForShot());
  EXPECT_NEAR(CoinAt().x, 0, 0.05f);
  EXPECT_NEAR(CoinAt().z, 2, 0.05f);
  ClearNails();
  // The coin coming to rest where it was spawned counts too.
  int moves = state().moveCount;
  // No frame runs between the shot and the next two checks, so the state and the input must change
  // within the call itself.
  Shoot({0.4f, 0, 0.6f});
  EXPECT_EQ(cc().state, State::Moving);
  EXPECT_FALSE(input->IsEnabled());
  ASSERT_TRUE(WaitForShot());
  EXPECT_EQ(state().moveCount, moves + 1);
  EXPECT_EQ(state().Points, 0);
}

TEST_F(ControllerFixture, AGoalCountsOnceWithASmokePuffAndTheCoinGoesASecondLater) {
  Start();
  ClearNails();
  ASSERT_TRUE(WaitForShot());
  engine::GameObject* coin = cc().CurrentCoin()->Coin;
  ShootAt(NearerGoal(), 9);
  ASSERT_TRUE(RunUntil([&] { return state().Points > 0; }, 5));
  EXPECT_EQ(state().Points, 100);
  EXPECT_EQ(state().Multiplier, 2);
  EXPECT_TRUE(scene->smoke->gameObject().activeSelf());
  cc().Score(0, coin);  // the same coin again: not counted
  cc().Outside(coin);
  EXPECT_EQ(state().Points, 100);
  EXPECT_EQ(state().Multiplier, 2);
  // The two waits bracket the removal: the coin is still registered 0.9 s after the goal and gone
  // by 1.1 s. After that its pointer serves only as a lookup key.
  world.RunFor(0.9f);
  EXPECT_EQ(m::CoinContainer::From(coin) != nullptr, true);
  world.RunFor(0.2f);
  EXPECT_EQ(m::CoinContainer::From(coin), nullptr);
  EXPECT_TRUE(cc().ignoredCoins.empty());
  // The board was emptied: the next coin comes at once and becomes current.
  ASSERT_TRUE(RunUntil([&] { return cc().CurrentCoin() != nullptr; }, 1));
  EXPECT_EQ(state().coinCount, 1);
}

TEST_F(ControllerFixture, ACoinLeavingTheBoardDropsItsBonusAndIsRemoved) {
  Start();
  ClearNails();
  ASSERT_TRUE(WaitForShot());
  // Set by hand so that the loss shows: the multiplier must fall from 3 to 1 and the bonus from 5
  // to 0.
  state().Multiplier = 3;
  state().AddBonus(5);
  engine::GameObject* coin = cc().CurrentCoin()->Coin;
  // The impulse comes to {7.5, 4.8, 0.3}; the upward part lifts the coin so that it can leave over
  // the side.
  Shoot(Vector3{2.5f, 1.6f, 0.1f} * 3.0f);
  ASSERT_TRUE(RunUntil([&] { return cc().state == State::Outside || state().Multiplier == 1; }, 5));
  EXPECT_EQ(state().Multiplier, 1);
  EXPECT_EQ(state().Bonus(), 0);
  EXPECT_EQ(state().Points, 0);
  ASSERT_TRUE(RunUntil([&] { return m::CoinContainer::From(coin) == nullptr; }, 2));
}

TEST_F(ControllerFixture, ACoinSpawnedOnATakenSpotLandsBesideTheOtherOnTheBoard) {
  auto d = Description({{1, 0, 1}});
  // One place and a constant half-second interval make the coins pile up on the same spot, with
  // the fourth due well within the three seconds allowed below.
  d.spawnTime = 0.5f;
  d.spawnIncrement = 0;
  Start(d);
  ASSERT_TRUE(RunUntil([&] { return cc().coins.size() == 4; }, 3));
  state().spawnTimeInterval = 0;  // no more timed spawns
  world.RunFor(3.0f);
  ASSERT_EQ(cc().coins.size(), 4u);
  EXPECT_EQ(state().coinCount, 4);
  std::vector<Vector3> at;
  for (auto& c : cc().coins) at.push_back(c->transform().position());
  for (size_t i = 0; i < at.size(); ++i) {
    EXPECT_LT(at[i].y, 1.0f) << i;  // on the board (or on another coin), not thrown off
    EXPECT_LT(std::abs(at[i].x), 4.5f) << i;
  }
}

TEST_F(ControllerFixture, TheSameSeedGivesTheSameSpawnPlaces) {
  auto d = Description({{-2, 0, -2}, {-2, 0, 2}, {2, 0, -2}, {2, 0, 2}, {0, 0, 0}, {0, 0, 4}});
  d.spawnTime = 0.3f;
  d.spawnIncrement = 0;
  d.seed = 12;
  Start(d);
  auto places = [&] {
    std::vector<Vector3> out;
    world.RunFor(1.0f);
    // Start locations are compared instead of current positions, since coins may move once they
    // have landed.
    for (auto& c : cc().coins) out.push_back(c->Controller->startLocation);
    return out;
  };
  auto first = places();
  ASSERT_GE(first.size(), 3u);
  // Restarting in the same scene must clear the old coins and begin the random sequence anew;
  // leftovers would make the two lists differ in length.
  cc().StartChallenge();
  auto second = places();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
}

TEST_F(ControllerFixture, PauseKeepsTheInputAsItWas) {
  Start();
  ASSERT_TRUE(WaitForShot());
  cc().Pause();
  EXPECT_FALSE(input->IsEnabled());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0);
  cc().Resume();
  EXPECT_TRUE(input->IsEnabled());
  // Now the shot has already switched the input off, so resuming must leave it off rather than
  // simply enable it.
  Shoot({0.2f, 0, 0.3f});
  cc().Pause();
  cc().Resume();
  EXPECT_FALSE(input->IsEnabled());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(ControllerFixture, EndGameRemovesTheCoinsAtOnceAndEndsTheRunAtTheNextFrame) {
  auto d = Description({{-2, 0, 0}, {2, 0, 0}});
  d.spawnTime = 0.2f;
  Start(d);
  world.RunFor(1.0f);
  ASSERT_GE(cc().coins.size(), 2u);
  int ended = 0;
  cc().OnChallengeEnded += [&] { ++ended; };
  cc().EndGame();
  EXPECT_TRUE(cc().coins.empty());
  EXPECT_EQ(cc().CurrentCoin(), nullptr);
  EXPECT_EQ(cc().CoinPosition(), Vector3(0));
  world.Frame();
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(input->IsEnabled());
  // With spawns due every 0.2 s at the start, a timer still running would very likely have added
  // coins within this second.
  world.RunFor(1.0f);
  EXPECT_TRUE(cc().coins.empty());
}

TEST_F(ControllerFixture, AGoalByAnotherCoinLeavesARemainingCoinCurrent) {
  auto d = Description({{-2, 0, 3}, {2, 0, -3}});
  d.spawnTime = 0.3f;
  d.spawnIncrement = 0;
  d.minSpawnTime = 0.3f;
  Start(d);
  ASSERT_TRUE(RunUntil([&] { return cc().coins.size() == 2; }, 2));
  state().spawnTimeInterval = 0;  // no more timed spawns
  auto* first = cc().coins[0].get();
  auto* other = cc().coins[1].get();
  ASSERT_EQ(cc().CurrentCoin(), first);
  // Scoring is called directly for the coin that is not current, so the controller has to go by
  // the object passed in. The wait that follows covers the one-second delay before removal.
  cc().Score(1, other->Coin);
  world.RunFor(1.1f);
  ASSERT_EQ(cc().coins.size(), 1u);
  EXPECT_EQ(cc().CurrentCoin(), first);
}

}  // namespace challenge
