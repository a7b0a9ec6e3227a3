/*
 * Draws numbers from one function-local Mersenne Twister, seeded from the random device until
 * InitState reseeds it.
 */
#include "engine/core/Random.h"

namespace engine {
namespace {
std::mt19937& Gen() {
  static std::mt19937 gen{std::random_device{}()};
  return gen;
}
}  // namespace

void Random::InitState(uint32_t seed) { Gen().seed(seed); }

float Random::value() {
  // 24 random bits mapped onto [0, 1] with both ends reachable.
  uint32_t bits = Gen()() >> 8;
  return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // The distribution includes both ends, hence max - 1: Range(0, 3) yields 0, 1 or 2.
  std::uniform_int_distribution<int> d(min, max - 1);
  return d(Gen());
}

}  // namespace engine
