// The match between two copies on the game's own match scene, in one process: the authority's
// match controller plays a network match, and the follower shows the authority's match through
// the scene's match state and records (fed the records the authority would send).
#include <gtest/gtest.h>

#include "game/board/CoinConstructor.h"
#include "game/match/MatchFlowFixture.h"
#include "game/net/lobby/EthernetMultiplayerClient.h"
#include "game/net/play/MatchFollower.h"
#include "game/net/play/RemoteInput.h"
#include "game/net/play/ShownMatchState.h"

namespace {

namespace m = com::quennerbolt::morvantis;
namespace net = com::quennerbolt::morvantis::net;
using m::MatchEventType;

std::shared_ptr<m::MatchPlayers> Pair() {
  auto one = std::make_shared<m::Player>(), two = std::make_shared<m::Player>();
  one->name = "Ana";
  two->name = "Bea";
  one->colorIndex = 0;
  two->colorIndex = 2;
  return std::make_shared<m::MatchPlayers>(one, two);
}

class NetworkMatch : public matchflow::MatchFixture {};

// The authority's match is a network match from its first record (the head-to-head boards count
// it), with the lobby's two players and the other copy's input as player 1 — never the computer.
TEST_F(NetworkMatch, AuthorityPlaysANetworkMatchWithTheLobbysPair) {
  Build();
  auto* remote = world.scene().CreateObject("Remote")->AddComponent<net::RemoteInput>();
  remote->Disable();
  mc().remotePlayer = remote;
  mc().remotePlayers = Pair();
  mc().PlayerCount = 2;  // what the menu had chosen does not matter
  mc().StartGame(false);
  auto events = Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].EventType(), MatchEventType::MatchStarted);
  EXPECT_EQ(events[0].PlayerMode, m::PlayerMode::Multiplayer);
  EXPECT_EQ(events[0].PlayerId, 0);
  EXPECT_EQ(mc().PlayerMode(), m::PlayerMode::Multiplayer);
  EXPECT_EQ(mc().playerTwoController, remote);
  EXPECT_EQ(state().PlayerNames(), (std::array<std::string, 2>{"Ana", "Bea"}));

  // Player 1's turn is the other copy's, not the computer's.
  ASSERT_TRUE(RunUntil([&] { return state().CurrentPlayer() == 1; }, 40));
  EXPECT_TRUE(remote->IsEnabled());
  EXPECT_FALSE(mc().cpuController->IsEnabled());
  for (const auto& e : Events())
    if (e.EventType() == MatchEventType::TurnStarted) {
      EXPECT_FALSE(e.IsCpu);
    }

  // Back to the menu: the next match is this copy's own again.
  mc().ResetGame();
  EXPECT_EQ(mc().remotePlayer, nullptr);
  mc().StartGame(false);
  EXPECT_EQ(mc().PlayerMode(), m::PlayerMode::SinglePlayer);
  EXPECT_EQ(mc().playerTwoController, mc().cpuController);
}

class Following : public matchflow::MatchFixture {
 protected:
  net::MatchFollower* follower = nullptr;
  void SetUp() override {
    Build();
    auto* holder = world.scene().CreateObject("Follow");
    auto* client = holder->AddComponent<net::EthernetMultiplayerClient>();
    client->port = 0;  // never connected: the records are handed in below
    follower = holder->AddComponent<net::MatchFollower>();
    follower->client = client;
    follower->match = &mc();
    follower->players = Pair();
    follower->Begin();
  }
  void TearDown() override {
    if (auto* c = world.scene().FindObjectOfType<net::EthernetMultiplayerClient>(true))
      c->OnDestroy();
    MatchFixture::TearDown();
  }
  static net::MatchNews News(int turn, int player, int s0, int s1, float left) {
    net::MatchNews n;
    n.turn = turn;
    n.player = player;
    n.score0 = s0;
    n.score1 = s1;
    n.timeLeft = left;
    return n;
  }
};

// The board, the nails and the coin are the authority's draw, whatever this copy would have
// drawn; the clocks are the authority's.
TEST_F(Following, SetupDressesTheBoardAsTheAuthorityDrewIt) {
  ASSERT_GT(board().formations->formations.size(), 1u);
  ASSERT_GT(board().pins->pins.size(), 1u);
  auto* coin = mc().CurrentCoin()->Constructor;
  ASSERT_GT(coin->coinList->list.size(), 2u);
  m::BoardChoice now = board().Shown();
  net::MatchSetup setup;
  setup.board = 0;
  setup.formation = now.formation == 1 ? 0 : 1;
  setup.pins = now.pins == 1 ? 0 : 1;
  setup.coin = 2;
  setup.matchSeconds = 120;
  setup.turnSeconds = 20;
  follower->Take(net::Object(setup));
  world.RunFor(0.1f);
  m::BoardChoice shown = board().Shown();
  EXPECT_EQ(shown.board, 0);
  EXPECT_EQ(shown.formation, setup.formation);
  EXPECT_EQ(shown.pins, setup.pins);
  EXPECT_EQ(coin->coinList->IndexOf(coin->descriptor.get()), 2);
  auto events = Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].EventType(), MatchEventType::MatchStarted);
  EXPECT_EQ(events[0].PlayerMode, m::PlayerMode::Multiplayer);
  EXPECT_EQ(events[0].PlayerId, 1);
  EXPECT_EQ(events[0].MatchTime, 2);
  EXPECT_EQ(events[0].TurnTimer, 20);
  EXPECT_NEAR(state().RemainingTime(), 120, 1e-3);
}

// The news go through the tallies and the records a match played here would publish: goals
// credited to their scorers, turns, the clock (never running out on its own), the result.
TEST_F(Following, NewsShowTheAuthoritysScoreTurnsClockAndResult) {
  net::MatchSetup setup;
  setup.matchSeconds = 60;
  follower->Take(net::Object(setup));
  follower->Take(net::Object(News(1, 0, 0, 0, 60)));
  follower->Take(net::Object(News(2, 1, 0, 0, 55)));
  follower->Take(net::Object(News(2, 1, 0, 1, 50)));  // player 1 scored
  follower->Take(net::Object(News(3, 0, 2, 1, 41)));  // player 0 scored twice at once
  EXPECT_EQ(state().TotalScore(), (std::array<int, 2>{2, 1}));
  EXPECT_EQ(state().PlayerStats()[0]->Goals(), 2);
  EXPECT_EQ(state().PlayerStats()[1]->Goals(), 1);
  EXPECT_EQ(state().CurrentPlayer(), 0);
  EXPECT_EQ(state().Winner(), 0);
  // Between news the clock runs on at most a second past the last one.
  world.RunFor(3.0f);
  EXPECT_NEAR(state().RemainingTime(), 40, 0.05f);
  EXPECT_FALSE(state().Ended());

  net::MatchNews end = News(9, 1, 2, 1, 0);
  end.kind = net::MatchNews::Ended;
  end.winner = 0;
  follower->Take(net::Object(end));
  follower->Take(net::Object(end));  // once only
  EXPECT_TRUE(state().Ended());
  EXPECT_EQ(Count(MatchEventType::Scored), 3u);
  EXPECT_EQ(Count(MatchEventType::TurnStarted), 3u);
  EXPECT_EQ(Count(MatchEventType::MatchEnded), 1u);
  std::vector<int> scorers;
  for (const auto& e : Events()) {
    if (e.EventType() == MatchEventType::Scored) {
      scorers.push_back(e.PlayerId);
      EXPECT_EQ(e.GoalId, 1 - e.PlayerId);  // the defender's goal
    }
    if (e.EventType() == MatchEventType::MatchEnded) {
      EXPECT_EQ(e.Winner, 0);
    }
  }
  EXPECT_EQ(scorers, (std::vector<int>{1, 0, 0}));

  // Finish gives the scene back: the match controller and the coin in play again.
  follower->Finish();
  EXPECT_TRUE(mc().enabled());
  EXPECT_TRUE(body().enabled());
}

}  // namespace
