/*
 * Checks number ranges in float and integer form, and the random draws built on the engine's
 * generator. Multiplying a range by a factor interpolates between its ends with the factor held to
 * 0..1, and InverseLerp goes the other way. Tests that draw seed the shared generator first, so
 * that their counts repeat from run to run. Their limits on frequencies are statistical, so a
 * change to the seed, the generator or the number of draws can shift the counts.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "engine/core/Random.h"
#include "game/utils/Interval.h"
#include "game/utils/Lottery.h"

using com::quennerbolt::utils::Interval;
using com::quennerbolt::utils::IntInterval;

TEST(Interval, ClampInterpolateAndScale) {
  Interval i(1, 4);
  EXPECT_FLOAT_EQ(i.Clamp(0), 1);
  EXPECT_FLOAT_EQ(i.Clamp(5), 4);
  EXPECT_FLOAT_EQ(i.Clamp(2), 2);
  EXPECT_FLOAT_EQ(i.InverseLerp(2.5f), 0.5f);
  // The square of the linear result: (2.5 - 1) / 3 = 0.5, and 0.5 × 0.5 = 0.25.
  EXPECT_FLOAT_EQ(i.InverseSquareLerp(2.5f), 0.25f);
  EXPECT_FLOAT_EQ(i.InverseLerp(-7), 0);
  // 1.2 is held to 1 and gives the upper end, -1 is held to 0 and gives the lower one, and 0.5
  // gives 1 + 0.5 × 3 = 2.5.
  EXPECT_FLOAT_EQ(i * 1.2f, 4);
  EXPECT_FLOAT_EQ(-1.0f * i, 1);
  EXPECT_FLOAT_EQ(i * 0.5f, 2.5f);
  EXPECT_FLOAT_EQ(i.length(), 3);
  EXPECT_FLOAT_EQ(i.sum(), 5);
  EXPECT_EQ(i.ToString(), "Interval: min: 1, max: 4, length: 3");
  EXPECT_EQ(Interval(0.5f, 2).ToString(), "Interval: min: 0.5, max: 2, length: 1.5");
  // Update only widens the range: 7 raises the maximum, -2 lowers the minimum, and 3 already lies
  // inside and changes nothing.
  i.Update(7);
  i.Update(-2);
  i.Update(3);
  EXPECT_FLOAT_EQ(i.min, -2);
  EXPECT_FLOAT_EQ(i.max, 7);
  Interval empty;
  EXPECT_FLOAT_EQ(empty.min, 0);
  EXPECT_FLOAT_EQ(empty.max, 0);
}

TEST(Interval, IntegerRange) {
  IntInterval i(2, 10);
  EXPECT_EQ(i.Clamp(-3), 2);
  EXPECT_EQ(i.Clamp(11), 10);
  EXPECT_FLOAT_EQ(i.InverseLerp(6), 0.5f);
  EXPECT_EQ(i * 2, 10);
  EXPECT_EQ(-1 * i, 2);
  EXPECT_EQ(i * 0, 2);
  EXPECT_EQ(i.ToString(), "Interval: min: 2, max: 10, length: 8");
  // A draw truncates toward zero: max only when u is exactly 1, so practically never.
  engine::Random::InitState(7);
  std::map<int, int> seen;
  for (int n = 0; n < 20000; ++n) seen[i.Random()]++;
  // The map is sorted by key, so its first and last entries are the smallest and largest numbers
  // drawn.
  EXPECT_EQ(seen.begin()->first, 2);
  EXPECT_LE(seen.rbegin()->first, 10);
  // The eight values are 2 to 9. This check has to stay ahead of the next one, because seen[10]
  // adds an entry when 10 was never drawn.
  EXPECT_GE(seen.size(), 8u);
  EXPECT_LT(seen[10], 5);
  // Negative ranges truncate toward zero too.
  IntInterval neg(-3, 0);
  for (int n = 0; n < 2000; ++n) {
    int v = neg.Random();
    EXPECT_GE(v, -3);
    EXPECT_LE(v, 0);
  }
}

// Scaling by a large integer once overflowed 32 bits (undefined behaviour, and a wrong end).
TEST(Interval, IntegerScalingByLargeFactorsGivesTheEnds) {
  // With whole-number factors only the ends can come out: the minimum for 0 or less, the maximum
  // for 1 or more. The rows are chosen so that plain 32-bit arithmetic would not do: 10 ×
  // 300000000 exceeds the limit, and so does the length from kMin to kMax by itself.
  struct Case {
    IntInterval range;
    int32_t t;
    int32_t expected;
  };
  const int32_t kMax = std::numeric_limits<int32_t>::max();
  const int32_t kMin = std::numeric_limits<int32_t>::min();
  const Case cases[] = {
      {{2, 10}, 1, 10},        {{2, 10}, 1000000000, 10}, {{2, 10}, kMax, 10},
      {{2, 10}, kMin, 2},      {{kMin, kMax}, 1, kMax},   {{kMin, kMax}, kMax, kMax},
      {{kMin, kMax}, 0, kMin}, {{kMin, kMax}, -7, kMin},  {{-5, 5}, 300000000, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.range * c.t, c.expected) << c.range.ToString() << " × " << c.t;
  EXPECT_FLOAT_EQ(IntInterval(kMin, kMax).InverseLerp(kMax), 1.0f);
  EXPECT_FLOAT_EQ(IntInterval(kMin, kMax).InverseLerp(kMin), 0.0f);
}

TEST(Lottery, DrawsStayInTheirRanges) {
  engine::Random::InitState(99);
  int chance5 = 0, chance50 = 0;
  std::map<int, int> dice, length1;
  float lowest = 1, highest = 0;
  for (int n = 0; n < 10000; ++n) {
    chance5 += Lottery::Chance(0.05f);
    chance50 += Lottery::Chance(0.5f);
    dice[Lottery::Dice(6)]++;
    // Length(1) behaves like an index into one element, so 0 is the only result allowed.
    length1[Lottery::Length(1)]++;
    float p = Lottery::Percent();
    lowest = std::min(lowest, p);
    highest = std::max(highest, p);
    float r = Lottery::Range(-2, 3);
    ASSERT_GE(r, -2);
    ASSERT_LE(r, 3);
    // z has equal ends, so it must come out as exactly 5.
    auto v = Lottery::Vector({0, -1, 5}, {1, 1, 5});
    ASSERT_TRUE(v.x >= 0 && v.x <= 1 && v.y >= -1 && v.y <= 1 && v.z == 5);
  }
  // True with probability 1 − percent.
  EXPECT_NEAR(chance5 / 10000.0, 0.95, 0.02);
  EXPECT_NEAR(chance50 / 10000.0, 0.5, 0.03);
  // Six different results with 1 as the lowest and 6 as the highest mean that every face came up
  // and nothing else did.
  EXPECT_EQ(dice.size(), 6u);
  EXPECT_EQ(dice.begin()->first, 1);
  EXPECT_EQ(dice.rbegin()->first, 6);
  EXPECT_EQ(length1.size(), 1u);
  EXPECT_EQ(length1.begin()->first, 0);
  // Of 10000 even draws about a hundred fall into each outer hundredth, so both ends of the range
  // should be reached.
  EXPECT_LT(lowest, 0.01f);
  EXPECT_GT(highest, 0.99f);
}
