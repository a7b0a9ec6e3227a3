#pragma once
// Number formatting shared by the match clocks and the shootout tallies.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace com::quennerbolt::morvantis {

// Nearest integer, halves to the even one (14.5 → 14, 13.5 → 14, −2.5 → −2).
inline int RoundHalfToEven(float value) {
  float lower = std::floor(value);
  float fraction = value - lower;
  int i = static_cast<int>(lower);
  if (fraction > 0.5f) return i + 1;
  if (fraction < 0.5f) return i;
  return (i % 2 == 0) ? i : i + 1;
}

// The match clock's reading for a remaining time, in tenths of a second.
struct ClockReading {
  int minutes = 0;
  int seconds = 0;
  int tenths = 0;
  int totalTenths = 0;
  bool operator==(const ClockReading& o) const {
    return minutes == o.minutes && seconds == o.seconds && tenths == o.tenths;
  }
};

inline ClockReading ReadClock(float remainingSeconds) {
  ClockReading r;
  r.totalTenths = RoundHalfToEven(remainingSeconds * 10.0f);
  r.minutes = r.totalTenths / 600;
  r.seconds = r.totalTenths / 10 - r.minutes * 60;
  r.tenths = r.totalTenths % 10;
  return r;
}

// Writes a reading into a "00:00.0" buffer (the colon and the point are kept). The tens of minutes
// wrap past 99 minutes so the buffer never holds anything but digits.
inline void WriteClock(const ClockReading& r, std::string& buffer) {
  if (buffer.size() != 7) buffer = "00:00.0";
  auto digit = [](int v) { return static_cast<char>('0' + ((v % 10) + 10) % 10); };
  buffer[0] = digit(r.totalTenths / 6000);
  buffer[1] = digit(r.minutes % 10);
  buffer[3] = digit(r.seconds / 10);
  buffer[4] = digit(r.seconds % 10);
  buffer[6] = digit(r.tenths);
}

// The state of one kick marker of a shootout tally.
enum class PenaltyButtonTypes : int { Enabled = 0, Scored = 1, Failed = 2, Invisible = 3 };

// The five markers of a tally after the given kicks (true = the kick scored): the five regular
// kicks, then each further group of five sudden-death kicks on fresh markers.
inline std::array<PenaltyButtonTypes, 5> TallyMarkers(const std::vector<bool>& kicks) {
  std::array<PenaltyButtonTypes, 5> markers;
  markers.fill(PenaltyButtonTypes::Enabled);
  int n = static_cast<int>(kicks.size());
  int group = ((n - 1) / 5) * 5;  // truncates towards zero: 0 for n = 0
  int end = std::min(group + 5, n);
  for (int k = group; k < end; ++k)
    markers[static_cast<size_t>(k % 5)] =
        kicks[static_cast<size_t>(k)] ? PenaltyButtonTypes::Scored : PenaltyButtonTypes::Failed;
  return markers;
}

}  // namespace com::quennerbolt::morvantis
