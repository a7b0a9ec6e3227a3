#pragma once
// Game time of the running engine. Scaled time advances at timeScale and stands still at 0;
// unscaled time follows the real frames. The fixed step runs in scaled time; inside a fixed step
// time() is the fixed-step time and deltaTime() the fixed step. Kept in double, read as float.
namespace engine {

class Time {
 public:
  static float time() { return static_cast<float>(inFixed_ ? fixedTime_ : time_); }
  static double timeAsDouble() { return inFixed_ ? fixedTime_ : time_; }
  static float deltaTime() { return static_cast<float>(inFixed_ ? fixedDeltaTime_ : deltaTime_); }
  // The length of one fixed step (a force acts for one).
  static float fixedDeltaTime() { return static_cast<float>(fixedDeltaTime_); }
  static float unscaledTime() { return static_cast<float>(unscaledTime_); }
  static float unscaledDeltaTime() { return static_cast<float>(unscaledDeltaTime_); }
  static float timeScale() { return timeScale_; }
  static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  static long frameCount() { return frameCount_; }
  // Real seconds since the engine started (the sum of the real frame times).
  static double realtimeSinceStartup() { return unscaledTime_; }
  // Largest real time one frame may count (guards against a long stall).
  static void SetMaximumDeltaTime(float dt) { maximumDeltaTime_ = dt; }

  static void Reset();

 private:
  friend class Engine;
  static inline double time_ = 0, deltaTime_ = 0, unscaledTime_ = 0, unscaledDeltaTime_ = 0;
  static inline double fixedDeltaTime_ = 0.02, fixedTime_ = 0;
  static inline float timeScale_ = 1;
  static inline float maximumDeltaTime_ = 0.3333333f;
  static inline long frameCount_ = 0;
  static inline bool inFixed_ = false;
};

}  // namespace engine
