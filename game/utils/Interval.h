#pragma once
// Ranges with clamping, interpolation and random draws from the shared generator.
#include <cstdint>
#include <string>

namespace com::quennerbolt::utils {

class Interval {
 public:
  Interval() = default;
  Interval(float min, float max) : min(min), max(max) {}

  float min = 0;
  float max = 0;

  float length() const { return max - min; }
  float sum() const { return min + max; }
  // min + (max − min) × u, u uniform in [0, 1].
  float Random() const;
  float Clamp(float v) const { return v < min ? min : (v > max ? max : v); }
  // (Clamp(v) − min) / (max − min); a range with min = max is not supported.
  float InverseLerp(float v) const { return (Clamp(v) - min) / (max - min); }
  float InverseSquareLerp(float v) const {
    float t = InverseLerp(v);
    return t * t;
  }
  // Widens the range to hold v.
  void Update(float v) {
    if (v > max) max = v;
    if (v < min) min = v;
  }
  // min + (max − min) × t, clamped to the range.
  float Scale(float t) const { return Clamp(min + (max - min) * t); }
  std::string ToString() const;
};

inline float operator*(const Interval& i, float t) { return i.Scale(t); }
inline float operator*(float t, const Interval& i) { return i.Scale(t); }

class IntInterval {
 public:
  IntInterval(int32_t min, int32_t max) : min(min), max(max) {}

  int32_t min;
  int32_t max;

  int32_t length() const { return max - min; }
  int32_t sum() const { return min + max; }
  // u × (max − min) + min truncated toward zero, u uniform in [0, 1]: max comes out only when u
  // is 1.
  int32_t Random() const;
  int32_t Clamp(int32_t v) const { return v < min ? min : (v > max ? max : v); }
  float InverseLerp(int32_t v) const {
    return static_cast<float>(static_cast<int64_t>(Clamp(v)) - min) /
           static_cast<float>(static_cast<int64_t>(max) - min);
  }
  void Update(int32_t v) {
    if (v > max) max = v;
    if (v < min) min = v;
  }
  // min + (max − min) × t, clamped to the range; computed in 64 bits, so no t overflows (t ≥ 1
  // gives max, t ≤ 0 gives min).
  int32_t Scale(int32_t t) const;
  std::string ToString() const;
};

inline int32_t operator*(const IntInterval& i, int32_t t) { return i.Scale(t); }
inline int32_t operator*(int32_t t, const IntInterval& i) { return i.Scale(t); }

}  // namespace com::quennerbolt::utils
