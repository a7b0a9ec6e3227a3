/*
 * Stateless wrappers over engine::Random: Vector makes three draws from it, the others one each.
 */
#include "game/utils/Lottery.h"

#include "engine/core/Random.h"

float Lottery::Range(float start, float end) { return engine::Random::Range(start, end); }

float Lottery::Percent() { return engine::Random::value(); }

bool Lottery::Chance(float percent) { return engine::Random::value() > percent; }

// The integer Range leaves out its upper end, so six sides ask for Range(1, 7).
int Lottery::Dice(int sides) { return engine::Random::Range(1, sides + 1); }

int Lottery::Length(int len) { return engine::Random::Range(0, len); }

engine::Vector3 Lottery::Vector(const engine::Vector3& min, const engine::Vector3& max) {
  float x = engine::Random::Range(min.x, max.x);
  float y = engine::Random::Range(min.y, max.y);
  float z = engine::Random::Range(min.z, max.z);
  return {x, y, z};
}
