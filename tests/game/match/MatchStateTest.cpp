#include "MatchFixture.h"

#include <atomic>

#include "engine/core/Time.h"

using namespace match_test;
using engine::Time;

namespace {

// A match state that also counts the records the bus hands it.
template <typename State>
struct Watched : State {
  using State::State;
  std::atomic<int> heard{0};
  void Listen(const GameEventPtr& data) override {
    heard++;
    State::Listen(data);
  }
};

size_t MovesOf(IMatchState& s, int player) {
  return s.PlayerStats()[static_cast<size_t>(player)]->Moves().size();
}
int GoalsOf(IMatchState& s, int player) {
  return s.PlayerStats()[static_cast<size_t>(player)]->Goals();
}

}  // namespace

using MatchStateTest = MatchFixture;

TEST_F(MatchStateTest, AMatchPlayedThroughWithOwnGoalsAndBothClocks) {
  Setting::Set(Setting::MatchTime, 3);
  MatchState state(false);
  Setting::Set(Setting::MatchTime, 1);  // read once, at construction
  EXPECT_FALSE(state.Started());
  EXPECT_EQ(state.Mode(), MatchMode::Match);

  state.StartMatch();
  EXPECT_TRUE(state.Started());
  EXPECT_EQ(state.CpuLevel(), 1);  // two people: always 1
  EXPECT_FLOAT_EQ(state.RemainingTime(), 180.0f);
  EXPECT_EQ(state.CurrentPlayer(), 0);

  world.Frames(8);  // 2 s
  state.Move(2);    // player 0's shot ends without a goal
  EXPECT_EQ(state.CurrentPlayer(), 1);
  EXPECT_FLOAT_EQ(state.TurnTimer().Elapsed(), 0.0f);  // the next turn clock starts at once
  EXPECT_EQ(MovesOf(state, 0), 1u);
  EXPECT_FLOAT_EQ(state.PlayerStats()[0]->Moves()[0].Time, 2.0f);

  world.Frames(4);
  state.Score(0, 3);  // player 1 scores into player 0's goal
  EXPECT_EQ(state.TotalScore(), (std::array<int, 2>{0, 1}));
  EXPECT_EQ(state.CurrentPlayer(), 0);  // the player who conceded kicks off
  EXPECT_EQ(state.Winner(), 1);
  EXPECT_FALSE(state.Tie());
  EXPECT_EQ(GoalsOf(state, 1), 1);
  EXPECT_TRUE(state.PlayerStats()[1]->Moves().back().Scored);

  // The goal stops both clocks; the stopped interval does not count.
  state.StopTime();
  float remaining = state.RemainingTime();
  world.Frames(40);
  EXPECT_FLOAT_EQ(state.RemainingTime(), remaining);
  state.ResumeTime();
  world.Frames(4);
  EXPECT_FLOAT_EQ(state.RemainingTime(), remaining - 1);

  // Own goal: player 0 into goal 0.
  state.Score(0, 1);
  EXPECT_EQ(state.TotalScore(), (std::array<int, 2>{0, 2}));
  EXPECT_EQ(GoalsOf(state, 1), 2);
  EXPECT_EQ(MovesOf(state, 1), 1u);  // the free goal adds no move
  EXPECT_EQ(MovesOf(state, 0), 2u);  // the shot is recorded as player 0's move
  EXPECT_FALSE(state.PlayerStats()[0]->Moves().back().Scored);
  EXPECT_EQ(state.CurrentPlayer(), 0);  // and he keeps the turn
  EXPECT_EQ(state.Winner(), 1);

  // Player 0 scores twice into goal 1: level, then ahead.
  state.Score(1, 0);
  EXPECT_EQ(state.CurrentPlayer(), 1);
  state.Move(0);
  state.Score(1, 0);
  EXPECT_EQ(state.TotalScore(), (std::array<int, 2>{2, 2}));
  EXPECT_TRUE(state.Tie());
  EXPECT_EQ(state.Winner(), -1);
  state.Move(0);  // a move never changes Winner or Tie
  EXPECT_TRUE(state.Tie());

  // Pause and turbo act on the match clock through the time scale.
  remaining = state.RemainingTime();
  Time::SetTimeScale(0);
  world.Frames(20);
  EXPECT_FLOAT_EQ(state.RemainingTime(), remaining);
  Time::SetTimeScale(2);
  world.Frames(2);
  EXPECT_FLOAT_EQ(state.RemainingTime(), remaining - 1);
  Time::SetTimeScale(1);

  // ResetTurn restarts only the turn clock.
  world.Frames(4);
  state.ResetTurn();
  EXPECT_FLOAT_EQ(state.TurnTimer().Elapsed(), 0.0f);

  // Time runs out: decided, and the remaining time goes negative.
  EXPECT_FALSE(state.Ended());
  world.RunFor(state.RemainingTime() + 0.5f);
  EXPECT_TRUE(state.Ended());
  EXPECT_LT(state.RemainingTime(), 0.0f);
  state.EndMatch();
  EXPECT_TRUE(state.MatchTimer().Stopped());
  EXPECT_TRUE(state.TurnTimer().Stopped());
}

TEST_F(MatchStateTest, ScorelessMatchIsATieAndAnEarlyEndIsEnded) {
  MatchState state(true);
  state.StartMatch();
  world.Frames(8);
  state.Move(0);
  state.Move(0);
  state.EndMatch();  // the user ends it before time
  EXPECT_TRUE(state.Ended());
  EXPECT_TRUE(state.Tie());
  EXPECT_EQ(state.Winner(), -1);
  EXPECT_EQ(state.TotalScore(), (std::array<int, 2>{0, 0}));
}

TEST_F(MatchStateTest, ComputerLevelComesFromTheSettingInASinglePlayerMatch) {
  Setting::Set(Setting::AILevel, 3);
  MatchState one(true), two(false);
  one.StartMatch();
  two.StartMatch();
  EXPECT_EQ(one.CpuLevel(), 3);
  EXPECT_EQ(two.CpuLevel(), 1);
  EXPECT_TRUE(one.Players()[1]->isCPU);
  EXPECT_EQ(one.PlayerNames()[1], one.Players()[1]->name);
  EXPECT_EQ(one.PlayerColors()[0], one.Players()[0]->color());
}

TEST_F(MatchStateTest, ListensToCoinMatchAndAchievementRecordsFromKickOffToTheEnd) {
  Watched<MatchState> state(false);
  auto publishAll = [] {
    Q::Publish(std::make_shared<CoinEvent>(CoinEventType::HitPin));
    Q::Publish(std::make_shared<MatchEvent>(MatchEventType::TurnStarted));
    Q::Publish(std::make_shared<AchievementEvent>());
    Q::Publish(std::make_shared<PointsEvent>(nullptr, Points()));
    Q::Publish(std::make_shared<SessionEvent>(SessionEventType::SocialStatusChanged,
                                              com::quennerbolt::social::State{2}));
  };
  publishAll();  // not yet subscribed
  ASSERT_TRUE(bus->WaitUntilIdle(10));
  EXPECT_EQ(state.heard.load(), 0);
  state.StartMatch();
  publishAll();
  ASSERT_TRUE(bus->WaitUntilIdle(10));
  EXPECT_EQ(state.heard.load(), 3);
  state.EndMatch();
  publishAll();
  ASSERT_TRUE(bus->WaitUntilIdle(10));
  EXPECT_EQ(state.heard.load(), 3);
}

// ---- Shootouts ---------------------------------------------------------------------------------

namespace {
// One kick of the player in charge: 'G' into the opponent's goal, 'M' a miss, 'O' an own goal.
void Kick(PenaltyMatchState& s, char kick) {
  int kicker = s.CurrentPlayer();
  if (kick == 'G') s.Score(1 - kicker, 0);
  if (kick == 'M') s.Move(0);
  if (kick == 'O') s.Score(kicker, 0);
}
}  // namespace

TEST_F(MatchStateTest, ShootoutIsDecidedExactlyWhenTheRulesSay) {
  struct Case {
    const char* name;
    std::string kicks;       // alternating 0, 1, 0, 1, ... (an own goal keeps the kicker)
    size_t decidedAfter;     // number of kicks after which it is decided; 0 = never within the list
    size_t suddenDeathFrom;  // kick after which SuddenDeath turns true; 0 = never
    std::array<int, 2> penalties;
  };
  const Case cases[] = {
      {"player 1 misses three, player 0 scores three", "GMGMGM", 6, 0, {3, 0}},
      {"player 1 scores three, player 0 misses three", "MGMGMG", 6, 0, {0, 3}},
      {"3-3 after four each, then 4-3 and a miss",
       "GGGGGGMM"
       "GM",
       10,
       9,
       {4, 3}},
      {"level after five: an odd count never decides",
       "GGGGGGGGGG"
       "GM",
       12,
       9,
       {6, 5}},
      {"level after five, a level pair, then a differing one",
       "GGGGGGGGGG"
       "GG"
       "MG",
       14,
       9,
       {6, 7}},
      {"all missed: goes on pair by pair", "MMMMMMMMMMMMMM", 0, 9, {0, 0}},
      {"an own goal counts for the opponent and uses up the kicker's kick", "OMGMG", 5, 0, {0, 3}},
  };
  for (const auto& c : cases) {
    PenaltyMatchState state(nullptr, false);
    state.StartMatch();
    EXPECT_EQ(state.Mode(), MatchMode::Shootout);
    size_t decided = 0, sudden = 0;
    for (size_t k = 0; k < c.kicks.size(); ++k) {
      ASSERT_FALSE(state.Ended()) << c.name << ": decided early, after kick " << k;
      Kick(state, c.kicks[k]);
      if (!sudden && state.SuddenDeath()) sudden = k + 1;
      if (state.Ended()) {
        decided = k + 1;
        break;
      }
    }
    EXPECT_EQ(decided, c.decidedAfter) << c.name;
    EXPECT_EQ(sudden, c.suddenDeathFrom) << c.name;
    EXPECT_EQ(state.PenaltyScore, c.penalties) << c.name;
    EXPECT_EQ(state.TotalScore(), c.penalties) << c.name;
  }
}

TEST_F(MatchStateTest, ShootoutHasNoMatchClock) {
  Setting::Set(Setting::MatchTime, 1);
  PenaltyMatchState state(nullptr, true);
  state.StartMatch();
  EXPECT_TRUE(state.MatchTimer().Stopped());
  world.RunFor(90);
  EXPECT_FALSE(state.Ended());
  // Every penalty goal stops the clocks again, as the controller does: the idle match clock
  // must not count the time it stood still.
  for (int kick = 0; kick < 3; ++kick) {
    state.Score(1 - state.CurrentPlayer(), 0);
    state.StopTime();
    world.RunFor(10);
  }
  EXPECT_FLOAT_EQ(state.RemainingTime(), 60.0f);
}

TEST_F(MatchStateTest, TieBreakerCarriesTheMatchScoreAndItsPlayersLook) {
  auto match = std::make_shared<MatchState>(true);
  match->StartMatch();
  match->Score(1, 0);  // 1-0
  match->Score(0, 0);  // 1-1
  match->Score(1, 0);  // 2-1
  match->Score(0, 0);  // 2-2
  match->EndMatch();
  ASSERT_TRUE(match->Tie());

  PenaltyMatchState shootout(match, true);
  EXPECT_EQ(shootout.TotalScore(), (std::array<int, 2>{2, 2}));
  EXPECT_TRUE(shootout.Tie());
  EXPECT_EQ(shootout.Winner(), -1);
  EXPECT_EQ(shootout.PenaltyScore, (std::array<int, 2>{0, 0}));
  // Shown names and colours stay the match's; its own players are drawn anew.
  EXPECT_EQ(shootout.PlayerNames(), match->PlayerNames());
  EXPECT_EQ(shootout.PlayerColors(), match->PlayerColors());
  EXPECT_NE(&shootout.Players(), &match->Players());

  shootout.StartMatch();
  for (char k : std::string("GGGGGG"
                            "MM"
                            "G"))
    Kick(shootout, k);  // 3-3 after four each, 4-3 after (5, 4)
  EXPECT_FALSE(shootout.Ended());
  Kick(shootout, 'M');
  EXPECT_TRUE(shootout.Ended());
  EXPECT_EQ(shootout.PenaltyScore, (std::array<int, 2>{4, 3}));
  EXPECT_EQ(shootout.TotalScore(), (std::array<int, 2>{6, 5}));
  EXPECT_EQ(shootout.Winner(), 0);
  EXPECT_EQ(GoalsOf(shootout, 0), 4);  // the shootout's own tallies count penalty goals only
}
