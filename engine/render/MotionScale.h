#pragma once
// The scene buffer's scale while the view moves (the low tier's dynamic resolution): a frame whose
// view moved far since the last drawn one is drawn into a smaller buffer, where its softer picture
// goes unseen in the movement; a still or slowly settling view gets the normal scale, so every
// picture a player can look at is as sharp as without it. The choice has some hysteresis: the
// smaller scale starts at `kStartPixels` of movement a frame and lasts until the movement drops
// under `kStopPixels`, so a camera moving at about one speed does not flicker between the two.
#include <algorithm>

namespace engine {

class MotionScale {
 public:
  // Window pixels a frame (see FrameChangeTracker::movement).
  static constexpr float kStartPixels = 3.0f;
  static constexpr float kStopPixels = 1.5f;

  // `still` is the normal scale; `moving` the scale of moving frames (the same value turns the
  // dynamic resolution off).
  MotionScale(float still, float moving)
      : stillScale_(still), movingScale_(std::min(moving, still)) {}

  // The scale of a frame whose views moved `pixels` against the last drawn frame.
  float Pick(float pixels) {
    moving_ = pixels >= (moving_ ? kStopPixels : kStartPixels) && movingScale_ < stillScale_;
    return moving_ ? movingScale_ : stillScale_;
  }
  bool moving() const { return moving_; }
  float stillScale() const { return stillScale_; }
  float movingScale() const { return movingScale_; }

 private:
  float stillScale_, movingScale_;
  bool moving_ = false;
};

}  // namespace engine
