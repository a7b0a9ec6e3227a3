#pragma once
// The one shared uniform generator. Float ranges include both ends; integer ranges include the
// lower and exclude the upper end (an empty range returns the lower end). Main loop only.
#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  static void InitState(uint32_t seed);
  // Uniform in [0, 1], both ends included.
  static float value();
  static float Range(float min, float max);
  static int Range(int min, int max);
};

}  // namespace engine
