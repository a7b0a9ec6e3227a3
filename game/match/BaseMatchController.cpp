/*
 * Defines the global match controller pointer; a dying controller clears it only if it still
 * points there.
 */
#include "game/match/BaseMatchController.h"

#include "game/board/CoinContainer.h"

namespace com::quennerbolt::morvantis {

BaseMatchController* BaseMatchController::Instance = nullptr;

BaseMatchController::BaseMatchController() = default;
BaseMatchController::~BaseMatchController() {
  if (Instance == this) Instance = nullptr;
}

}  // namespace com::quennerbolt::morvantis
