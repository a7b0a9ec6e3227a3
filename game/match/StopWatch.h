#pragma once
// A pausable clock in scaled game time: it advances at the time scale and stands still while the
// time scale is 0, so pausing the game freezes it without a call and slow motion slows it.

class StopWatch {
 public:
  // stopTime = now.
  StopWatch();
  // stopTime = the given start time instead of now.
  explicit StopWatch(float startTime);

  // Begins a running segment; the time accumulated so far is kept.
  void Start();
  // Adds the running segment to the elapsed time. A watch already stopped is left as it is.
  void Stop();
  // Lets a stopped watch run again; does nothing on a running one.
  void Continue();
  void Reset();

  float Elapsed() const;
  // total − Elapsed (negative once the total is passed).
  float Remaining(float total) const { return total - Elapsed(); }
  bool Started() const { return started; }
  bool Stopped() const { return stopped; }

 private:
  static float Now();
  bool started = false;
  bool stopped = false;
  float elapsed = 0;
  float stopTime = 0;
};
