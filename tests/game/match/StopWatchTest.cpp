#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "game/match/StopWatch.h"
#include "support/World.h"

using engine::Time;

// Frames of 0.25 s: every clock value below is exact.
TEST(StopWatch, RunsInScaledTimeAcrossStopsAndPauses) {
  testing_support::World world(0.25f);
  world.Frames(4);  // now = 1
  StopWatch watch;
  EXPECT_FALSE(watch.Started());
  watch.Start();
  world.Frames(4);
  EXPECT_FLOAT_EQ(watch.Elapsed(), 1.0f);
  EXPECT_FLOAT_EQ(watch.Remaining(3), 2.0f);

  watch.Stop();
  watch.Stop();  // twice in one frame adds nothing more
  EXPECT_TRUE(watch.Stopped());
  world.Frames(8);
  EXPECT_FLOAT_EQ(watch.Elapsed(), 1.0f);
  watch.Stop();  // nor a later stop of a stopped watch: it does not count the standstill
  EXPECT_FLOAT_EQ(watch.Elapsed(), 1.0f);
  watch.Continue();
  watch.Continue();  // on a running watch: nothing
  world.Frames(2);
  EXPECT_FLOAT_EQ(watch.Elapsed(), 1.5f);

  Time::SetTimeScale(0);  // pause: frozen without a call
  world.Frames(10);
  EXPECT_FLOAT_EQ(watch.Elapsed(), 1.5f);
  Time::SetTimeScale(2);  // faster than real time
  world.Frames(2);
  EXPECT_FLOAT_EQ(watch.Elapsed(), 2.5f);
  EXPECT_FLOAT_EQ(watch.Remaining(2), -0.5f);

  // Start keeps what was accumulated while stopped.
  watch.Stop();
  world.Frames(3);
  watch.Start();
  world.Frames(1);
  EXPECT_FLOAT_EQ(watch.Elapsed(), 3.0f);

  watch.Reset();
  EXPECT_FALSE(watch.Started());
  EXPECT_FALSE(watch.Stopped());
  // After a reset the segment counts from time 0.
  EXPECT_FLOAT_EQ(watch.Elapsed(), Time::time());

  StopWatch given(Time::time() - 5);
  EXPECT_FLOAT_EQ(given.Elapsed(), 5.0f);
}
