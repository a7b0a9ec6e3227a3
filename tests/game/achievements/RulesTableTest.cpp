// The achievement rules through real matches: the match controller publishes its records, the
// rules run on their worker, unlock through the adapter and the local service. Goals are
// scripted (the coin put into a goal in the turn of the player who shoots it).
#include <set>

#include "game/achievements/AchievementId.h"
#include "game/board/CoinContainer.h"
#include "game/match/Setting.h"
#include "game/match/MatchFlowFixture.h"
#include "game/session/ProgressWorld.h"

namespace progress {

namespace {

using A = m::AchievementId;

struct Goal {
  int shooter;  // whose turn
  int goal;     // the goal the coin enters (numbered by the player who defends it)
};

struct Case {
  const char* name;
  int people;
  int matchTime;  // the match length setting
  std::vector<Goal> goals;
  bool userEnds;
  std::set<std::string> unlocked;  // exactly these, of the rules' simple achievements
  int counted;                     // player 0's goals counted ("SinglePlayerGoals")
  int inARow;                      // "SinglePlayerVictoriesInARow"
};

std::set<std::string> Unlocked() {
  static const std::set<std::string> watched = {
      A::NailedThatCoin, A::Victory,    A::ZeroedIn,       A::TurnAround, A::FiveIsAMagicNumber,
      A::HighFive,       A::HighTen,    A::NotThatEasyHuh, A::OwnNo,      A::NailedItMyFriend,
      A::NowWereQuits,   A::IOweYouOne, A::HowRout};
  std::set<std::string> out;
  for (auto& a : engine::services::GameServiceClient::Current()->Achievements())
    if (a.completed && watched.count(a.id)) out.insert(a.id);
  return out;
}

}  // namespace

TEST_F(ProgressWorld, TheRulesUnlockWhatEachMatchEarns) {
  const Goal me{0, 1}, cpu{1, 0}, own{0, 0};
  const Case cases[] = {
      {"3-0 win, 3 minutes",
       1,
       3,
       {me, me, me},
       false,
       {A::NailedThatCoin, A::Victory, A::ZeroedIn},
       3,
       1},
      {"5-0 win, 3 minutes",
       1,
       3,
       {me, me, me, me, me},
       false,
       {A::NailedThatCoin, A::Victory, A::ZeroedIn, A::FiveIsAMagicNumber, A::HighFive},
       5,
       1},
      {"win after the computer scored first",
       1,
       3,
       {cpu, me, me},
       false,
       {A::NailedThatCoin, A::Victory, A::TurnAround},
       2,
       1},
      {"2-2 draw", 1, 3, {me, cpu, me, cpu}, false, {A::NailedThatCoin, A::NotThatEasyHuh}, 2, 0},
      {"1-2 defeat", 1, 3, {me, cpu, cpu}, false, {A::NailedThatCoin}, 1, 0},
      {"own goal", 1, 3, {own}, false, {A::OwnNo}, 1, 0},
      {"ended by the user while ahead", 1, 3, {me, me}, true, {A::NailedThatCoin}, 2, 0},
      {"two-player draw", 2, 3, {{0, 1}, {1, 0}}, false, {A::NowWereQuits}, 1, 0},
      {"two-player rout",
       2,
       3,
       {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}},
       false,
       {A::NailedItMyFriend, A::HowRout},
       5,
       0},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    matchflow::TestInput* input = nullptr;
    m::scene::MatchSceneOptions options;
    options.playerInput = [&input](engine::Scene& s) -> m::controller::IInputController* {
      input = s.CreateObject("TestInput")->AddComponent<matchflow::TestInput>();
      return input;
    };
    Start("player" + std::to_string(++n), options);  // a new user: a fresh service and counters
    m::Setting::Set(m::Setting::MatchTime, c.matchTime);
    m::Setting::Set(m::Setting::TurnTimer, 2);            // nobody shoots: turns pass by time-outs
    scene->cpu->minForce = scene->cpu->maxForce = 0.01f;  // the computer's shots never score
    auto& mc = *scene->match;
    mc.PlayerCount = c.people;
    mc.Mode = m::MatchMode::Match;
    mc.StartGame(false);
    for (const Goal& g : c.goals) {
      ASSERT_TRUE(RunUntil([&] {
        return mc.turnController == m::TurnController::Playing &&
               mc.MatchState()->CurrentPlayer() == g.shooter;
      })) << "no turn for player "
          << g.shooter;
      mc.Score(g.goal, mc.CurrentCoin()->Coin);
    }
    ASSERT_TRUE(RunUntil([&] { return mc.turnController == m::TurnController::Playing; }));
    if (c.userEnds)
      mc.UserEndGame();
    else
      mc.EndGame();
    ASSERT_TRUE(RunUntil(
        [&] {
          auto rules = scene->session->Achievements();
          return Unlocked() == c.unlocked && rules->Idle();
        },
        5))
        << Unlocked().size() << " unlocked";
    world->Frames(10);
    EXPECT_EQ(Unlocked(), c.unlocked);
    EXPECT_EQ(m::Setting::Get(m::Setting::SinglePlayerGoals), c.counted);
    EXPECT_EQ(m::Setting::Get(m::Setting::SinglePlayerVictoriesInARow), c.inARow);
  }
}

}  // namespace progress
