/*
 * Checks a received shot against the running match and, if it fits, pushes the coin with it. The
 * tests run from cheap state checks to the shot's numbers, and the coin is touched only after the
 * last one, so a refused shot changes nothing but the dropped count. An accepted one is counted
 * before the match controller hears of it through Shot.
 */
#include "game/net/play/RemoteInput.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "game/board/CoinContainer.h"
#include "game/match/BaseMatchController.h"

namespace com::quennerbolt::morvantis::net {

bool RemoteInput::Take(const Shot& shot) {
  auto refuse = [&](const std::string& why) {
    ++dropped;
    engine::Log::Warning("Shot for turn " + std::to_string(shot.turn) + " dropped: " + why);
    return false;
  };
  if (!enabled()) return refuse("not the other copy's turn");
  if (shot.turn != turn) return refuse("the turn is " + std::to_string(turn));
  auto* coin = matchController ? matchController->CurrentCoin() : nullptr;
  if (!coin || !coin->Body) return refuse("no coin");
  if (!coin->Body->IsSleeping()) return refuse("the coin is still moving");
  engine::Vector3 direction{shot.directionX, shot.directionY, shot.directionZ};
  float length = glm::length(direction);
  // Phrased as a negated range so that a NaN length, which fails both comparisons, is refused too.
  if (!(length > 0.5f && length < 1.5f)) return refuse("its direction is not a unit vector");
  float spin = glm::length(engine::Vector3{shot.spinX, shot.spinY, shot.spinZ});
  if (!(shot.power >= 0 && shot.power <= kMaxPower && spin <= kMaxPower))
    return refuse("its power is out of range");
  // The same push the other copy's input gave its coin: a blow or a push over the next step.
  auto mode = shot.impulse ? engine::ForceMode::Impulse : engine::ForceMode::Force;
  // Dividing by the length keeps the push equal to power: a direction of length 1.2 with power 600
  // still pushes with 600.
  coin->Body->AddForce(direction / length * shot.power, mode);
  coin->Body->AddTorque({shot.spinX, shot.spinY, shot.spinZ}, mode);
  ++applied;
  matchController->Shot();
  return true;
}

}  // namespace com::quennerbolt::morvantis::net
