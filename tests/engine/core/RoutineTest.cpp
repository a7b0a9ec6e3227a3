/*
 * Checks that coroutines started on a component wait on the right clock, nest, stop with their
 * owner and report failures. The routines push a marker after each wait, so the last marker in a
 * test's list tells how far a routine has got.
 */
#include <gtest/gtest.h>

#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "support/World.h"

using namespace engine;

namespace {
struct Host : Behaviour {};

// Takes the list by reference, and the suspended routine keeps that reference, so the vector must
// outlive its last resumption.
Routine Steps(std::vector<std::string>& out) {
  out.push_back("begin");
  co_await NextFrame();
  out.push_back("frame");
  co_await Wait(0.1f);
  out.push_back("scaled");
  co_await WaitRealtime(0.1f);
  out.push_back("real");
}

Routine Inner(std::vector<std::string>& out) {
  out.push_back("inner-begin");
  co_await Wait(0.05f);
  out.push_back("inner-end");
}

Routine Outer(std::vector<std::string>& out) {
  co_await Inner(out);
  out.push_back("outer-after");
}

// Waits a frame first, so the exception comes out of a later resumption and not out of
// StartCoroutine.
Routine Throws() {
  co_await NextFrame();
  throw std::runtime_error("boom");
}
}  // namespace

TEST(Routines, WaitsInScaledAndUnscaledTime) {
  testing_support::World world;
  auto* host = world.scene().CreateObject("h")->AddComponent<Host>();
  std::vector<std::string> out;
  host->StartCoroutine(Steps(out));
  // The body runs up to its first wait inside StartCoroutine.
  EXPECT_EQ(out, (std::vector<std::string>{"begin"}));
  world.Frame();
  EXPECT_EQ(out.back(), "frame");
  Time::SetTimeScale(0);
  world.Frames(20);  // scaled clock stands still
  EXPECT_EQ(out.back(), "frame");
  Time::SetTimeScale(1);
  // Five frames of 0.02 s make up the 0.1 s wait exactly, with no frame to spare.
  world.Frames(5);
  EXPECT_EQ(out.back(), "scaled");
  Time::SetTimeScale(0);
  world.Frames(5);  // real time runs at any scale
  EXPECT_EQ(out.back(), "real");
}

TEST(Routines, NestedRoutineRunsToItsEnd) {
  testing_support::World world;
  auto* host = world.scene().CreateObject("h")->AddComponent<Host>();
  std::vector<std::string> out;
  host->StartCoroutine(Outer(out));
  world.Frames(5);
  EXPECT_EQ(out, (std::vector<std::string>{"inner-begin", "inner-end", "outer-after"}));
}

TEST(Routines, StopWithOwnerDeactivatedOrDestroyed) {
  testing_support::World world;
  auto* a = world.scene().CreateObject("a");
  auto* b = world.scene().CreateObject("b");
  std::vector<std::string> outA, outB;
  a->AddComponent<Host>()->StartCoroutine(Steps(outA));
  b->AddComponent<Host>()->StartCoroutine(Steps(outB));
  // Stopped before a frame has run, so a gets no further than "begin", while b is resumed once
  // more before its destruction takes effect.
  a->SetActive(false);
  world.scene().Destroy(b);  // takes effect at the end of the next frame
  // 0.6 s is well beyond both waits, so a surviving routine would have added more markers.
  world.Frames(30);
  EXPECT_EQ(outA, (std::vector<std::string>{"begin"}));
  EXPECT_EQ(outB, (std::vector<std::string>{"begin", "frame"}));
  EXPECT_EQ(world.scene().routines().Count(), 0u);
}

TEST(Routines, FailureIsLoggedAndEndsTheRoutine) {
  testing_support::World world;
  auto* host = world.scene().CreateObject("h")->AddComponent<Host>();
  host->StartCoroutine(Throws());
  world.Frames(3);
  EXPECT_EQ(world.log().CountLevel(LogLevel::Error), 1u);
  EXPECT_EQ(world.scene().routines().Count(), 0u);
}
