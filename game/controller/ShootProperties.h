#pragma once
// A candidate shot of the computer opponent.
#include "engine/core/Math.h"

namespace com::quennerbolt::morvantis {

class ShootProperties {
 public:
  // Turn about the vertical axis away from the straight line to the goal, degrees.
  float tryAngle = 0;
  // Direction of the shot (unit length, or zero).
  engine::Vector3 tryDirection{0, 0, 0};
  // Distance from the coin to the goal, world units.
  float tryMag = 0;
  // The path along tryDirection was found free of nails.
  bool trueShot = false;

  ShootProperties() = default;
  ShootProperties(float tryAngle, float tryMag, const engine::Vector3& tryDirection)
      : tryAngle(tryAngle), tryDirection(tryDirection), tryMag(tryMag) {}
  ShootProperties(float tryAngle, float tryMag, bool trueShot, const engine::Vector3& tryDirection)
      : tryAngle(tryAngle), tryDirection(tryDirection), tryMag(tryMag), trueShot(trueShot) {}
};

}  // namespace com::quennerbolt::morvantis
