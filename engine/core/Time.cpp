/*
 * Returns the shared clock to its starting values, which each new Engine does.
 */
#include "engine/core/Time.h"

namespace engine {
void Time::Reset() {
  time_ = deltaTime_ = unscaledTime_ = unscaledDeltaTime_ = 0;
  timeScale_ = 1;
  fixedDeltaTime_ = 0.02;
  fixedTime_ = 0;
  maximumDeltaTime_ = 0.3333333f;
  frameCount_ = 0;
  inFixed_ = false;
}
}  // namespace engine
