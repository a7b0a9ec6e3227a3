/*
 * These tests build MatchPlayers from stored settings and compare the two resulting players with
 * the expected colours, names and flags. The constructor's flag decides whether player 1 is a
 * second person, who has settings of his own, or the computer, whose name and colour are drawn at
 * random. A later change of settings is checked on a newly built object, so the order is store
 * first, construct second. Colours are indices into a shared list, and two tests cover what
 * happens when an index collides with the other player's or lies outside that list.
 */
#include "MatchFixture.h"

#include <optional>

#include "engine/core/Random.h"

using namespace match_test;

using MatchPlayersTest = MatchFixture;

TEST_F(MatchPlayersTest, PlayersComeFromTheStoredSettingsOrTheirDefaults) {
  // The fixture's list holds four schemes. Absent values are std::nullopt.
  using Stored = std::optional<int>;
  struct Case {
    const char* what;
    Stored color1, alternate1, color2, alternate2;
    int want1, wantSecondary1, want2, wantSecondary2;
  };
  // With four schemes the valid indices are 0 to 3. Where both players store 2, player two moves
  // on to 3 and keeps his alternate 3, so his own two colours may coincide. Where both store 3
  // there is no index 4, so he steps back to 2. In the last row his default 1 meets player one's
  // choice 1 and becomes 2.
  const Case cases[] = {
      {"fresh store: two people never look alike", {}, {}, {}, {}, 0, 1, 1, 0},
      {"as stored", 2, 3, 1, 0, 2, 3, 1, 0},
      {"one of a pair chosen: taken as stored", 0, 2, 3, 0, 0, 2, 3, 0},
      {"equal colours: player two takes the next scheme", 2, 3, 2, 3, 2, 3, 3, 3},
      {"equal at the end of the list: the one before", 3, 0, 3, 1, 3, 0, 2, 1},
      {"player two's default equal to player one's choice", 1, 0, {}, {}, 1, 0, 2, 0},
  };
  // Clearing matters as much as setting: without it an absent value would inherit what the
  // previous row stored.
  auto store = [](const IntSetting& key, Stored v) {
    if (v)
      Setting::Set(key, *v);
    else
      Setting::Clear(key);
  };
  for (const auto& c : cases) {
    store(Setting::PlayerOneColor, c.color1);
    store(Setting::PlayerOneAlternateColor, c.alternate1);
    store(Setting::PlayerTwoColor, c.color2);
    store(Setting::PlayerTwoAlternateColor, c.alternate2);
    MatchPlayers players(false);
    EXPECT_EQ(players[0]->colorIndex, c.want1) << c.what;
    EXPECT_EQ(players[0]->secondaryColorIndex, c.wantSecondary1) << c.what;
    EXPECT_EQ(players[1]->colorIndex, c.want2) << c.what;
    EXPECT_EQ(players[1]->secondaryColorIndex, c.wantSecondary2) << c.what;
    // Compares addresses: color() has to point at the entry in the list itself, not at an equal
    // copy.
    EXPECT_EQ(players[1]->color(), &(*players.colorList)[c.want2]) << c.what;
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(players[i]->id, i);
      EXPECT_FALSE(players[i]->isCPU);
    }
  }
}

TEST_F(MatchPlayersTest, NamesAreStoredOrTheLocalisedLabels) {
  MatchPlayers unnamed(false);
  EXPECT_EQ(unnamed[0]->name, ui::LocaleManager::Localized("label-playerOne"));
  EXPECT_EQ(unnamed[1]->name, ui::LocaleManager::Localized("label-playerTwo"));
  // If the lookup merely gave the key back, the two comparisons above would still pass; this one
  // would not.
  EXPECT_NE(unnamed[0]->name, "label-playerOne");
  Setting::Set(Setting::PlayerOneName, "Ana");
  Setting::Set(Setting::PlayerTwoName, "Bo");
  MatchPlayers named(false);
  EXPECT_EQ(named[0]->name, "Ana");
  EXPECT_EQ(named[1]->name, "Bo");
}

TEST_F(MatchPlayersTest, TheComputerGetsADrawnNameAndAnotherColour) {
  Setting::Set(Setting::PlayerOneColor, 2);
  Setting::Set(Setting::PlayerOneAlternateColor, 1);
  // Name and colour are random, so a single draw could pass by luck. Seeding before construction
  // makes each of the forty draws repeatable.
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
    // -1 is no index into the list, so code that reads the computer's secondary colour must test
    // for it first.
    EXPECT_EQ(cpu->secondaryColorIndex, -1);
  }
}

// The computer's colour stands apart from player 0's: against a dark blue, never a sky blue or a
// near-black (ΔE 53 and 54 from it), yet still drawn among the others.
TEST_F(MatchPlayersTest, TheComputersColourStandsApartFromPlayerOnes) {
  ui::ColorTemplateList::SetPlayerColors(std::make_shared<ui::ColorTemplateList>(
      std::vector<ui::ColorTemplate>{Colour(0.043f, 0.235f, 0.549f),     // dark blue
                                     Colour(0.337f, 0.706f, 0.914f),     // sky blue
                                     Colour(0.102f, 0.102f, 0.102f),     // near-black
                                     Colour(0.835f, 0.369f, 0.0f),       // vermilion
                                     Colour(0.941f, 0.894f, 0.259f)}));  // yellow
  Setting::Set(Setting::PlayerOneColor, 0);
  std::set<int> drawn;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    engine::Random::InitState(seed);
    MatchPlayers players(true);
    drawn.insert(players[1]->colorIndex);
  }
  // Set equality checks two things: 0, 1 and 2 were never drawn, and both remaining schemes did
  // come up within the forty seeds.
  EXPECT_EQ(drawn, (std::set<int>{3, 4}));
}

TEST_F(MatchPlayersTest, SwapAndReplaceKeepThePlayerObjects) {
  MatchPlayers players(false);
  // The pointers are held here so that the checks below compare identity: swapping must exchange
  // the objects, not their contents.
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

// A catalogue update with fewer schemes must not stop the game: a stored colour beyond the list
// (or below 0) falls back to its key's default, with a warning naming the key.
TEST_F(MatchPlayersTest, AStoredColourOutsideTheListFallsBackToTheDefault) {
  struct Case {
    IntSetting key;
    int stored;
    int player;
    bool secondary;
    int want;
    const char* warning;
  };
  // Two different checks are at work. -1 fails the range of the setting itself and is reported as
  // a bad stored value, while 4, 99 and 200 pass that range and fail against the list length. 4 is
  // the first index past a list of four.
  const Case cases[] = {
      {Setting::PlayerOneColor, 99, 0, false, 0,
       "Setting \"PlayerOneColor\": 99 is not among the 4 entries"},
      {Setting::PlayerOneColor, -1, 0, false, 0, "Setting \"PlayerOneColor\": stored value -1 "},
      {Setting::PlayerTwoColor, 4, 1, false, 1,
       "Setting \"PlayerTwoColor\": 4 is not among the 4 entries"},
      {Setting::PlayerTwoAlternateColor, 200, 1, true, 0,
       "Setting \"PlayerTwoAlternateColor\": 200 is not among the 4 entries"},
  };
  for (const Case& c : cases) {
    Prefs::DeleteAll();
    world.log().Clear();
    // Written by name straight into the store, because Setting::Set refuses values outside a key's
    // range and -1 would never arrive.
    Prefs::SetInt(c.key.name, c.stored);
    std::unique_ptr<MatchPlayers> players;
    ASSERT_NO_THROW(players = std::make_unique<MatchPlayers>(false)) << c.key.name;
    auto p = (*players)[c.player];
    EXPECT_EQ(c.secondary ? p->secondaryColorIndex : p->colorIndex, c.want) << c.key.name;
    EXPECT_GE(world.log().CountPrefix(c.warning), 1u) << c.key.name;
  }
}
