#include <gtest/gtest.h>

#include <set>

#include "BoardWorld.h"
#include "engine/core/Scene.h"

using namespace board_test;

TEST(Board, CoinEnteringEachGoalScoresOnceAgainstTheDefender) {
  // Goal side 0 (at +z) is attacked by player 0 and defended by player 1, and the other way round.
  for (int side : {0, 1}) {
    BoardWorld w;
    w.EmptyBoard();
    float toward = side == 0 ? 1.0f : -1.0f;
    w.PlaceAt(0.0f, toward * 4.0f);
    w.Shoot({0, 0, toward * 3.0f});
    w.Settle();
    ASSERT_EQ(w.controller->goals.size(), 1u) << "side " << side;
    EXPECT_EQ(w.controller->goals[0].goal, 1 - side);
    EXPECT_EQ(w.controller->goals[0].coin, w.board.coin);
    EXPECT_GT(std::abs(w.board.coin->transform().position().z), 7.0f);  // it is in the goal box
    EXPECT_TRUE(w.outs.empty());
  }
}

TEST(Board, SwitchedOffGoalReportsNothing) {
  BoardWorld w;
  w.EmptyBoard();
  w.env().Field->GoalColliders[0]->DisableColliders();
  w.PlaceAt(0, 4);
  w.Shoot({0, 0, 3});
  w.Settle();
  EXPECT_TRUE(w.controller->goals.empty());
}

TEST(Board, LeavingThePlayingAreaNotifiesOnceAndOtherLayersNobody) {
  BoardWorld w;
  w.EmptyBoard();
  // A lifted shot over the side wall.
  w.PlaceAt(3.6f, 0);
  w.Shoot({2.0f, 2.5f, 0});
  w.world.RunUntil([&] { return w.board.coin->transform().position().y < -3; }, 6);
  ASSERT_EQ(w.outs.size(), 1u);
  EXPECT_EQ(w.outs[0], w.board.coin);
  // A ball on another layer flying out is nobody's business.
  auto* ball = w.world.scene().CreateObject("Ball");
  ball->transform().SetPosition({0, 1, 0});
  auto* rb = ball->AddComponent<engine::Rigidbody>();
  ball->AddComponent<engine::SphereCollider>(0.1f);
  rb->SetUseGravity(false);
  rb->SetVelocity({20, 0, 0});
  w.world.RunFor(1.5f);
  EXPECT_GT(ball->transform().position().x, 6.0f);
  EXPECT_EQ(w.outs.size(), 1u);
  // Switched off, the volumes tell nothing.
  w.env().DisableOutside();
  w.ctl().SetPosition({3.6f, 0.05f, 0});
  w.Settle();
  w.Shoot({2.0f, 2.5f, 0});
  w.world.RunUntil([&] { return w.board.coin->transform().position().y < -3; }, 6);
  EXPECT_EQ(w.outs.size(), 1u);
}

TEST(Board, StoredBoardIndexBeyondTheListIsResetToRandom) {
  BoardWorld w(99);
  EXPECT_EQ(Setting::Get(Setting::BoardIndex), -1);
  auto* fc = w.env().Field->constructor;
  ASSERT_NE(fc, nullptr);
  EXPECT_NE(w.cat->boards.IndexOf(fc->GetTemplate().get()), -1);
}

TEST(Board, ChosenBoardDressesWallsAndGoalsWithItsMaterials) {
  BoardWorld w(2);
  auto* fc = w.env().Field->constructor;
  const BoardItem& b = *w.cat->boards.templates[2];
  ASSERT_EQ(fc->GetTemplate().get(), &b);
  EXPECT_EQ(fc->goalA.size(), 2u);
  EXPECT_EQ(fc->goalB.size(), 2u);
  EXPECT_FALSE(fc->sticks.empty());
  for (Wall* wall : fc->sticks) EXPECT_EQ(wall->Material(), b.sticksMaterial);
  // The goal posts get copies of the board's goal materials (one per board, not the shared ones).
  ASSERT_NE(fc->SticksA(), nullptr);
  EXPECT_NE(fc->SticksA(), b.sticksA);
  EXPECT_EQ(fc->SticksA()->color, b.sticksA->color);
  EXPECT_EQ(fc->SticksB()->color, b.sticksB->color);
  EXPECT_EQ(fc->field->material, b.fieldMaterial);
  // Choosing a board stores its index; one not in the list stores −1 and a listed one is shown.
  w.env().Field->SetActiveTemplate(w.cat->boards.templates[1]);
  EXPECT_EQ(Setting::Get(Setting::BoardIndex), 1);
  auto stray = std::make_shared<BoardItem>(b);
  w.env().Field->SetActiveTemplate(stray);
  EXPECT_EQ(Setting::Get(Setting::BoardIndex), -1);
  EXPECT_NE(w.cat->boards.IndexOf(fc->GetTemplate().get()), -1);
}

namespace {
struct NailSpot {
  Vector3 p;
  int keeper;
  const NailModel* model;
};
std::vector<NailSpot> NailsOf(Environment& env) {
  std::vector<NailSpot> out;
  for (Nail* n : env.NailController->gameObject().GetComponentsInChildren<Nail>(true)) {
    auto* k = n->GetComponent<GoalKeeper>();
    out.push_back({n->transform().position(), k ? k->side : -1, n->model.get()});
  }
  return out;
}
}  // namespace

TEST(Board, FormationRebuiltWithAnotherModelKeepsItsNailsPlacesAndKeepers) {
  BoardWorld w;
  Setting::Set(Setting::Formation, 0);
  Setting::Set(Setting::PinType, 0);
  w.env().Refresh(true, nullptr);
  w.world.Frame();
  auto before = NailsOf(w.env());
  ASSERT_EQ(before.size(), 22u);
  NailModelPtr other = w.cat->pins[2];
  auto* formation = w.env().NailController->GetComponent<NailFormation>();
  formation->SetPin(other);
  w.env().NailController->SetKeepers();
  w.world.Frame();  // the old nails go at the end of the frame
  auto after = NailsOf(w.env());
  ASSERT_EQ(after.size(), 22u);
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_LT(glm::distance(after[i].p, before[i].p), 1e-4f);
    EXPECT_EQ(after[i].keeper, before[i].keeper);
    EXPECT_EQ(after[i].model, other.get());
  }
  auto& keepers = w.env().NailController->GoalKeepers;
  ASSERT_GE(keepers.size(), 2u);
  for (int side : {0, 1}) {
    auto* k = keepers[static_cast<size_t>(side)]->gameObject().GetComponent<GoalKeeper>();
    EXPECT_EQ(k->side, side);
    EXPECT_EQ(keepers[static_cast<size_t>(side)]->gameObject().GetComponent<Nail>()->model.get(),
              other.get());
    EXPECT_FALSE(keepers[static_cast<size_t>(side)]->gameObject().destroyed());
  }
  // The keeper of the goal player 0 attacks stands in front of the goal at +z.
  EXPECT_GT(keepers[0]->position().z, 5.0f);
}

TEST(Board, RefreshPutsTheStoredChoicesOnAndRandomChoicesAreDrawnAgain) {
  BoardWorld w;
  Setting::Set(Setting::Formation, 1);
  Setting::Set(Setting::PinType, 1);
  w.env().Refresh(false, nullptr);
  w.world.Frame();
  auto* nf = w.env().NailController->GetComponent<NailFormation>();
  EXPECT_EQ(nf->id, w.cat->formations[1]->id);
  EXPECT_EQ(nf->pinModel, w.cat->pins[1]);
  ASSERT_NE(w.env().PenaltyPositions, nullptr);
  EXPECT_EQ(w.env().PenaltyPositions->positions.size(),
            w.cat->formations[1]->penaltyPositions.size());
  // Only one formation and one set of kick spots are on the board.
  EXPECT_EQ(w.env().gameObject().GetComponentsInChildren<NailController>().size(), 1u);
  EXPECT_EQ(w.env().gameObject().GetComponentsInChildren<PenaltyPositions>().size(), 1u);
  Setting::Set(Setting::Formation, -1);
  Setting::Set(Setting::BoardIndex, -1);
  std::set<std::string> formations;
  std::set<const BoardItem*> boards;
  for (int i = 0; i < 12; ++i) {
    w.env().Refresh(false, nullptr);
    w.world.Frame();
    formations.insert(w.env().NailController->GetComponent<NailFormation>()->id);
    boards.insert(w.env().Field->constructor->GetTemplate().get());
  }
  EXPECT_GT(formations.size(), 1u);
  EXPECT_GT(boards.size(), 1u);
  // The random-choice button (no formation) shows as selected while the stored value is −1.
  EXPECT_TRUE(w.cat->formations.IsSelected(nullptr));
  w.cat->formations.SetIndex(w.cat->formations[3].get());
  EXPECT_EQ(NailFormationList::FormationIndex(), 3);
  EXPECT_FALSE(w.cat->formations.IsSelected(nullptr));
}
