/*
 * Checks which spot PenaltyController hands out next and where it lies, with a separate position
 * in the cycle for each player.
 */
#include <gtest/gtest.h>

#include "game/match/PenaltyController.h"
#include "support/World.h"

TEST(PenaltyController, EachPlayerCyclesTheSpotsOnHisOwnPlayerOneMirrored) {
  testing_support::World world;
  std::vector<engine::Transform*> spots;
  auto* parent = world.scene().CreateObject("spots");
  parent->transform().SetPosition({0, 1, 0});
  for (int i = 0; i < 3; ++i) {
    auto* s = world.scene().CreateObject("spot", &parent->transform());
    s->transform().SetLocalPosition({static_cast<float>(i), 0, 2.0f + i});
    spots.push_back(&s->transform());
  }
  PenaltyController kicks(spots);
  auto expect = [](engine::Vector3 got, engine::Vector3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
  };
  // The parent stands at height 1 and the kick position 0.06 above it. For player 1 z changes sign
  // and x does not, so the spot at (1, 1, 3) gives (1, 1.06, -3).
  expect(kicks.GetNext(1), {0, 1.06f, -2});
  expect(kicks.GetNext(0), {0, 1.06f, 2});
  expect(kicks.GetNext(1), {1, 1.06f, -3});
  expect(kicks.GetNext(1), {2, 1.06f, -4});
  expect(kicks.GetNext(1), {0, 1.06f, -2});
  // Reading the current spot does not advance the cycle: the next call still gives player 0 his
  // second spot.
  expect(kicks.GetCurrent(0), {0, 1.06f, 2});
  expect(kicks.GetNext(0), {1, 1.06f, 3});
  EXPECT_THROW(PenaltyController({}).GetNext(0), std::logic_error);
}
