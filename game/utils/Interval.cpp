#include "game/utils/Interval.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "engine/core/Random.h"

namespace com::quennerbolt::utils {

namespace {
// Numbers as the game writes them: the shortest text that reads back to the same value.
std::string Number(float v) { return fmt::format("{}", v); }
}  // namespace

float Interval::Random() const { return min + (max - min) * engine::Random::value(); }

std::string Interval::ToString() const {
  return "Interval: min: " + Number(min) + ", max: " + Number(max) +
         ", length: " + Number(length());
}

int32_t IntInterval::Random() const {
  float u = engine::Random::value();
  return static_cast<int32_t>(u * static_cast<float>(max - min) + static_cast<float>(min));
}

int32_t IntInterval::Scale(int32_t t) const {
  if (t >= 1) return Clamp(max);
  // |max − min| < 2^32 and |t| ≤ 2^31: the product stays below 2^63.
  const int64_t v = static_cast<int64_t>(min) + (static_cast<int64_t>(max) - min) * t;
  return Clamp(static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max())));
}

std::string IntInterval::ToString() const {
  return fmt::format("Interval: min: {}, max: {}, length: {}", min, max, length());
}

}  // namespace com::quennerbolt::utils
