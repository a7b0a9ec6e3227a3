#pragma once
// What of the interface changed since the last frame, on a grid of square tiles: every triangle
// of the frame's draw lists is folded, in drawing order, into the signature of each tile its
// bounding box touches (its vertices, texture and clip rectangle). A tile whose signature is the
// same as last frame's shows the same pixels, so a cached copy of the interface needs drawing
// again only where signatures differ. Pure CPU work, no GL.
#include <imgui.h>

#include <cstdint>
#include <vector>

namespace engine::ui {

// A rectangle of screen pixels, origin at the top left (as the draw lists have it).
struct PixelBox {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelBox&) const = default;
};

class InterfaceTiles {
 public:
  static constexpr int kTile = 16;  // pixels

  // Signs the frame's draw lists on a `width`×`height` screen; the previous frame's signatures
  // are kept to compare against. On the first frame and after a change of size every tile counts
  // as changed.
  void Sign(const ImDrawData& data, int width, int height);

  // Boxes covering every tile whose signature changed (a few, one per cluster of changed tiles;
  // they may overlap) and the number of changed tiles.
  std::vector<PixelBox> Changed() const;
  int changedTiles() const;
  // Boxes covering every tile that any triangle touches (runs of tiles along rows, stacked where
  // rows repeat) and the number of those tiles.
  std::vector<PixelBox> Covered() const;
  int coveredTiles() const;
  // Whether the set of covered tiles differs from last frame's.
  bool coverageChanged() const;
  // Whether the draw lists hold a user callback (which the tiles cannot see into).
  bool hasCallbacks() const { return callbacks_; }

 private:
  bool ChangedAt(int i) const { return invalid_ || sig_[i] != prev_[i]; }
  PixelBox TileBox(int x0, int y0, int x1, int y1) const;

  int width_ = 0, height_ = 0, cols_ = 0, rows_ = 0;
  bool invalid_ = true, callbacks_ = false;
  std::vector<uint64_t> sig_, prev_;
};

}  // namespace engine::ui
