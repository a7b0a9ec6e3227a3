#include "game/match/MatchDisplayLink.h"

#include "engine/core/Scene.h"
#include "game/match/BaseMatchController.h"

namespace com::quennerbolt::morvantis {

BaseMatchController* FindMatchController(const engine::Component& from) {
  if (BaseMatchController::Instance && !BaseMatchController::Instance->destroyed()) return BaseMatchController::Instance;
  return from.gameObject().scene().FindObjectOfType<BaseMatchController>(true);
}

}  // namespace com::quennerbolt::morvantis
