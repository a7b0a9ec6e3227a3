#include <gtest/gtest.h>

#include <cmath>

#include "BoardWorld.h"
#include "engine/core/Scene.h"
#include "game/board/CoinAudioManager.h"
#include "game/board/Nail.h"

using namespace board_test;
using T = CoinEventType;

TEST(Coin, CenterSpinsTheCoinAndPublishesNothingUntilItSettles) {
  BoardWorld w;
  w.EmptyBoard();
  w.PlaceAt(2, 2);
  w.ctl().Center();
  w.world.Frames(3);
  EXPECT_GT(std::abs(w.body().angularVelocity().y), 20.0f);
  EXPECT_TRUE(w.ctl().thrown);
  ASSERT_TRUE(w.Settle(15));
  w.Drain();
  EXPECT_TRUE(w.records.Types().empty());
  EXPECT_LT(glm::length(Vector3(w.board.coin->transform().position().x, 0,
                                w.board.coin->transform().position().z)),
            0.5f);
  // Shot after settling: one MovementStarted for the whole movement.
  w.Shoot({0, 0, 1.0f});
  w.Settle();
  w.Drain();
  EXPECT_EQ(w.records.Types(), (std::vector<T>{T::MovementStarted}));
}

TEST(Coin, NailsInOneMovementCountAsPinsAndEveryFourthAsFourPins) {
  BoardWorld w;
  w.EmptyBoard();
  w.coin->Constructor->UpdateCoin(false, 0);
  // A corridor of plastic-headed nails: the coin zigzags from row to row.
  NailModelPtr pushpin;
  for (auto& p : w.cat->pins.pins)
    if (p->tag == "Plastic") pushpin = p;
  ASSERT_NE(pushpin, nullptr);
  auto* rows = w.world.scene().CreateObject("Corridor", &w.env().transform());
  for (float x : {-0.33f, 0.33f})
    for (float z = -4.5f; z <= 4.5f; z += 0.25f) {
      auto* n = w.world.scene().Build(
          [&] { return BuildNail(w.world.scene(), pushpin, &rows->transform()); });
      n->transform().SetPosition({x, 0, z});
    }
  w.PlaceAt(0, -4);
  w.ctl().rebounds = 0;
  // Kicked along three times before it comes to rest: one movement.
  for (int kick = 0; kick < 3; ++kick) {
    w.Shoot({kick % 2 ? -1.2f : 1.2f, 0, 2.5f});
    w.world.RunFor(0.3f);
    ASSERT_FALSE(w.body().IsSleeping());
  }
  ASSERT_TRUE(w.Settle(20));
  w.Drain();
  int pins = w.records.Count(T::HitPin);
  EXPECT_GE(pins, 8);  // at least two sets of four
  EXPECT_EQ(w.records.Count(T::HitFourPins), pins / 4);
  EXPECT_EQ(w.records.Count(T::HitWall), 0);
  EXPECT_EQ(w.ctl().Rebounds(), pins);
  EXPECT_EQ(w.ctl().pinCount, 0);  // coming to rest clears the count
  EXPECT_EQ(w.records.Types().front(), T::MovementStarted);
  // Plastic heads sound like plastic, as loud as the hit was fast.
  auto* own = w.board.coin->GetComponent<SoundSource>();
  EXPECT_EQ(own->lastOneShot, "coin-hit-plastic");
  EXPECT_GT(own->lastOneShotVolume, 0.0f);
  EXPECT_EQ(w.ctl().GetRebounds(), pins);
  EXPECT_EQ(w.ctl().Rebounds(), 0);
}

TEST(Coin, SideWallsPublishHitWallAndOtherWallsOnlyCountARebound) {
  struct Case {
    const char* what;
    float x, z;
    Vector3 impulse;
    int hitWall;
  };
  for (const Case& c :
       // A gentle hit: struck hard, a coin hops on the side rail's bevel and touches it twice.
       {Case{"side wall", 3.2f, 0, {0.8f, 0, 0}, 1}, Case{"end wall", 3.0f, 6.3f, {0, 0, 1.6f}, 0},
        Case{"goal post", 1.2f, 6.3f, {0, 0, 1.6f}, 0}}) {
    BoardWorld w;
    w.EmptyBoard();
    w.coin->Constructor->UpdateCoin(false, 0);
    w.PlaceAt(c.x, c.z);
    w.ctl().rebounds = 0;
    w.Shoot(c.impulse);
    ASSERT_TRUE(w.Settle(10)) << c.what;
    w.Drain();
    EXPECT_EQ(w.ctl().Rebounds(), 1) << c.what;
    EXPECT_EQ(w.records.Count(T::HitWall), c.hitWall) << c.what;
    EXPECT_EQ(w.records.Count(T::HitPin), 0) << c.what;
    EXPECT_EQ(w.board.coin->GetComponent<SoundSource>()->lastOneShot, "coin-hit-wood") << c.what;
  }
}

TEST(Coin, ComingToRestOnTheOtherFacePublishesOneFlip) {
  BoardWorld w;
  w.EmptyBoard();
  w.PlaceAt(-2, 1);
  // The settled rest after a placement is the reference face.
  w.ctl().Center();
  ASSERT_TRUE(w.Settle(15));
  w.Drain();
  w.records.Clear();
  Vector3 face = w.board.coin->transform().forward();
  // Same face again: nothing but the movement.
  w.Shoot({0.4f, 0, 0});
  w.Settle();
  w.Drain();
  EXPECT_EQ(w.records.Types(), (std::vector<T>{T::MovementStarted}));
  // Turned over and dropped: one flip, however long it then lies there.
  w.records.Clear();
  Vector3 p = w.board.coin->transform().position();
  w.ctl().SetRotation(engine::math::AngleAxis(180, engine::math::Right) *
                      w.board.coin->transform().rotation());
  w.board.coin->transform().SetPosition(p + Vector3(0, 0.05f, 0));
  w.Settle();
  w.world.RunFor(1.0f);
  w.Drain();
  EXPECT_LT(glm::dot(face, w.board.coin->transform().forward()), -0.99f);
  // (MovementStarted came with the shot: it is published once per placement or settling.)
  EXPECT_EQ(w.records.Types(), (std::vector<T>{T::Flip}));
}

TEST(Coin, ThrowInPutsTheCoinOnTheSideLineWithinTheEndsAndLiesItFlat) {
  struct Case {
    Vector3 out;
    Vector3 expected;
  };
  BoardWorld w;
  Vector3 tl = w.env().Limits->TopLeft(), br = w.env().Limits->BottomRight();
  for (const Case& c :
       {Case{{-3, 0, 9}, {tl.x, tl.y, tl.z}}, Case{{3, 0, -9}, {br.x, tl.y, br.z}},
        Case{{5.5f, -2, 1}, {br.x, tl.y, 1}}, Case{{-5.5f, -2, -1}, {tl.x, tl.y, -1}}}) {
    w.records.Clear();
    w.board.coin->transform().SetPosition(c.out);
    w.ctl().ThrowIn(*w.env().Limits);
    w.Drain();
    Vector3 p = w.board.coin->transform().position();
    EXPECT_LT(glm::distance(p, c.expected), 1e-4f) << c.out.x << "," << c.out.z;
    // ±90° about x: the faces point up or down.
    engine::Quaternion q = w.board.coin->transform().rotation();
    bool plus = glm::abs(glm::dot(q, engine::math::AngleAxis(90, engine::math::Right))) > 0.9999f;
    bool minus = glm::abs(glm::dot(q, engine::math::AngleAxis(-90, engine::math::Right))) > 0.9999f;
    EXPECT_TRUE(plus || minus);
    EXPECT_NEAR(std::abs(w.board.coin->transform().forward().y), 1.0f, 1e-4f);
    EXPECT_EQ(w.records.Types(), (std::vector<T>{T::OutOfBounds}));
    EXPECT_EQ(glm::length(w.body().velocity()), 0.0f);
  }
  // The coin then drops onto the board at the side line and rests there.
  ASSERT_TRUE(w.Settle());
  EXPECT_NEAR(w.board.coin->transform().position().x, tl.x, 0.05f);
}

TEST(Coin, ConstructorGivesTheChosenCoinItsBalancedMassAndSize) {
  BoardWorld w;
  const auto& list = *w.cat->coins;
  for (int i = 0; i < static_cast<int>(list.list.size()); ++i) {
    w.coin->Constructor->UpdateCoin(false, i);
    const CoinDescription& d = *list.list[static_cast<size_t>(i)];
    EXPECT_FLOAT_EQ(w.body().mass(), list.BalancedWeight(d.weight));
    Vector3 s = w.board.coin->transform().localScale();
    EXPECT_FLOAT_EQ(s.x, d.diameter / 24.26f);
    EXPECT_FLOAT_EQ(s.z, d.height / 1.75f);
    EXPECT_EQ(w.board.coin->GetComponent<SurfaceRenderer>()->material, d.material);
  }
  // The stored choice, and −1 (or a stale index) draws a coin again each time.
  Setting::Set(Setting::SelectedCoin, 3);
  w.coin->Constructor->UpdateCoin(false, -1);
  EXPECT_EQ(w.coin->Constructor->descriptor, list.list[3]);
  std::set<const CoinDescription*> drawn;
  for (int stored : {-1, 42})
    for (int i = 0; i < 10; ++i) {
      Setting::Set(Setting::SelectedCoin, stored);
      w.coin->Constructor->UpdateCoin(false, -1);
      drawn.insert(w.coin->Constructor->descriptor.get());
    }
  EXPECT_GT(drawn.size(), 2u);
  // The collider follows: a bigger coin rests with its rim farther out.
  w.coin->Constructor->UpdateCoin(false, 10);
  w.world.Frame();
  EXPECT_NEAR(w.coin->Collider->bounds().extents.x, list.list[10]->diameter / 50.0f * 0.5f, 0.01f);
}

TEST(Coin, BalancedWeightSpreadsTheRangeOverTheReferenceWeight) {
  CoinDescriptionList list;
  for (float weight : {2.0f, 10.0f}) {
    auto d = std::make_shared<CoinDescription>();
    d->weight = weight;
    list.list.push_back(d);
  }
  list.OnLoaded();
  struct Case {
    float weight, mass;
  };
  for (const Case& c :
       {Case{2, 0.26f}, Case{6, 0.61f}, Case{10, 0.96f}, Case{1, 0.26f}, Case{14, 0.96f}})
    EXPECT_FLOAT_EQ(list.BalancedWeight(c.weight), c.mass) << c.weight;
}

TEST(Coin, ContainerListsStayPairedAndForgetDestroyedCoins) {
  BoardWorld w;
  size_t before = CoinContainer::CoinContainerList.size();
  auto* second = BuildCoin(w.world.scene(), w.cat);
  {
    CoinContainer extra(second);
    EXPECT_EQ(CoinContainer::From(second), &extra);
    EXPECT_EQ(CoinContainer::From(w.board.coin), w.coin.get());
    EXPECT_EQ(extra.Body, second->GetComponent<engine::Rigidbody>());
    EXPECT_EQ(static_cast<engine::GameObject*>(extra), second);
    extra.Destroy(0);
    EXPECT_EQ(CoinContainer::From(second), nullptr);
    EXPECT_EQ(CoinContainer::CoinContainerList.size(), before);
    EXPECT_EQ(CoinContainer::CoinList.size(), before);
  }
  w.world.Frame();
  EXPECT_TRUE(second == nullptr || w.world.scene().Find("Coin") == w.board.coin);
  // The table sound follows the slide and stops on pause.
  w.EmptyBoard();
  w.PlaceAt(0, -3);
  w.Shoot({0, 0, 2.0f});
  w.world.Frames(5);
  auto* table = w.env().Field->FieldSource;
  EXPECT_TRUE(table->isPlaying());
  EXPECT_EQ(table->clip, "coin-drag");
  EXPECT_GT(table->Volume(), 0.0f);
  w.coin->Pause();
  EXPECT_EQ(table->Volume(), 0.0f);
}

// The kick-off spin: every coin spins flat at the centre spot, comes to rest lying flat, and then
// stays exactly where it lies. (A disc touching the board at one rim point per step rocked on its
// rim for seconds after the spin died, walking away from the spot and keeping the camera moving.)
TEST(Coin, EveryCoinSpunAtKickOffSettlesFlatAndThenStaysPut) {
  BoardWorld w;
  const auto& list = *w.cat->coins;
  for (int i = 0; i < static_cast<int>(list.list.size()); ++i) {
    SCOPED_TRACE(list.list[static_cast<size_t>(i)]->text);
    w.coin->Constructor->UpdateCoin(false, i);
    w.world.Frame();
    w.ctl().Center();
    float worstTilt = 0;
    int frames = 0;
    while (!(w.body().IsSleeping() && !w.ctl().thrown) && frames < 500) {
      w.world.Frame();
      ++frames;
      // Up or down, the coin's axis stays upright (the drop from the spot takes a few frames).
      const float up = std::abs(w.board.coin->transform().forward().y);
      if (frames > 10) worstTilt = std::max(worstTilt, std::acos(std::min(1.0f, up)) * 57.29578f);
    }
    EXPECT_LT(frames * 0.02f, 2.5f);
    EXPECT_LT(worstTilt, 1.0f);
    const Vector3 rest = w.board.coin->transform().position();
    w.world.Frames(300);
    EXPECT_TRUE(w.body().IsSleeping());
    EXPECT_LT(glm::length(w.board.coin->transform().position() - rest), 1e-6f);
  }
}
