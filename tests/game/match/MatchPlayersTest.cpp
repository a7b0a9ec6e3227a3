#include "MatchFixture.h"

#include "engine/core/Random.h"

using namespace match_test;

using MatchPlayersTest = MatchFixture;

TEST_F(MatchPlayersTest, PlayersComeFromTheStoredSettingsOrTheirDefaults) {
  struct Case {
    int color, alternate;
    std::string name;
    int wantColor, wantSecondary;
  };
  const Case cases[] = {
      {0, 0, "", 0, 1},  // never chose: two different colours
      {2, 3, "Ana", 2, 3},
      {0, 2, "Bo", 0, 2},  // one of them chosen: taken as stored
      {3, 0, "Cy", 3, 0},
  };
  for (const auto& c : cases) {
    Prefs::SetInt(Setting::PlayerOneColor, c.color);
    Prefs::SetInt(Setting::PlayerOneAlternateColor, c.alternate);
    Prefs::SetString(Setting::PlayerOneName, c.name);
    Prefs::SetInt(Setting::PlayerTwoColor, c.color);
    Prefs::SetInt(Setting::PlayerTwoAlternateColor, c.alternate);
    Prefs::SetString(Setting::PlayerTwoName, c.name);
    MatchPlayers players(false);
    for (int i = 0; i < 2; ++i) {
      auto p = players[i];
      EXPECT_EQ(p->id, i);
      EXPECT_FALSE(p->isCPU);
      EXPECT_EQ(p->colorIndex, c.wantColor) << c.name;
      EXPECT_EQ(p->secondaryColorIndex, c.wantSecondary) << c.name;
      EXPECT_EQ(p->color(), &(*players.colorList)[c.wantColor]);
    }
    if (c.name.empty()) {
      EXPECT_EQ(players[0]->name, ui::LocaleManager::Localized("label-playerOne"));
      EXPECT_EQ(players[1]->name, ui::LocaleManager::Localized("label-playerTwo"));
      EXPECT_NE(players[0]->name, "label-playerOne");
    } else {
      EXPECT_EQ(players[0]->name, c.name);
    }
  }
}

TEST_F(MatchPlayersTest, TheComputerGetsADrawnNameAndAnotherColour) {
  Prefs::SetInt(Setting::PlayerOneColor, 2);
  Prefs::SetInt(Setting::PlayerOneAlternateColor, 1);
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    engine::Random::InitState(seed);
    MatchPlayers players(true);
    auto cpu = players[1];
    EXPECT_TRUE(cpu->isCPU);
    EXPECT_EQ(cpu->id, 1);
    EXPECT_FALSE(cpu->name.empty());
    EXPECT_NE(cpu->name, players[0]->name);
    EXPECT_NE(cpu->colorIndex, 2);
    EXPECT_GE(cpu->colorIndex, 0);
    EXPECT_EQ(cpu->secondaryColorIndex, -1);
  }
}

TEST_F(MatchPlayersTest, SwapAndReplaceKeepThePlayerObjects) {
  MatchPlayers players(false);
  auto zero = players[0], one = players[1];
  players.Swap();
  EXPECT_EQ(players[0], one);
  EXPECT_EQ(players[1], zero);
  auto remote = std::make_shared<Player>();
  players.Set(1, remote);
  EXPECT_EQ(players[1], remote);
  MatchPlayers given(zero, one);
  EXPECT_EQ(given[0], zero);
  EXPECT_THROW(given[2], std::out_of_range);
}

TEST_F(MatchPlayersTest, AStoredColourOutsideTheListFails) {
  Prefs::SetInt(Setting::PlayerOneColor, 9);
  EXPECT_THROW(MatchPlayers(false), std::out_of_range);
  Prefs::SetInt(Setting::PlayerOneColor, 0);
  Prefs::SetInt(Setting::PlayerTwoAlternateColor, -2);
  EXPECT_THROW(MatchPlayers(false), std::out_of_range);
  EXPECT_NO_THROW(MatchPlayers(true));  // player two's settings are not read for the computer
}
