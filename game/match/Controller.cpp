/*
 * Finds the component that runs play, remembers it for the active scene, and gives static access
 * to the match controller's coin. Instance and Forget share one cached pair; the QRX calls bypass
 * it and throw std::logic_error while BaseMatchController::Instance is null.
 */
#include "game/match/Controller.h"

#include <stdexcept>

#include "engine/core/Scene.h"
#include "game/board/CoinContainer.h"
#include "game/match/BaseMatchController.h"
#include "game/match/IBaseGameController.h"

namespace com::quennerbolt::morvantis {

IBaseGameController* Controller::Instance() {
  const engine::Scene* scene = engine::Scene::Active();
  if (cached && cachedScene == scene) return cached;
  cached = nullptr;
  // Recorded even if the search finds nothing: the early return also needs a non-null pointer, so
  // the next call searches again.
  cachedScene = scene;
  if (!scene) return nullptr;
  if (auto* match = scene->FindObjectOfType<BaseMatchController>(true)) {
    cached = match;
    return cached;
  }
  // Any other controller of play (the challenge controller).
  for (auto* component : scene->AllComponents()) {
    if (component->destroyed()) continue;
    if (auto* other = dynamic_cast<IBaseGameController*>(component)) {
      cached = other;
      break;
    }
  }
  return cached;
}

void Controller::Forget(const IBaseGameController* controller) {
  // A late call for a controller already replaced leaves its successor cached.
  if (cached == controller) {
    cached = nullptr;
    cachedScene = nullptr;
  }
}

static BaseMatchController& Current() {
  if (!BaseMatchController::Instance) throw std::logic_error("QRX: there is no match controller");
  return *BaseMatchController::Instance;
}

CoinContainer* QRX::CurrentCoin() { return Current().CurrentCoin(); }
engine::Rigidbody* QRX::CoinBody() { return CurrentCoin()->Body; }
engine::Vector3 QRX::CoinPosition() { return CurrentCoin()->transform().position(); }

}  // namespace com::quennerbolt::morvantis
