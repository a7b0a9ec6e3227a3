/*
 * Looks up the game controller and its coin afresh on each call and stores nothing, so callers
 * follow a change of coin but must handle a null pointer themselves.
 */
#include "game/controller/CoinAccess.h"

#include "game/board/CoinContainer.h"
#include "game/match/Controller.h"
#include "game/match/IBaseGameController.h"

namespace com::quennerbolt::morvantis::controller {

IBaseGameController* CurrentGameController() { return Controller::Instance(); }

CoinContainer* CurrentCoin() {
  auto* game = CurrentGameController();
  return game ? game->CurrentCoin() : nullptr;
}

engine::Vector3 CurrentCoinPosition() {
  auto* coin = CurrentCoin();
  return coin && coin->Coin ? coin->transform().position() : engine::Vector3{0, 0, 0};
}

}  // namespace com::quennerbolt::morvantis::controller
