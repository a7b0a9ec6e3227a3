#pragma once
// The state of one angle search of the computer opponent: a fan of directions around the straight
// line to the goal that widens alternately to both sides.
#include "engine/core/Math.h"
#include "game/controller/ShootProperties.h"

namespace com::quennerbolt::morvantis {

class AIHelper {
 public:
  // 1 once the mirror of the current angle has been tried.
  int oppositeAngle = 0;
  float angle = 0;
  float mag = 0;
  engine::Vector3 rootDirection{0, 0, 0};
  engine::Vector3 currentDirection{0, 0, 0};

  AIHelper(float mag, const engine::Vector3& direction)
      : mag(mag), rootDirection(direction), currentDirection(direction) {}

  // Hands out the next angle of the fan (s, −s, 2s, −2s, … or mirrored, by a first even draw).
  ShootProperties NextAngle(float variation);
  // The current angle, found free.
  ShootProperties SuccessAngle();

  // `direction` turned about the world vertical by `degrees`.
  static engine::Vector3 Turn(const engine::Vector3& direction, float degrees);
};

}  // namespace com::quennerbolt::morvantis
