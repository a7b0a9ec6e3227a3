/*
 * Steps a search outwards around rootDirection: NextAngle hands out one candidate per call, and
 * SuccessAngle returns the current one again with the flag set to true.
 */
#include "game/controller/AIHelper.h"

#include "engine/core/Random.h"

namespace com::quennerbolt::morvantis {

engine::Vector3 AIHelper::Turn(const engine::Vector3& direction, float degrees) {
  return engine::math::AngleAxis(degrees, engine::math::Up) * direction;
}

ShootProperties AIHelper::NextAngle(float variation) {
  if (angle == 0) {
    angle = engine::Random::value() >= 0.5f ? variation : -variation;
  } else if (oppositeAngle == 0) {
    angle = -angle;
    oppositeAngle = 1;
  } else {
    // With variation 5 and a first draw of +5 the calls give 5, -5, 10, -10, 15; here -5 becomes
    // 10.
    angle = -(angle > 0 ? angle + variation : angle - variation);
    oppositeAngle = 0;
  }
  currentDirection = Turn(rootDirection, angle);
  return ShootProperties(angle, mag, false, currentDirection);
}

ShootProperties AIHelper::SuccessAngle() {
  currentDirection = Turn(rootDirection, angle);
  return ShootProperties(angle, mag, true, currentDirection);
}

}  // namespace com::quennerbolt::morvantis
