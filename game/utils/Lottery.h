#pragma once
// Random draws from the engine's shared generator.
#include "engine/core/Math.h"

class Lottery {
 public:
  // Uniform float in [start, end].
  static float Range(float start, float end);
  // Uniform float in [0, 1].
  static float Percent();
  // True when a uniform float in [0, 1] is greater than `percent`: true with probability 1 −
  // percent.
  static bool Chance(float percent);
  // Uniform integer from 1 to `sides`, both included.
  static int Dice(int sides);
  // Uniform index from 0 to len − 1.
  static int Length(int len);
  // Each of x, y and z uniform between the matching components, drawn in that order.
  static engine::Vector3 Vector(const engine::Vector3& min, const engine::Vector3& max);
};
