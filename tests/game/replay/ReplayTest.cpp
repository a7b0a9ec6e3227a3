// The replay: the records and their playback on their own, then through a match with real frames
// and real physics (recording a turn, playing it slowly, stopping it and going on exactly).
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "game/events/EventQueue.h"
#include "game/match/MatchFlowFixture.h"
#include "game/replay/MatchReplay.h"
#include "game/replay/ReplayPlayer.h"
#include "game/replay/ReplayRecorder.h"

namespace replay {

namespace m = com::quennerbolt::morvantis;
using engine::Quaternion;
using engine::Vector3;
using m::MatchEventType;
using m::TurnController;
using matchflow::MatchFixture;

m::TransformRecord Pose(float time, Vector3 position, float turnDeg = 0) {
  m::TransformRecord r;
  r.time = time;
  r.position = position;
  r.rotation = engine::math::Euler(0, turnDeg, 0);
  return r;
}

TEST(TransformRecord, InterpolatesByTheTimePassedAndTakesTheIdentityOfTheNextRecord) {
  struct Case {
    float at;
    float x;
    float time;
  } cases[] = {{1.0f, 0, 1.0f}, {1.5f, 5, 1.5f}, {2.0f, 10, 2.0f}, {0.5f, 0, 1.0f}, {9, 10, 2}};
  m::TransformRecord from = Pose(1, {0, 0, 0}, 0);
  m::TransformRecord to = Pose(2, {10, 0, 0}, 90);
  to.goName = "Coin";
  to.instanceId = 7;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    auto r = from.Interpolate(c.at, to);
    EXPECT_NEAR(r.position.x, c.x, 1e-4);
    EXPECT_NEAR(r.time, c.time, 1e-4);
    EXPECT_EQ(r.goName, "Coin");
    EXPECT_EQ(r.instanceId, 7);
    EXPECT_NEAR(glm::length(r.rotation), 1.0f, 1e-5);
  }
  auto half = from.Interpolate(1.5f, to);
  EXPECT_NEAR(glm::degrees(glm::angle(half.rotation)), 45.0f, 0.5f);
}

TEST(ComponentRecorder, OnlyTheTransformKindHasARecorder) {
  EXPECT_NE(m::ComponentRecorder::GetRecorder("Transform"), nullptr);
  EXPECT_EQ(m::ComponentRecorder::GetRecorder("Rigidbody"), nullptr);
  EXPECT_EQ(m::ComponentRecorder::GetRecorder(""), nullptr);
}

TEST(TransformPlayer, ALaneWithoutPosesFinishesAtOnce) {
  std::vector<std::shared_ptr<m::ReplayItem>> items{std::make_shared<m::ReplayItem>()};
  m::TransformPlayer player(items);
  EXPECT_FALSE(player.Play(0, 1));
}

class RecorderScene : public ::testing::Test {
 protected:
  testing_support::World world{0.02f};
  engine::GameObject* a = nullptr;
  engine::GameObject* b = nullptr;
  m::ReplayRecorder* recorder = nullptr;
  m::ReplayPlayer* player = nullptr;

  void SetUp() override {
    auto& scene = world.scene();
    a = scene.CreateObject("A");
    b = scene.CreateObject("B");
    scene.Build([&] {
      auto* o = scene.CreateObject("Replay");
      recorder = o->AddComponent<m::ReplayRecorder>();
      recorder->objectsToMonitor = {a, b};
      recorder->componentTypes = {"Rigidbody", "Transform"};
      player = o->AddComponent<m::ReplayPlayer>();
      return o;
    });
  }
};

TEST_F(RecorderScene, RecordsEachStepUntilStoppedAndSkipsADestroyedObject) {
  EXPECT_FALSE(recorder->Recording());
  world.Frames(3);
  recorder->StartRecording();
  world.Frames(5);  // one fixed step a frame
  ASSERT_EQ(recorder->memoryLane.items.size(), 10u);
  EXPECT_EQ(recorder->memoryLane.items[0]->goName, "A");
  EXPECT_EQ(recorder->memoryLane.items[1]->goName, "B");
  world.scene().Destroy(b);
  world.Frames(2);
  recorder->StopRecording();
  world.Frames(2);
  ASSERT_TRUE(recorder->lastReplay);
  // The frame of the destruction still records B (it goes at the end of that frame).
  EXPECT_EQ(recorder->lastReplay->items.size(), 13u);
  EXPECT_EQ(recorder->lastReplay->items.back()->goName, "A");
  EXPECT_FALSE(recorder->lastReplay->items[1]->Alive());
  // Six fixed steps from the first record to the last, in game time.
  EXPECT_NEAR(recorder->lastReplay->items.back()->time - recorder->lastReplay->items[0]->time,
              0.12f, 1e-4);

  // Playing the lane moves A and ignores the records of B.
  a->transform().SetPosition({5, 5, 5});
  recorder->ReplayAt(*player);
  world.Frames(200);
  EXPECT_FALSE(player->Playing());
  EXPECT_NEAR(a->transform().position().x, 0, 1e-5);
}

class MatchReplayFlow : public MatchFixture {
 protected:
  m::MatchReplay& replay() { return *scene->replay; }
  m::ReplayRecorder& recorder() { return *replay().recorder; }
  m::ReplayPlayer& player() { return *replay().player; }

  // Plays one turn of player 0 that stops on the board; returns once player 1 may shoot.
  void PlayOneTurn() {
    ASSERT_TRUE(WaitForShot(0));
    ASSERT_TRUE(scene->bus->WaitUntilIdle());
    world.Frames(3);
    ASSERT_TRUE(recorder().Recording());
    world.RunFor(0.5f);  // the player aims a moment
    ShootAt(CoinPosition() + Vector3{10, 0, 0.5f}, body().mass() * 7.0f);
    ASSERT_TRUE(scene->bus->WaitUntilIdle());  // the shot's record reaches the replay at once
    ASSERT_TRUE(WaitForShot(1));
    // The turn's end and the next start reach the replay through the bus and the Invoker.
    ASSERT_TRUE(scene->bus->WaitUntilIdle());
    world.Frames(3);
    ASSERT_TRUE(recorder().lastReplay);
    ASSERT_FALSE(recorder().lastReplay->items.empty());
    ASSERT_TRUE(recorder().Recording());
  }
  std::vector<engine::Collider*> BoardColliders() {
    return board().gameObject().GetComponentsInChildren<engine::Collider>();
  }
};

TEST_F(MatchReplayFlow, ReplaysTheLastTurnTenTimesSlowerAndResumesTheMatchExactly) {
  Start(2);
  ClearNails();
  PlayOneTurn();
  // The replay leaves out the wait before the shot: it starts from the still pose the shot left.
  const auto whole = recorder().lastReplay->items;
  const auto lane = recorder().ReplayItems();
  ASSERT_GT(lane.size(), 20u);
  ASSERT_LT(lane.size(), whole.size());
  EXPECT_EQ(lane.front()->time, 0.0f);
  {
    // A short still lead-in (the shot reaches the replay through the bus), then the shot.
    auto pose = [&](size_t i) { return std::dynamic_pointer_cast<m::TransformRecord>(lane[i]); };
    EXPECT_LT(glm::distance(pose(0)->position, pose(1)->position), 1e-4f);
    size_t moves = 1;
    while (moves < lane.size() && glm::distance(pose(0)->position, pose(moves)->position) < 1e-4f)
      ++moves;
    EXPECT_GE(moves, 4u);
    EXPECT_LE(moves, 11u);
  }
  float turnLength = lane.back()->time;
  auto firstPose = *std::dynamic_pointer_cast<m::TransformRecord>(lane.front());
  auto lastPose = *std::dynamic_pointer_cast<m::TransformRecord>(lane.back());

  // Player 1 has shot: the coin is moving when the replay begins.
  ShootAt(CoinPosition() + Vector3{-10, 0, 0.3f}, body().mass() * 5.0f);
  world.Frames(10);
  ASSERT_FALSE(body().IsSleeping());
  Vector3 pose = CoinPosition();
  Quaternion turn = mc().CurrentCoin()->transform().rotation();
  Vector3 velocity = body().velocity();
  float matchClock = state().MatchTimer().Elapsed();
  float turnClock = state().TurnTimer().Elapsed();
  auto phase = mc().turnController;
  size_t recorded = recorder().memoryLane.items.size();
  auto colliders = BoardColliders();
  ASSERT_FALSE(colliders.empty());
  colliders[0]->SetEnabled(false);  // a collider that is off stays off
  std::vector<bool> enabled;
  for (auto* c : colliders) enabled.push_back(c->enabled());

  std::vector<std::string> labels;
  replay().buttonText = [&](const std::string& t) { labels.push_back(t); };
  replay().ReplayButton();
  EXPECT_EQ(labels, std::vector<std::string>{"Stop"});
  EXPECT_TRUE(replay().isPlaying);
  EXPECT_TRUE(mc().IsPaused());
  EXPECT_FALSE(recorder().Recording());
  for (auto* c : colliders) EXPECT_FALSE(c->enabled());
  EXPECT_FALSE(body().useGravity());
  EXPECT_FALSE(body().detectCollisions());

  // The first record shows at once; at half the turn's length × 10 the coin is on its way.
  world.Frame();
  EXPECT_NEAR(glm::distance(CoinPosition(), firstPose.position), 0, 0.05f);
  world.RunFor(turnLength * 10 * 0.5f);
  EXPECT_TRUE(player().Playing());
  world.RunFor(turnLength * 10 * 0.5f + 0.5f);
  EXPECT_FALSE(player().Playing());
  EXPECT_NEAR(glm::distance(CoinPosition(), lastPose.position), 0, 1e-4);
  world.RunFor(1.0f);  // the final pose holds until stopped
  EXPECT_NEAR(glm::distance(CoinPosition(), lastPose.position), 0, 1e-4);
  // Nothing of the match moved meanwhile.
  EXPECT_FLOAT_EQ(state().MatchTimer().Elapsed(), matchClock);
  EXPECT_FLOAT_EQ(state().TurnTimer().Elapsed(), turnClock);
  EXPECT_EQ(recorder().memoryLane.items.size(), recorded);

  replay().ReplayButton();
  EXPECT_EQ(labels, (std::vector<std::string>{"Stop", "Replay"}));
  EXPECT_FALSE(replay().isPlaying);
  EXPECT_FALSE(mc().IsPaused());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_EQ(glm::distance(CoinPosition(), pose), 0.0f);
  EXPECT_NEAR(glm::dot(mc().CurrentCoin()->transform().rotation(), turn), 1.0f, 1e-6);
  EXPECT_NEAR(glm::distance(body().velocity(), velocity), 0, 1e-5);
  EXPECT_TRUE(body().useGravity());
  EXPECT_TRUE(body().detectCollisions());
  for (size_t i = 0; i < colliders.size(); ++i) EXPECT_EQ(colliders[i]->enabled(), enabled[i]);
  EXPECT_EQ(mc().turnController, phase);
  EXPECT_FLOAT_EQ(state().MatchTimer().Elapsed(), matchClock);
  EXPECT_TRUE(recorder().Recording());
  colliders[0]->SetEnabled(true);

  // The match goes on: the shot ends and the turn passes back to player 0.
  ASSERT_TRUE(WaitForShot(0));
  EXPECT_GT(state().MatchTimer().Elapsed(), matchClock);
}

TEST_F(MatchReplayFlow, BeforeAnyTurnEndedNothingPlaysButTheMatchPausesAndResumes) {
  Start(2);
  world.RunFor(1.0f);
  ASSERT_FALSE(replay().isPlaying);
  Vector3 pose = CoinPosition();
  replay().ReplayButton();
  EXPECT_EQ(replay().ButtonLabel(), "Stop");
  EXPECT_TRUE(mc().IsPaused());
  EXPECT_FALSE(input->IsEnabled());
  world.RunFor(1.0f);
  EXPECT_FALSE(player().Playing());
  EXPECT_EQ(CoinPosition(), pose);
  replay().ReplayButton();
  EXPECT_EQ(replay().ButtonLabel(), "Replay");
  EXPECT_FALSE(mc().IsPaused());
  EXPECT_TRUE(input->IsEnabled());
}

TEST_F(MatchReplayFlow, AReplayFromThePauseScreenLeavesTheMatchPaused) {
  Start(2);
  PlayOneTurn();
  mc().Pause();
  replay().ReplayButton();
  world.RunFor(2.0f);
  replay().ReplayButton();
  EXPECT_TRUE(mc().IsPaused());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
  EXPECT_FALSE(input->IsEnabled());
  mc().Resume();
  EXPECT_TRUE(input->IsEnabled());
}

TEST_F(MatchReplayFlow, AReplayDuringAGoalsSlowMotionCountsTheGoalOnceAndKeepsTheSlowMotion) {
  Start(2);
  ClearNails();
  PlayOneTurn();
  ShootAt(GoalAttackedBy(1), body().mass() * 9.0f);
  ASSERT_TRUE(RunUntil([&] { return mc().turnController == TurnController::Goal; }, 10));
  float slow = engine::Time::timeScale();
  ASSERT_LT(slow, 1.0f);
  replay().ReplayButton();
  world.RunFor(3.0f);
  replay().ReplayButton();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), slow);
  ASSERT_TRUE(WaitForShot(0, 10));
  EXPECT_EQ(Count(MatchEventType::Scored), 1u);
  EXPECT_EQ(state().TotalScore()[1], 1);
}

TEST_F(MatchReplayFlow, ANewMatchDoesNotReplayTheTurnsOfTheLastOne) {
  Start(2);
  ClearNails();
  PlayOneTurn();
  ASSERT_FALSE(recorder().lastReplay->items.empty());
  mc().UserEndGame();
  ASSERT_TRUE(RunUntil([&] { return mc().turnController == TurnController::Ended; }, 5));
  mc().CloseEndPanel();
  mc().StartGame(false);
  ASSERT_TRUE(scene->bus->WaitUntilIdle());
  world.Frames(3);
  ASSERT_TRUE(recorder().lastReplay);
  EXPECT_TRUE(recorder().lastReplay->items.empty());
}

}  // namespace replay
