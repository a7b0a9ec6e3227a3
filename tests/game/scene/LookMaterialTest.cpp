// The looks' materials: shared while shown, released when no renderer shows them any more, so a
// long session with a new board, coin or nail model every match does not keep every look it met.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/board/Catalogue.h"
#include "game/scene/MainGameSceneLook.h"

using namespace com::quennerbolt::morvantis;

namespace {

TEST(LookMaterial, SharedWhileShownAndReleasedWhenNoLongerUsed) {
  auto catalogue = Catalogue::Load();
  std::vector<std::weak_ptr<engine::Material>> shown;
  for (const auto& board : catalogue->boardItems) {
    // One match: the board's surface and rails, shared by every renderer of the same look.
    auto field = LookMaterial(board->fieldMaterial.get(), SurfaceRole::Field);
    auto rail = LookMaterial(board->sticksMaterial.get(), SurfaceRole::Rail);
    EXPECT_EQ(LookMaterial(board->fieldMaterial.get(), SurfaceRole::Field), field);
    EXPECT_EQ(LookMaterial(board->sticksMaterial.get(), SurfaceRole::Rail), rail);
    shown.push_back(field);
    shown.push_back(rail);
  }  // the next board: nothing shows the last one any more
  for (const auto& w : shown) EXPECT_TRUE(w.expired());
  const auto* coin = catalogue->coins->list[0]->material.get();
  auto a = LookMaterial(coin, SurfaceRole::Coin);
  std::weak_ptr<engine::Material> held = a;
  EXPECT_EQ(LookMaterial(coin, SurfaceRole::Coin), a);
  a.reset();
  EXPECT_TRUE(held.expired());
}

}  // namespace
