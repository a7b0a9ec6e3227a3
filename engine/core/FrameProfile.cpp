/*
 * Adds up wall-clock milliseconds per named phase in one shared state, created on first use.
 * BeginFrame sets the time stamp, each Mark charges the time since that stamp to a phase and moves
 * the stamp on, and Report divides the totals by the number of frames begun.
 */
#include "engine/core/FrameProfile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"

namespace engine {
namespace {
using Clock = std::chrono::steady_clock;
struct State {
  bool enabled = false;
  bool detailed = false;
  Clock::time_point last = Clock::now();
  long frames = 0;
  std::vector<std::pair<const char*, double>> phases;
  std::function<void()> sync;
  State() {
    const char* e = Platform::Environment("PROFILE");
    // Unset or "0" leaves profiling off; "2" turns on both flags, any other value only the first.
    enabled = e && std::strcmp(e, "0") != 0;
    detailed = enabled && std::strcmp(e, "2") == 0;
  }
};
State& S() {
  static State s;
  return s;
}
}  // namespace

bool FrameProfile::Enabled() { return S().enabled; }
bool FrameProfile::Detailed() { return S().detailed; }

void FrameProfile::SetSync(std::function<void()> sync) { S().sync = std::move(sync); }

void FrameProfile::BeginFrame() {
  auto& s = S();
  if (!s.enabled) return;
  // Waits before reading the clock, so work still queued from earlier isn't charged to the first
  // phase.
  if (s.sync) s.sync();
  s.last = Clock::now();
  ++s.frames;
}

void FrameProfile::Mark(const char* phase) {
  auto& s = S();
  if (!s.enabled) return;
  if (s.sync) s.sync();
  auto now = Clock::now();
  double ms = std::chrono::duration<double, std::milli>(now - s.last).count();
  s.last = now;
  for (auto& [name, total] : s.phases)
    if (name == phase || std::strcmp(name, phase) == 0) {
      total += ms;
      return;
    }
  // Keeps the pointer, not a copy, so the name must stay valid until Report.
  s.phases.emplace_back(phase, ms);
}

void FrameProfile::Report() {
  auto& s = S();
  if (!s.enabled || s.frames == 0) return;
  double sum = 0;
  std::string line = "frame profile (ms per frame):";
  for (auto& [name, total] : s.phases) {
    // 30 ms over 10 frames prints 3.00, even if the phase ran in only some of them.
    double per = total / static_cast<double>(s.frames);
    sum += per;
    char buf[96];
    std::snprintf(buf, sizeof buf, " %s %.2f", name, per);
    line += buf;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, " | total %.2f over %ld frames", sum, s.frames);
  std::fprintf(stderr, "%s%s\n", line.c_str(), buf);
}

}  // namespace engine
