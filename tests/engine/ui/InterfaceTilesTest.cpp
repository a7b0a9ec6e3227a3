// The interface cache draws again only the tiles whose signature changed: a change that leaves a
// tile's signature alone would leave old pixels on screen, so every kind of change must reach
// every tile it touches, and nothing else should.
#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/InterfaceTiles.h"
#include "engine/ui/UIRenderer.h"

using namespace engine::ui;

namespace {

// The literal boxes and tile numbers further down only hold for 16-pixel tiles, which cut this 160
// by 96 screen into 10 columns and 6 rows. Another tile size needs those literals worked out
// again.
constexpr int kW = 160, kH = 96, T = InterfaceTiles::kTile;
using Tiles = std::set<std::pair<int, int>>;  // (column, row)

// One frame of draw lists, filled by `draw`.
struct Frame {
  // The comma operator runs Ensure first, because the shared data lives in the ImGui context and
  // is read while the list is constructed.
  ImDrawList list{(engine::ui::Fonts::Ensure(), ImGui::GetDrawListSharedData())};
  // data.CmdLists points at this array and the array points at the list beside it, so a copied
  // Frame would still refer to the one it was copied from.
  ImDrawList* lists[1] = {&list};
  ImDrawData data;
  explicit Frame(const std::function<void(ImDrawList&)>& draw) {
    // The reset gives the list its first draw command. The pushes below edit the current command,
    // so they have to come after it.
    list._ResetForNewFrame();
    list.PushClipRect(ImVec2(0, 0), ImVec2(kW, kH));
    list.PushTextureID(kSolidTexture);
    draw(list);
    data.Valid = true;
    data.CmdListsCount = 1;
    data.CmdLists = lists;
    data.TotalVtxCount = list.VtxBuffer.Size;
    data.TotalIdxCount = list.IdxBuffer.Size;
    data.DisplaySize = ImVec2(kW, kH);
    data.FramebufferScale = ImVec2(1, 1);
  }
};

// Walks each box in tile steps from its corner, so a box must start on a tile boundary; its far
// edges may be cut short by the screen. The set hides tiles that two boxes share, so a caller
// looking for overlaps has to count box by box.
Tiles InBoxes(const std::vector<PixelBox>& boxes) {
  Tiles t;
  for (const PixelBox& b : boxes)
    for (int y = b.y; y < b.y + b.h; y += T)
      for (int x = b.x; x < b.x + b.w; x += T) t.insert({x / T, y / T});
  return t;
}

// The tiles a pixel rectangle [x0, x1) × [y0, y1) reaches.
Tiles Span(int x0, int y0, int x1, int y1) {
  // The far edges are exclusive, hence the minus one: 4 to 40 gives columns 0 to 2, and 32 to 48
  // gives column 2 alone.
  Tiles t;
  for (int y = y0 / T; y <= (y1 - 1) / T; ++y)
    for (int x = x0 / T; x <= (x1 - 1) / T; ++x) t.insert({x, y});
  return t;
}

Tiles Join(Tiles a, const Tiles& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// Without rounding, ImGui emits two plain triangles and no soft fringe, so whole-pixel corners
// touch exactly the tiles that Span computes.
void Rect(ImDrawList& l, int x0, int y0, int x1, int y1, ImU32 c) {
  l.AddRectFilled(ImVec2(static_cast<float>(x0), static_cast<float>(y0)),
                  ImVec2(static_cast<float>(x1), static_cast<float>(y1)), c);
}

// Blue is translucent, so what lies under it shows through and drawing order matters where it
// overlaps something.
const ImU32 kRed = IM_COL32(255, 0, 0, 255), kBlue = IM_COL32(0, 0, 255, 160);

}  // namespace

// Signs a base frame and then a variant, and compares the reported tiles with those worked out by
// hand from the rectangles.
TEST(InterfaceTiles, ChangesReachEveryTileTheyTouchAndNoOther) {
  // Red reaches columns 0 to 2 of rows 0 and 1 (6 tiles), blue columns 6 to 9 of rows 3 to 5 (12
  // tiles). They share no tile, which the reordering case relies on.
  auto base = [](ImDrawList& l) {
    Rect(l, 4, 4, 40, 20, kRed);
    Rect(l, 100, 50, 150, 90, kBlue);
  };
  struct Case {
    std::string name;
    std::function<void(ImDrawList&)> next;
    Tiles changed;
  };
  const std::vector<Case> cases = {
      {"nothing changed", base, {}},
      {"one colour",
       [](ImDrawList& l) {
         // Five steps of one channel are enough: the geometry stays the same, so only the colour
         // can tell the frames apart.
         Rect(l, 4, 4, 40, 20, IM_COL32(250, 0, 0, 255));
         Rect(l, 100, 50, 150, 90, kBlue);
       },
       Span(4, 4, 40, 20)},
      {"moved by a pixel",
       [](ImDrawList& l) {
         Rect(l, 4, 4, 40, 20, kRed);
         // The old and the new place both reach columns 6 to 9, so all 12 tiles change while the
         // set of covered tiles stays the same.
         Rect(l, 101, 50, 151, 90, kBlue);
       },
       Span(100, 50, 151, 90)},
      {"moved far",
       [](ImDrawList& l) {
         // The tiles left behind count as well as those newly reached: 6 old ones to clear and 6
         // new ones to draw.
         Rect(l, 60, 60, 96, 76, kRed);
         Rect(l, 100, 50, 150, 90, kBlue);
       },
       Join(Span(4, 4, 40, 20), Span(60, 60, 96, 76))},
      {"gone", [](ImDrawList& l) { Rect(l, 4, 4, 40, 20, kRed); }, Span(100, 50, 150, 90)},
      {"drawn in the other order",
       [](ImDrawList& l) {
         Rect(l, 100, 50, 150, 90, kBlue);
         Rect(l, 4, 4, 40, 20, kRed);
       },
       {}},
      {"clipped differently",
       [](ImDrawList& l) {
         Rect(l, 4, 4, 40, 20, kRed);
         // The narrower clip ends inside column 8 (pixels 128 to 143), so column 9 loses its cover
         // altogether. All 12 tiles of the shape are expected to change, even those the clip does
         // not cut.
         l.PushClipRect(ImVec2(0, 0), ImVec2(140, kH));
         Rect(l, 100, 50, 150, 90, kBlue);
         l.PopClipRect();
       },
       Span(100, 50, 150, 90)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case, since its first Sign reports the whole screen and the second is
    // then compared with that frame alone.
    InterfaceTiles tiles;
    Frame first(base), second(c.next);
    tiles.Sign(first.data, kW, kH);
    tiles.Sign(second.data, kW, kH);
    Tiles got = InBoxes(tiles.Changed());
    // The boxes may round a cluster out to its bounding box; the tiles counted must be exact.
    for (const auto& t : c.changed) EXPECT_TRUE(got.count(t)) << t.first << "," << t.second;
    EXPECT_EQ(tiles.changedTiles(), static_cast<int>(c.changed.size()));
    // Coverage is about which tiles have anything drawn in them, not what they show, so a new
    // colour or a one-pixel move within the same tiles must leave it false.
    EXPECT_EQ(tiles.coverageChanged(),
              c.name == "moved far" || c.name == "gone" || c.name == "clipped differently");
  }
}

TEST(InterfaceTiles, OverlapsDependOnOrder) {
  // Where two translucent shapes overlap, the one drawn last shows on top: swapping them changes
  // exactly the tiles both touch.
  auto ab = [](ImDrawList& l) {
    Rect(l, 0, 0, 48, 48, kBlue);
    Rect(l, 32, 32, 80, 80, IM_COL32(0, 255, 0, 128));
  };
  auto ba = [](ImDrawList& l) {
    Rect(l, 32, 32, 80, 80, IM_COL32(0, 255, 0, 128));
    Rect(l, 0, 0, 48, 48, kBlue);
  };
  InterfaceTiles tiles;
  Frame first(ab), second(ba);
  tiles.Sign(first.data, kW, kH);
  tiles.Sign(second.data, kW, kH);
  // The shapes share pixels 32 to 48 both ways, which is the single tile (2, 2). One tile cannot
  // be rounded out, so the boxes can be compared exactly too.
  EXPECT_EQ(tiles.changedTiles(), static_cast<int>(Span(32, 32, 48, 48).size()));
  EXPECT_EQ(InBoxes(tiles.Changed()), Span(32, 32, 48, 48));
}

TEST(InterfaceTiles, FirstFrameAndNewSizeChangeEverything) {
  auto draw = [](ImDrawList& l) { Rect(l, 10, 10, 20, 20, kRed); };
  InterfaceTiles tiles;
  Frame f(draw);
  tiles.Sign(f.data, kW, kH);
  // Rounds up so that a partly filled last column or row still counts; here it gives 10 × 6 = 60.
  const int all = ((kW + T - 1) / T) * ((kH + T - 1) / T);
  EXPECT_EQ(tiles.changedTiles(), all);
  EXPECT_EQ(tiles.Changed(), (std::vector<PixelBox>{{0, 0, kW, kH}}));
  // The same frame again must report nothing, or a still interface would be redrawn every time.
  tiles.Sign(f.data, kW, kH);
  EXPECT_EQ(tiles.changedTiles(), 0);
  // A width of 152 still needs 10 columns, so the tile count alone would not reveal the new size.
  // The expected box stops at 152 and is not rounded out to 160.
  tiles.Sign(f.data, kW - 8, kH);
  EXPECT_EQ(tiles.Changed(), (std::vector<PixelBox>{{0, 0, kW - 8, kH}}));
}

TEST(InterfaceTiles, SeparateChangesMakeSeparateBoxes) {
  auto one = [](ImDrawList& l) {
    Rect(l, 0, 0, 16, 16, kRed);
    Rect(l, 128, 64, 144, 80, kRed);
  };
  auto two = [](ImDrawList& l) {
    Rect(l, 0, 0, 16, 16, kBlue);
    Rect(l, 128, 64, 144, 80, kBlue);
  };
  InterfaceTiles tiles;
  Frame a(one), b(two);
  tiles.Sign(a.data, kW, kH);
  tiles.Sign(b.data, kW, kH);
  // One box around both changes would span 144 by 80 pixels for two tiles of work. The comparison
  // also fixes the order of the boxes, upper left first.
  EXPECT_EQ(tiles.Changed(), (std::vector<PixelBox>{{0, 0, 16, 16}, {128, 64, 16, 16}}));
}

TEST(InterfaceTiles, CoveredBoxesHoldEveryTouchedTileOnce) {
  auto draw = [](ImDrawList& l) {
    // The two rectangles share columns 1 to 3 of rows 1 and 2, so those tiles are touched twice
    // but must be handed out once.
    Rect(l, 4, 4, 60, 40, kRed);
    Rect(l, 20, 30, 100, 70, kBlue);
    l.AddTriangleFilled(ImVec2(120, 5), ImVec2(159, 5), ImVec2(159, 95), kRed);
  };
  InterfaceTiles tiles;
  Frame f(draw);
  tiles.Sign(f.data, kW, kH);
  std::vector<PixelBox> boxes = tiles.Covered();
  Tiles seen;
  int count = 0;
  for (const PixelBox& b : boxes) {
    // Each box is expanded on its own before merging; a tile held by two boxes then raises count
    // but not seen.
    Tiles in = InBoxes({b});
    count += static_cast<int>(in.size());
    seen.insert(in.begin(), in.end());
  }
  EXPECT_EQ(count, static_cast<int>(seen.size())) << "boxes overlap";
  EXPECT_EQ(static_cast<int>(seen.size()), tiles.coveredTiles());
  for (const auto& t : Join(Span(4, 4, 60, 40), Span(20, 30, 100, 70)))
    EXPECT_TRUE(seen.count(t)) << t.first << "," << t.second;
  // The corner at (159, 95) falls in the last tile of the screen.
  EXPECT_TRUE(seen.count({9, 5}));   // the triangle's corner
  EXPECT_FALSE(seen.count({0, 5}));  // nothing drawn there
}
