#pragma once
// How the pointer input and its displays reach the coin in play: through the scene's game
// controller (the match controller, or the challenge controller when there is no match).
#include "engine/core/Math.h"

namespace com::quennerbolt::morvantis {
class CoinContainer;
class IBaseGameController;
}  // namespace com::quennerbolt::morvantis

namespace com::quennerbolt::morvantis::controller {

IBaseGameController* CurrentGameController();
// The coin in play, or nullptr when there is no game controller or it has no coin.
CoinContainer* CurrentCoin();
// The world position of the coin in play; the world origin without one.
engine::Vector3 CurrentCoinPosition();

}  // namespace com::quennerbolt::morvantis::controller
