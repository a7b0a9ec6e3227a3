/*
 * Reduces a frame's draw lists to one 64-bit signature per tile and answers questions by comparing
 * them with the previous frame's. Sign must run first in each frame, as it moves the current
 * signatures to the previous set; the other methods only read the two sets. A zero signature
 * stands for a tile no triangle touched, which is what the coverage methods rely on, while a
 * change of size overrides the comparison and marks everything changed.
 */
#include "engine/ui/InterfaceTiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::ui {
namespace {

constexpr uint64_t kPrime = 0x100000001b3ull;
constexpr size_t kMaxBoxes = 16;  // more clusters than this are redrawn as one box

// The result depends on the order of the values, so the same triangles drawn in another order sign
// differently.
uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ v) * kPrime; }

uint64_t HashVertex(uint64_t h, const ImDrawVert& v) {
  uint32_t w[5];
  // A vertex must be exactly five 32-bit words; a custom ImGui vertex layout of another size stops
  // the build here instead of being hashed in part.
  static_assert(sizeof(ImDrawVert) == sizeof(w));
  std::memcpy(w, &v, sizeof w);
  for (uint32_t x : w) h = Mix(h, x);
  return h;
}

uint64_t HashFloats(uint64_t h, const float* f, int n) {
  for (int i = 0; i < n; ++i) {
    uint32_t x = 0;
    std::memcpy(&x, f + i, sizeof x);
    h = Mix(h, x);
  }
  return h;
}

}  // namespace

void InterfaceTiles::Sign(const ImDrawData& data, int width, int height) {
  // Rounded up, so a width of 100 gives 7 columns, the last one 4 pixels wide.
  int cols = (width + kTile - 1) / kTile, rows = (height + kTile - 1) / kTile;
  invalid_ = width != width_ || height != height_;
  width_ = width, height_ = height, cols_ = cols, rows_ = rows;
  prev_.swap(sig_);
  sig_.assign(static_cast<size_t>(cols) * rows, 0);
  // Keeps both sets the same length so that indexing stays in range; the zeros are not taken for a
  // real frame, because invalid_ is set whenever the counts differ.
  if (prev_.size() != sig_.size()) prev_.assign(sig_.size(), 0);
  callbacks_ = false;
  const ImVec2 off = data.DisplayPos, sc = data.FramebufferScale;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback) {
        callbacks_ = true;
        continue;
      }
      float cx0 = std::max(0.0f, (cmd.ClipRect.x - off.x) * sc.x);
      float cy0 = std::max(0.0f, (cmd.ClipRect.y - off.y) * sc.y);
      float cx1 = std::min(static_cast<float>(width), (cmd.ClipRect.z - off.x) * sc.x);
      float cy1 = std::min(static_cast<float>(height), (cmd.ClipRect.w - off.y) * sc.y);
      if (cx1 <= cx0 || cy1 <= cy0) continue;
      // The texture enters by its identity, not its pixels, so new contents under the same handle
      // go unnoticed here; the cache's stamp covers that case.
      uint64_t base = Mix(0xcbf29ce484222325ull,
                          static_cast<uint64_t>(reinterpret_cast<uintptr_t>(cmd.TextureId)));
      base = HashFloats(base, &cmd.ClipRect.x, 4);
      for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
        const ImDrawVert* v[3];
        for (int k = 0; k < 3; ++k)
          v[k] = &list.VtxBuffer[static_cast<int>(list.IdxBuffer[cmd.IdxOffset + i + k] +
                                                  cmd.VtxOffset)];
        float x0 = std::min({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x});
        float x1 = std::max({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x});
        float y0 = std::min({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y});
        float y1 = std::max({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y});
        x0 = std::max(cx0, (x0 - off.x) * sc.x), x1 = std::min(cx1, (x1 - off.x) * sc.x);
        y0 = std::max(cy0, (y0 - off.y) * sc.y), y1 = std::min(cy1, (y1 - off.y) * sc.y);
        // Drops triangles that are clipped away or have no width or height, so they do not make a
        // tile count as covered.
        if (x1 <= x0 || y1 <= y0) continue;
        uint64_t h = HashVertex(HashVertex(HashVertex(base, *v[0]), *v[1]), *v[2]);
        // Pixels are drawn where their centres fall inside: [floor(x0), ceil(x1) - 1] holds them.
        int tx0 = static_cast<int>(x0) / kTile, ty0 = static_cast<int>(y0) / kTile;
        // A right edge at 32.0 ends in tile 1 (31 / 16), one at 32.5 reaches tile 2 (32 / 16).
        int tx1 = std::min(cols - 1, (static_cast<int>(std::ceil(x1)) - 1) / kTile);
        int ty1 = std::min(rows - 1, (static_cast<int>(std::ceil(y1)) - 1) / kTile);
        for (int ty = ty0; ty <= ty1; ++ty)
          for (int tx = tx0; tx <= tx1; ++tx) {
            uint64_t& s = sig_[static_cast<size_t>(ty) * cols + tx];
            // Folds onto what earlier triangles left, so a tile's signature reflects its whole
            // stack of triangles from back to front.
            s = Mix(s + 0x9e3779b97f4a7c15ull, h);
          }
      }
    }
  }
}

// Tile indices are inclusive at both ends, and the box is cut at the screen's edge: at width 100,
// columns 5 to 6 give x 80 and w 20, not 32.
PixelBox InterfaceTiles::TileBox(int x0, int y0, int x1, int y1) const {
  PixelBox b;
  b.x = x0 * kTile, b.y = y0 * kTile;
  b.w = std::min(width_, (x1 + 1) * kTile) - b.x;
  b.h = std::min(height_, (y1 + 1) * kTile) - b.y;
  return b;
}

int InterfaceTiles::changedTiles() const {
  int n = 0;
  for (size_t i = 0; i < sig_.size(); ++i) n += ChangedAt(static_cast<int>(i)) ? 1 : 0;
  return n;
}

// A cluster's box may take in unchanged tiles, for instance inside an L shape, which are then
// simply redrawn.
std::vector<PixelBox> InterfaceTiles::Changed() const {
  std::vector<PixelBox> boxes;
  if (sig_.empty()) return boxes;
  if (invalid_) return {TileBox(0, 0, cols_ - 1, rows_ - 1)};
  // Clusters of changed tiles (touching along sides or corners), each by its bounding box.
  std::vector<char> seen(sig_.size(), 0);
  std::vector<int> stack;
  // The union of all clusters, gathered along the way in case there are too many of them.
  int ux0 = cols_, uy0 = rows_, ux1 = -1, uy1 = -1;
  for (int start = 0; start < static_cast<int>(sig_.size()); ++start) {
    if (seen[start] || !ChangedAt(start)) continue;
    int x0 = cols_, y0 = rows_, x1 = -1, y1 = -1;
    stack.assign(1, start);
    seen[start] = 1;
    while (!stack.empty()) {
      int i = stack.back();
      stack.pop_back();
      int tx = i % cols_, ty = i / cols_;
      x0 = std::min(x0, tx), x1 = std::max(x1, tx), y0 = std::min(y0, ty), y1 = std::max(y1, ty);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          int nx = tx + dx, ny = ty + dy;
          if (nx < 0 || ny < 0 || nx >= cols_ || ny >= rows_) continue;
          int j = ny * cols_ + nx;
          if (seen[j] || !ChangedAt(j)) continue;
          // Marked when pushed rather than when popped, so a tile with several changed neighbours
          // enters the stack once.
          seen[j] = 1;
          stack.push_back(j);
        }
    }
    boxes.push_back(TileBox(x0, y0, x1, y1));
    ux0 = std::min(ux0, x0), uy0 = std::min(uy0, y0), ux1 = std::max(ux1, x1),
    uy1 = std::max(uy1, y1);
  }
  if (boxes.size() > kMaxBoxes) return {TileBox(ux0, uy0, ux1, uy1)};
  return boxes;
}

// These boxes do not overlap, which matters to the cache: it blends them over the window, and a
// pixel covered twice would be blended twice.
std::vector<PixelBox> InterfaceTiles::Covered() const {
  std::vector<PixelBox> boxes;
  // Runs along each row; a run that repeats the one right above it extends that box downwards.
  std::vector<size_t> above, current;
  for (int ty = 0; ty < rows_; ++ty) {
    current.clear();
    for (int tx = 0; tx < cols_;) {
      if (!sig_[static_cast<size_t>(ty) * cols_ + tx]) {
        ++tx;
        continue;
      }
      int end = tx;
      while (end + 1 < cols_ && sig_[static_cast<size_t>(ty) * cols_ + end + 1]) ++end;
      PixelBox run = TileBox(tx, ty, end, ty);
      // Only a run with the same start and width matches; anything else opens a new box.
      auto same = std::find_if(above.begin(), above.end(), [&](size_t k) {
        return boxes[k].x == run.x && boxes[k].w == run.w;
      });
      if (same != above.end()) {
        // Measured from the box's top to the run's bottom: a box at y 16 joined by a run at y 32
        // with height 16 becomes 32 high.
        boxes[*same].h = run.y + run.h - boxes[*same].y;
        current.push_back(*same);
      } else {
        current.push_back(boxes.size());
        boxes.push_back(run);
      }
      tx = end + 1;
    }
    // Only boxes that reach the row just done can grow, so a gap of one row ends a box.
    above.swap(current);
  }
  return boxes;
}

int InterfaceTiles::coveredTiles() const {
  return static_cast<int>(std::count_if(sig_.begin(), sig_.end(), [](uint64_t s) { return s; }));
}

// Compares touched against untouched only; a tile whose contents changed but is still covered does
// not count, so the cover quads can stay.
bool InterfaceTiles::coverageChanged() const {
  if (invalid_) return true;
  for (size_t i = 0; i < sig_.size(); ++i)
    if ((sig_[i] != 0) != (prev_[i] != 0)) return true;
  return false;
}

}  // namespace engine::ui
