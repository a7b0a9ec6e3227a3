// The angle fan of the computer's search.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Random.h"
#include "game/controller/AIHelper.h"

namespace m = com::quennerbolt::morvantis;
using engine::Vector3;

namespace {

std::vector<float> Fan(m::AIHelper& helper, float step, int count) {
  std::vector<float> out;
  for (int i = 0; i < count; ++i) out.push_back(helper.NextAngle(step).tryAngle);
  return out;
}

}  // namespace

TEST(AIHelper, FanWidensAlternatelyToBothSidesFromAnEvenFirstDraw) {
  // Over many seeds both first sides occur, and each sequence is s, -s, 2s, -2s, ... or its mirror.
  bool sawPositive = false, sawNegative = false;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    engine::Random::InitState(seed);
    m::AIHelper helper(10.0f, Vector3{0, 0, 1});
    auto angles = Fan(helper, 2.5f, 6);
    float sign = angles[0] > 0 ? 1.0f : -1.0f;
    (sign > 0 ? sawPositive : sawNegative) = true;
    std::vector<float> expected{2.5f, -2.5f, 5.0f, -5.0f, 7.5f, -7.5f};
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_FLOAT_EQ(angles[i], sign * expected[i]) << "seed " << seed;
  }
  EXPECT_TRUE(sawPositive);
  EXPECT_TRUE(sawNegative);
}

TEST(AIHelper, CandidatesCarryTheTurnedDirectionAndTheDistance) {
  engine::Random::InitState(3);
  m::AIHelper helper(12.0f, Vector3{0, 0, 1});
  m::ShootProperties sp = helper.NextAngle(90.0f);
  EXPECT_FALSE(sp.trueShot);
  EXPECT_FLOAT_EQ(sp.tryMag, 12.0f);
  // A quarter turn about the vertical takes forward to one side, keeping the length.
  EXPECT_NEAR(std::abs(sp.tryDirection.x), 1.0f, 1e-5f);
  EXPECT_NEAR(sp.tryDirection.z, 0.0f, 1e-5f);
  EXPECT_NEAR(sp.tryDirection.y, 0.0f, 1e-6f);
  EXPECT_EQ(helper.currentDirection, sp.tryDirection);

  m::ShootProperties found = helper.SuccessAngle();
  EXPECT_TRUE(found.trueShot);
  EXPECT_FLOAT_EQ(found.tryAngle, sp.tryAngle);
  EXPECT_NEAR(glm::length(found.tryDirection - sp.tryDirection), 0.0f, 1e-6f);
}

TEST(AIHelper, FirstAngleIsTheStraightLine) {
  m::AIHelper helper(5.0f, Vector3{0.6f, 0, 0.8f});
  m::ShootProperties sp = helper.SuccessAngle();
  EXPECT_FLOAT_EQ(sp.tryAngle, 0.0f);
  EXPECT_NEAR(glm::length(sp.tryDirection - Vector3{0.6f, 0, 0.8f}), 0.0f, 1e-6f);
}
