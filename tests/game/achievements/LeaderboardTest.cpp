// The tallies' awards and the leaderboards' totals through real matches: goals, victory and
// flawless at the computer's level, nothing for a match ended by the user, and the four boards
// posted cumulatively (a victory weighing the level, head to head weighing 1).
#include "game/achievements/LeaderboardId.h"
#include "game/board/CoinContainer.h"
#include "game/match/Setting.h"
#include "game/match/MatchFlowFixture.h"
#include "game/session/ProgressWorld.h"

namespace progress {

namespace {

using L = m::LeaderboardId;

long long Board(const std::string& id) {
  auto client = engine::services::GameServiceClient::Current();
  for (auto& s : client->store().Scores(id))
    if (s.user == client->localUser().id) return s.value;
  return 0;
}

}  // namespace

class LeaderboardWorld : public ProgressWorld {
 protected:
  // Plays one match of `people` with the scripted goals ({shooter, goal}) and ends it.
  void Play(int people, std::vector<std::pair<int, int>> goals, bool userEnds) {
    auto& mc = *scene->match;
    mc.PlayerCount = people;
    mc.Mode = m::MatchMode::Match;
    mc.StartGame(false);
    for (auto [shooter, goal] : goals) {
      ASSERT_TRUE(RunUntil([&] {
        return mc.turnController == m::TurnController::Playing &&
               mc.MatchState()->CurrentPlayer() == shooter;
      }));
      mc.Score(goal, mc.CurrentCoin()->Coin);
    }
    ASSERT_TRUE(RunUntil([&] { return mc.turnController == m::TurnController::Playing; }));
    if (userEnds)
      mc.UserEndGame();
    else
      mc.EndGame();
    ASSERT_TRUE(RunUntil([&] { return mc.turnController == m::TurnController::Ended; }));
    scene->bus->WaitUntilIdle();
    ASSERT_TRUE(RunUntil([&] { return scene->session->Achievements()->Idle(); }));
    world->Frames(10);
    scene->bus->WaitUntilIdle();
  }
  void StartAs(const std::string& user) {
    matchflow::TestInput* input = nullptr;
    m::scene::MatchSceneOptions options;
    options.playerInput = [&input](engine::Scene& s) -> m::controller::IInputController* {
      input = s.CreateObject("TestInput")->AddComponent<matchflow::TestInput>();
      return input;
    };
    Start(user, options);
    m::Setting::Set(m::Setting::TurnTimer, 2);
    m::Setting::Set(m::Setting::AILevel, 3);
    scene->cpu->minForce = scene->cpu->maxForce = 0.01f;
  }
  // Posts as the results panel does and waits for the service's answers.
  void Post() {
    auto posts = scene->leaderboards->Post();
    ASSERT_TRUE(RunUntil([&] {
      for (auto& t : posts)
        if (!t.IsCompleted()) return false;
      return true;
    }));
    world->Frames(4);
  }
  m::PointsMap Player0() {
    return scene->match->MatchState()->PlayerStats()[0]->MatchPoints()->Consolidated();
  }
};

TEST_F(LeaderboardWorld, AwardsAtTheLevelAndTotalsThatAddUpOnTheFourBoards) {
  // Totals already on the service for this user.
  StartAs("Ana");
  auto client = engine::services::GameServiceClient::Current();
  client->ReportScore(L::SinglePlayerScore, 1000, nullptr);
  client->ReportScore(L::SinglePlayerVictories, 9, nullptr);
  world->Frames(2);
  StartAs("Ana");  // a new session loads them
  EXPECT_EQ(scene->leaderboards->userScore()[0], 1000);
  EXPECT_EQ(scene->leaderboards->userScore()[1], 9);

  // A 2-0 win against level 3: goals, victory and flawless, each three times its amount.
  Play(1, {{0, 1}, {0, 1}}, false);
  auto p = Player0();
  EXPECT_EQ(p[m::PointsType::Goal].count, 2);
  EXPECT_EQ(p[m::PointsType::Goal].points, 15);
  EXPECT_EQ(p[m::PointsType::Victory].total(), 150);
  EXPECT_EQ(p[m::PointsType::Flawless].total(), 45);
  // Achievements of different values: the exact sum, not count × the first one's value.
  auto exact = scene->match->MatchState()->PlayerStats()[0]->MatchPoints()->Totals();
  EXPECT_EQ(exact[m::PointsType::Achievement].count, p[m::PointsType::Achievement].count);
  EXPECT_GT(exact[m::PointsType::Achievement].total, 0);
  long long won = scene->leaderboards->currentScore();
  EXPECT_EQ(won, scene->match->MatchState()->PlayerStats()[0]->MatchPoints()->Total())
      << "the leaderboards count player one's awards, and only those";
  Post();
  EXPECT_EQ(Board(L::SinglePlayerScore), 1000 + won);
  EXPECT_EQ(Board(L::SinglePlayerVictories), 9 + 3);

  // Ended by the user while ahead: no victory, no flawless; the points still count.
  Play(1, {{0, 1}}, true);
  EXPECT_EQ(Player0().count(m::PointsType::Victory), 0u);
  EXPECT_EQ(Player0().count(m::PointsType::Flawless), 0u);
  long long early = scene->leaderboards->currentScore();
  Post();
  EXPECT_EQ(Board(L::SinglePlayerScore), 1000 + won + early);
  EXPECT_EQ(Board(L::SinglePlayerVictories), 12);

  // Head to head: its own boards, a win weighs 1, standard amounts (no level).
  Play(2, {{0, 1}}, false);
  EXPECT_EQ(Player0()[m::PointsType::Victory].total(), 50);
  long long h2h = scene->leaderboards->currentScore();
  Post();
  EXPECT_EQ(Board(L::Head2HeadScore), h2h);
  EXPECT_EQ(Board(L::Head2HeadVictories), 1);
  EXPECT_EQ(Board(L::SinglePlayerScore), 1000 + won + early);
}

}  // namespace progress
