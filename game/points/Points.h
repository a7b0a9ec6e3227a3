#pragma once
// The kinds of match points and one award of them. Only the value shape lives here; the standard
// amounts, the sums and the per-player collection are built on top of it.
#include <cstdint>
#include <string_view>

namespace com::quennerbolt::morvantis {

enum class PointsType : int32_t {
  Goal = 0,
  Wall = 1,
  Pin = 2,
  LongShot = 3,
  FromCenter = 4,
  Achievement = 5,
  Victory = 6,
  Flawless = 7,
  Generic = 8,
  Sum = 9,
};

std::string_view ToString(PointsType type);

// One award (or a running sum of awards): `count` units worth `points` each.
struct Points {
  PointsType type = PointsType::Generic;
  int32_t count = 0;
  int64_t points = 0;

  Points() = default;
  Points(PointsType type, int32_t count, int64_t points)
      : type(type), count(count), points(points) {}
  Points(int32_t count, int64_t points) : type(PointsType::Generic), count(count), points(points) {}

  int64_t total() const { return points * count; }
};

}  // namespace com::quennerbolt::morvantis
