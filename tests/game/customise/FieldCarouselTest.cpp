// The board carousel through real frames: one board per catalogue entry side by side, left and
// right stay within the list and slide the row, only the board at the index is focused (played
// again when the screen turns), the boards ease on unscaled time, and select stores the board.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Platform.h"
#include "game/board/Environment.h"
#include "game/customise/FieldCarousel.h"
#include "game/match/Setting.h"
#include "game/scene/BoardScene.h"
#include "support/World.h"

namespace {

using namespace com::quennerbolt::morvantis;

struct CarouselWorld {
  testing_support::World world;
  std::shared_ptr<const Catalogue> catalogue = Catalogue::LoadAndApply();
  std::unique_ptr<engine::PhysicsWorld> physics = CreatePhysicsWorld(*catalogue);
  FieldSelector* selector = nullptr;

  // `insideBuild`: made while the scene builds something else (as a screen's parts are), when
  // the boards wake only once that build ends.
  explicit CarouselWorld(bool insideBuild = false) {
    engine::Platform::SetScreenSize(1280, 720);
    auto make = [&] {
      auto* root = world.scene().CreateObject("Carousel");
      root->transform().SetPosition({100, 0, 0});
      selector = root->AddComponent<FieldSelector>();
      selector->displacement = 12;
      selector->Build();
      return root;
    };
    if (insideBuild)
      world.scene().Build(make);
    else
      make();
    world.Frame();
  }
  ~CarouselWorld() { engine::Platform::SetScreenSize(1280, 720); }

  float X(int board) const { return selector->fields.at(board)->transform().position().x; }
  float Target(int board) const {
    return selector->fields.at(board)
        ->gameObject()
        .GetComponent<SelectableField>()
        ->targetPosition.x;
  }
  int FocusedCount() const {
    int n = 0;
    for (auto* f : selector->fields) n += f->Focused();
    return n;
  }
};

}  // namespace

TEST(FieldCarousel, OneBoardPerEntryDressedAsItsBoardAndNeverInPlay) {
  // Each board wears its own entry, not the stored choice a board reads when it wakes.
  Setting::Set(Setting::BoardIndex, 3);
  for (bool insideBuild : {false, true}) {
    SCOPED_TRACE(insideBuild ? "made inside another build" : "made on its own");
    CarouselWorld w(insideBuild);
    const auto& boards = w.catalogue->boards.templates;
    ASSERT_EQ(w.selector->fields.size(), boards.size());
    ASSERT_GE(boards.size(), 4u);
    for (size_t i = 0; i < boards.size(); ++i) {
      auto* constructor =
          w.selector->fields[i]->gameObject().GetComponentInChildren<FieldConstructor>();
      ASSERT_NE(constructor, nullptr);
      EXPECT_EQ(constructor->GetTemplate(), boards[i]) << i;
      EXPECT_EQ(constructor->field->material, boards[i]->fieldMaterial) << i;
      // The goals' floors are the board's floor too: they wear its look, not the rails' wood.
      int floors = 0;
      for (auto* r : w.selector->fields[i]->gameObject().GetComponentsInChildren<SurfaceRenderer>())
        if (r->name().rfind("GoalFloor", 0) == 0) {
          ++floors;
          EXPECT_EQ(r->material, boards[i]->fieldMaterial) << i << " " << r->name();
        }
      EXPECT_EQ(floors, 2) << i;
    }
  }
  CarouselWorld w;
  const auto& boards = w.catalogue->boards.templates;
  for (size_t i = 0; i < boards.size(); ++i)
    EXPECT_FLOAT_EQ(w.X(static_cast<int>(i)), 100 + 12.0f * static_cast<float>(i));
  for (auto* c : w.selector->gameObject().GetComponentsInChildren<engine::Collider>(true))
    EXPECT_FALSE(c->enabled()) << c->name();
  EXPECT_EQ(w.selector->index, 0);
  EXPECT_TRUE(w.selector->fields[0]->Focused());
  EXPECT_EQ(w.FocusedCount(), 1);
}

TEST(FieldCarousel, LeftAndRightStayWithinTheListAndSlideTheRow) {
  CarouselWorld w;
  const int last = static_cast<int>(w.selector->fields.size()) - 1;
  w.selector->Left();
  EXPECT_EQ(w.selector->index, 0) << "left at the first board does nothing";
  EXPECT_FLOAT_EQ(w.Target(0), 100);
  w.selector->Right();
  w.selector->Right();
  EXPECT_EQ(w.selector->index, 2);
  EXPECT_FLOAT_EQ(w.Target(2), 100) << "the board at the index comes to the middle";
  EXPECT_FLOAT_EQ(w.Target(0), 100 - 24);
  EXPECT_TRUE(w.selector->fields[2]->Focused());
  EXPECT_EQ(w.FocusedCount(), 1);
  for (int i = 2; i < last + 3; ++i) w.selector->Right();
  EXPECT_EQ(w.selector->index, last) << "right at the last board does nothing";
  EXPECT_FLOAT_EQ(w.Target(last), 100);

  // The boards ease there even while the game is paused, and then rest exactly on the target.
  engine::Time::SetTimeScale(0);
  w.world.Frame();
  float x = w.X(last);
  EXPECT_LT(x, 100 + 12.0f * static_cast<float>(last));
  EXPECT_GT(x, 100);
  w.world.Frames(200);
  EXPECT_FLOAT_EQ(w.X(last), 100);
  engine::Time::SetTimeScale(1);
}

TEST(FieldCarousel, TheFocusIsPlayedAgainWhenTheScreenTurns) {
  CarouselWorld w;
  w.world.Frames(60);
  auto* focused = w.selector->fields[0];
  EXPECT_TRUE(focused->animator->IsInState(0, "Focused"));
  engine::Platform::SetScreenSize(720, 1280);
  w.world.Frame();
  EXPECT_TRUE(focused->isVertical);
  EXPECT_FALSE(focused->Focused()) << "defocused for one frame";
  w.world.Frames(2);
  EXPECT_TRUE(focused->Focused());
  EXPECT_TRUE(focused->animator->IsInState(0, "FocusedVertical"));
  // The others stay unfocused, and the focused board is drawn larger than its neighbours.
  EXPECT_FALSE(w.selector->fields[1]->Focused());
  w.world.Frames(60);
  EXPECT_GT(focused->transform().localScale().x, w.selector->fields[1]->transform().localScale().x);
}

TEST(FieldCarousel, SelectStoresTheBoardTheGameBuilds) {
  CarouselWorld w;
  int told = -1;
  w.selector->OnSelected += [&](int i) { told = i; };
  w.selector->Right();
  w.selector->Right();
  w.selector->Select();
  EXPECT_EQ(Setting::Get(Setting::BoardIndex), 2);
  EXPECT_EQ(told, 2);
  // The game's board takes it.
  BoardScene board = BuildBoardScene(w.world.scene(), w.catalogue);
  w.world.Frame();
  EXPECT_EQ(board.environment->Field->constructor->GetTemplate(), w.catalogue->boards.templates[2]);
}
