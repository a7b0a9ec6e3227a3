// The list that scrolls, through real frames: the wheel, a drag and the keyboard reach its last row
// at every window size and stop there; rows outside its window are not hit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KitWorld.h"
#include "engine/platform/Platform.h"
#include "game/ui/ListScroll.h"

namespace ui = com::quennerbolt::morvantis::ui;
namespace eui = engine::ui;
using engine::Key;
using engine::Vector2;
using kit_test::KitWorld;

namespace {

constexpr int kRows = 20;

struct ListWorld : KitWorld {
  // A list 420 units high of twenty rows 80 high, 16 apart, in the middle of a screen.
  explicit ListWorld(Vector2 window = {1280, 720}) {
    engine::Platform::SetScreenSize(static_cast<int>(window.x), static_cast<int>(window.y));
    engine::GameObject* root = ui::MakeScreen(scene(), "Screen", 20);
    list =
        ui::MakeScrollList(scene(), &root->transform(), "List", ui::Place::At({0, 0}, {600, 420}));
    for (int i = 0; i < kRows; ++i) {
      auto* b = ui::MakeButton(scene(), &list->content->transform(), "Row/" + std::to_string(i),
                               "row", ui::Place::At({0, 0}, {500, 80}));
      b->onClick += [this, i] { presses.push_back("Row/" + std::to_string(i)); };
    }
    world.Frames(2);
  }
  engine::GameObject* Row(int i) {
    return &list->content->transform().children()[static_cast<size_t>(i)]->gameObject();
  }
  ~ListWorld() { engine::Platform::SetScreenSize(1280, 720); }
  eui::ScreenRect View() { return list->GetComponent<eui::RectTransform>()->screenRect(); }
  eui::ScreenRect RowRect(int i) {
    return Row(i)->GetComponent<eui::RectTransform>()->screenRect();
  }
  bool Pressable(int i) { return ui::FindControl(scene(), "Row/" + std::to_string(i)) != nullptr; }
  void Wheel(float notches) {
    world.input().Scroll(View().center(), notches);
    world.Frames(2);
  }
  ui::ListScroll* list = nullptr;
};

}  // namespace

TEST(ListScroll, WheelAndDragReachTheLastRowAndStopThereAtEveryWindowSize) {
  for (Vector2 window : {Vector2{480, 640}, Vector2{1280, 720}, Vector2{3840, 2160}}) {
    SCOPED_TRACE(testing::Message() << window.x << "x" << window.y);
    ListWorld w(window);
    // 20 rows of 96 less the last gap, and the padding: 1912 units; the window shows 420.
    EXPECT_NEAR(w.list->ContentHeight(), 20 * 96 - 16 + 8, 0.5f);
    EXPECT_NEAR(w.list->MaxOffset(), w.list->ContentHeight() - 420, 0.5f);
    EXPECT_TRUE(w.Pressable(0));
    EXPECT_FALSE(w.Pressable(kRows - 1)) << "the last row starts out of the window";
    EXPECT_TRUE(w.list->track->activeSelf()) << "the bar shows while the rows overflow";

    w.Wheel(-3);
    EXPECT_NEAR(w.list->offset(), 3 * w.list->wheelStep, 0.5f);
    w.Wheel(-100);
    EXPECT_FLOAT_EQ(w.list->offset(), w.list->MaxOffset()) << "the wheel stops at the end";
    EXPECT_TRUE(w.Pressable(kRows - 1));
    EXPECT_FALSE(w.Pressable(0));
    EXPECT_LE(w.View().y, w.RowRect(kRows - 1).y) << "the last row is wholly in the window";

    w.Wheel(100);
    EXPECT_FLOAT_EQ(w.list->offset(), 0) << "and back at the top";

    // A finger dragged up 200 units moves the rows with it and presses none of them.
    const float unit = w.View().height / 420;
    const Vector2 from = w.View().center();
    w.world.input().Drag(from, from + Vector2{0, 200 * unit}, 10);
    w.world.Frames(12);
    const float released = w.list->offset();
    EXPECT_GE(released, 200 - 1);
    w.world.Frames(120);
    EXPECT_GT(w.list->offset(), released) << "the fling runs on after the release";
    EXPECT_LT(w.list->offset(), released + 400) << "and slows down";
    const float rest = w.list->offset();
    w.world.Frames(5);
    EXPECT_FLOAT_EQ(w.list->offset(), rest);
    EXPECT_TRUE(w.presses.empty()) << "a drag is no press";
    // A long drag down stops at the top.
    w.world.input().Drag(w.View().center(), w.View().center() - Vector2{0, 2000 * unit}, 10);
    w.world.Frames(72);
    EXPECT_FLOAT_EQ(w.list->offset(), 0);
  }
}

// Dragged past an end the rows follow the pointer part of the way and spring back on release; a
// fling into the end runs on a little past it and settles there.
TEST(ListScroll, PastAnEndTheRowsGiveALittleAndSpringBack) {
  ListWorld w;
  const float unit = w.View().height / 420;
  const Vector2 from = w.View().center();
  w.world.input().MouseDown(from);
  for (int i = 1; i <= 10; ++i) w.world.input().MouseMove(from - Vector2{0, 20.0f * i * unit});
  w.world.Frames(12);
  const float held = w.list->offset();
  EXPECT_LT(held, -20) << "the rows follow the pointer past the top";
  EXPECT_GT(held, -100) << "but only part of its 200 units";
  w.world.input().MouseUp(from - Vector2{0, 200 * unit});
  w.world.Frames(60);
  EXPECT_FLOAT_EQ(w.list->offset(), 0) << "and spring back on release";
  EXPECT_TRUE(w.presses.empty());

  const float max = w.list->MaxOffset();
  w.list->ScrollTo(max - 100);
  w.world.input().Drag(from, from + Vector2{0, 300 * unit}, 5);
  float furthest = 0;
  for (int i = 0; i < 60; ++i) {
    w.world.Frame();
    furthest = std::max(furthest, w.list->offset());
  }
  EXPECT_GT(furthest, max) << "the fling runs on past the end";
  EXPECT_LE(furthest, max + 420 * 0.25f + 0.5f) << "a quarter window at most";
  EXPECT_FLOAT_EQ(w.list->offset(), max) << "and settles at the end";
}

TEST(ListScroll, TheKeyboardBringsEachFocusedRowIntoView) {
  ListWorld w;
  w.Key(Key::Tab);
  for (int i = 0; i < kRows; ++i) {
    ASSERT_EQ(w.Focus(), "Row/" + std::to_string(i));
    const eui::ScreenRect view = w.View(), row = w.RowRect(i);
    EXPECT_GE(row.y, view.y - 0.5f) << i;
    EXPECT_LE(row.y + row.height, view.y + view.height + 0.5f) << i;
    w.Key(Key::Down);
  }
  EXPECT_NEAR(w.list->offset(), w.list->MaxOffset(), w.list->bottomPadding);
  w.Key(Key::Tab);  // wraps to the first row
  EXPECT_EQ(w.Focus(), "Row/0");
  EXPECT_FLOAT_EQ(w.list->offset(), 0);
  w.Key(Key::Enter);
  EXPECT_EQ(w.presses, (std::vector<std::string>{"Row/0"}));
}

TEST(ListScroll, HomeEndAndPagesTakeTheFocusOnARowAlong) {
  ListWorld w;
  w.Key(Key::Tab);
  ASSERT_EQ(w.Focus(), "Row/0");
  w.Key(Key::End);
  EXPECT_EQ(w.Focus(), "Row/19");
  EXPECT_FLOAT_EQ(w.list->offset(), w.list->MaxOffset());
  w.Key(Key::Home);
  EXPECT_EQ(w.Focus(), "Row/0");
  EXPECT_FLOAT_EQ(w.list->offset(), 0);
  // A page down: row 0 has left the window; the focus goes to the nearest row wholly in it (rows
  // are 96 apart, the window shows 340…760).
  w.Key(Key::PageDown);
  EXPECT_FLOAT_EQ(w.list->offset(), 420 - w.list->keyStep);
  EXPECT_EQ(w.Focus(), "Row/4");
  w.Key(Key::PageUp);
  EXPECT_FLOAT_EQ(w.list->offset(), 0);
  EXPECT_EQ(w.Focus(), "Row/3") << "row 4 (384…464) hangs out of the window (0…420)";
  w.Key(Key::PageDown);
  EXPECT_EQ(w.Focus(), "Row/4");
  w.Key(Key::Down);
  ASSERT_EQ(w.Focus(), "Row/5");
  w.Key(Key::PageDown);  // the window shows 680…1100: row 7 (672…752) hangs out, row 8 is in
  EXPECT_EQ(w.Focus(), "Row/8");
  w.Key(Key::Enter);
  EXPECT_EQ(w.presses, (std::vector<std::string>{"Row/8"}));
}

TEST(ListScroll, RowsOutsideTheWindowAreNotHitAndFewerRowsPullTheListBack) {
  ListWorld w;
  // Row 4 reaches below the window: a tap just under the window falls on nothing of the list.
  const eui::ScreenRect view = w.View();
  const Vector2 below{view.center().x, view.y - 4};
  ASSERT_TRUE(w.RowRect(4).Contains(below));
  w.world.input().MouseDown(below);
  w.world.input().MouseUp(below);
  w.world.Frames(2);
  EXPECT_TRUE(w.presses.empty());

  w.Wheel(-100);
  for (int i = 4; i < kRows; ++i) w.Row(i)->SetActive(false);
  w.world.Frames(2);
  EXPECT_FLOAT_EQ(w.list->offset(), 0) << "four rows fit: the window goes back to the top";
  EXPECT_FALSE(w.list->track->activeSelf());
}

TEST(ListScroll, UpDownHomeEndAndPagesScrollRowsThatAreNotControlsUnlessAScreenAboveHasTheKeys) {
  KitWorld w;
  engine::GameObject* root = ui::MakeScreen(w.scene(), "Screen", 20);
  ui::MakeButton(w.scene(), &root->transform(), "Close", "x", ui::Place::At({700, 400}, {200, 80}));
  ui::ListScroll* list =
      ui::MakeScrollList(w.scene(), &root->transform(), "List", ui::Place::At({0, 0}, {600, 420}));
  for (int i = 0; i < 12; ++i)
    ui::MakeLabel(w.scene(), &list->content->transform(), "Line", "line",
                  ui::Place::At({0, 0}, {500, 80}), 30);
  w.world.Frames(2);
  w.Key(Key::Tab);
  ASSERT_EQ(w.Focus(), "Close");
  w.Key(Key::Down);
  EXPECT_EQ(w.Focus(), "Close");
  EXPECT_FLOAT_EQ(list->offset(), list->keyStep) << "Down moved no focus: the list takes it";
  w.Key(Key::End);
  EXPECT_FLOAT_EQ(list->offset(), list->MaxOffset());
  w.Key(Key::Up);
  EXPECT_FLOAT_EQ(list->offset(), list->MaxOffset() - list->keyStep);
  w.Key(Key::Home);
  EXPECT_FLOAT_EQ(list->offset(), 0);
  const float page = 420 - list->keyStep;  // a window less one step kept in sight
  w.Key(Key::PageDown);
  EXPECT_FLOAT_EQ(list->offset(), page);
  w.Key(Key::PageDown);
  w.Key(Key::PageDown);
  EXPECT_FLOAT_EQ(list->offset(), list->MaxOffset()) << "a page stops at the end";
  w.Key(Key::PageUp);
  EXPECT_FLOAT_EQ(list->offset(), list->MaxOffset() - page);
  EXPECT_EQ(w.Focus(), "Close") << "a focus outside the list stays";
  w.Key(Key::Home);
  // A popup above has the keyboard: the list below stays.
  ui::Popup* popup = ui::MakePopup(w.scene(), "Popup", {600, 400});
  ui::MakeButton(w.scene(), popup->content, "Ok", "ok", ui::Place::At({0, 0}, {200, 80}));
  popup->Show();
  w.world.Frames(1);
  w.Key(Key::End);
  w.Key(Key::Down);
  EXPECT_FLOAT_EQ(list->offset(), 0);
}
