#pragma once
// A coin's scene object with its rigid body, collider and components, and the list of every
// coin of the scene.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"

namespace com::quennerbolt::morvantis {

class CoinController;
class CoinConstructor;

class CoinContainer {
 public:
  explicit CoinContainer(engine::GameObject* coin);
  // A container that goes away leaves the lists too, so they never hold a dead entry.
  ~CoinContainer();
  CoinContainer(const CoinContainer&) = delete;
  CoinContainer& operator=(const CoinContainer&) = delete;

  engine::GameObject* Coin = nullptr;
  engine::Rigidbody* Body = nullptr;
  engine::Collider* Collider = nullptr;
  CoinController* Controller = nullptr;
  CoinConstructor* Constructor = nullptr;

  engine::Transform& transform() const { return Coin->transform(); }
  operator engine::GameObject*() const { return Coin; }

  // Same order: entry i of one belongs to entry i of the other.
  static std::vector<engine::GameObject*> CoinList;
  static std::vector<CoinContainer*> CoinContainerList;

  static CoinContainer* From(const engine::GameObject* coin);
  // Leaves the lists and destroys the coin's object after `delay` seconds.
  void Destroy(float delay);
  void Pause();

 private:
  void Unlist();
};

}  // namespace com::quennerbolt::morvantis
