#include "game/match/StopWatch.h"

#include "engine/core/Time.h"

float StopWatch::Now() { return engine::Time::time(); }

StopWatch::StopWatch() : stopTime(Now()) {}
StopWatch::StopWatch(float startTime) : stopTime(startTime) {}

void StopWatch::Start() {
  stopTime = Now();
  started = true;
  stopped = false;
}

void StopWatch::Stop() {
  // A stopped watch stays where it stopped: stopping it again later must not count the time it
  // stood still (a shootout stops its idle match clock after every goal).
  if (stopped) return;
  float now = Now();
  stopped = true;
  elapsed += now - stopTime;
  stopTime = now;
}

void StopWatch::Continue() {
  if (!stopped) return;
  stopped = false;
  stopTime = Now();
}

void StopWatch::Reset() {
  started = stopped = false;
  elapsed = 0;
  stopTime = 0;
}

float StopWatch::Elapsed() const { return stopped ? elapsed : elapsed + (Now() - stopTime); }
