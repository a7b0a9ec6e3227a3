/*
 * Feeds sequences of per-frame movement to MotionScale::Pick and checks the scale given for each
 * frame, together with moving(). The answer depends on the frames before as well as the current
 * one, so the order of the values matters.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/render/MotionScale.h"

using namespace engine;

// Which frames of a sequence get the smaller scale: a view's movement a frame (window pixels)
// against the scale each frame is drawn at.
TEST(MotionScale, MovingViewsGetTheSmallerScaleAndSettlingOnesTheNormalOne) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float S = 0.5f, M = 0.375f;
  struct Case {
    const char* what;
    std::vector<float> pixels;
    std::vector<float> scales;
  };
  // Between the limits, the earlier state decides: 2 keeps S in the creeping case, while 1.8 keeps
  // M once 3.2 has started the movement. Movement starts at 3 but not at 2.9, and ends at 1.4 but
  // not at 1.6.
  const Case cases[] = {
      {"still", {0, 0, 0}, {S, S, S}},
      {"slow creeping stays sharp", {1, 2, 2.9f, 2}, {S, S, S, S}},
      {"a camera swing and its easing stop",
       {3, 8, 20, 8, 3, 1.6f, 1.4f, 0.5f, 0},
       {M, M, M, M, M, M, S, S, S}},
      {"steady movement near the threshold does not flicker",
       {3.2f, 2.2f, 2.8f, 1.8f, 2.6f},
       {M, M, M, M, M}},
      {"moving again after a stop", {10, 1, 2, 4}, {M, S, S, M}},
      {"a point passing behind the camera", {kInf, 0}, {M, S}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh policy for each case, so that movement left over from one sequence cannot decide the
    // first frame of the next.
    MotionScale policy(S, M);
    ASSERT_EQ(c.pixels.size(), c.scales.size());
    for (size_t i = 0; i < c.pixels.size(); ++i) {
      EXPECT_EQ(policy.Pick(c.pixels[i]), c.scales[i]) << "frame " << i;
      EXPECT_EQ(policy.moving(), c.scales[i] == M) << "frame " << i;
    }
  }
}

TEST(MotionScale, OffWhenTheMovingScaleIsNotSmaller) {
  // Both an equal and a larger moving scale must fall back to the normal one, even for 50 pixels a
  // frame.
  for (float moving : {0.5f, 0.8f}) {
    MotionScale policy(0.5f, moving);
    EXPECT_EQ(policy.movingScale(), 0.5f);
    EXPECT_EQ(policy.Pick(50), 0.5f);
    EXPECT_FALSE(policy.moving());
  }
}
