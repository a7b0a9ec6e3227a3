#pragma once
// Static facades over the component that runs play in the scene.
#include "engine/core/Math.h"

namespace engine {
class Rigidbody;
class Scene;
}  // namespace engine

namespace com::quennerbolt::morvantis {

class CoinContainer;
class IBaseGameController;

// The scene's game controller: the match controller, or else the challenge controller. What was
// found is cached for the active scene; a missing one is looked up again on the next use.
class Controller {
 public:
  static IBaseGameController* Instance();
  // Drops the cached controller (its component is going away).
  static void Forget(const IBaseGameController* controller);

 private:
  static inline IBaseGameController* cached = nullptr;
  static inline const engine::Scene* cachedScene = nullptr;
};

// The current coin of the match controller.
class QRX {
 public:
  static CoinContainer* CurrentCoin();
  static engine::Rigidbody* CoinBody();
  static engine::Vector3 CoinPosition();
};

}  // namespace com::quennerbolt::morvantis
