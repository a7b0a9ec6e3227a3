#pragma once
// The coin beside the coin counters: a gold coin that turns over now and then. Its animator plays
// one turn ("Spin", looping) at the float "Speed"; `CoinUIAnimation` gives that speed a random
// value at creation, so the coins on the screens do not turn in step.
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"

namespace engine {
class Scene;
}

namespace com::quennerbolt::morvantis::ui {
struct Place;
}

namespace com::quennerbolt::morvantis {

class CoinUIAnimation : public engine::Behaviour {
 public:
  float randomizerTime = 5;
  float minSpeed = 0.7f;
  float maxSpeed = 0.9f;
  float updateTime = 0;
  engine::Animator* animator = nullptr;

  // A uniform draw between minSpeed and maxSpeed.
  float RandomSpeed() const;
  // Takes the animator, gives it a random "Speed" and switches itself off.
  void Awake() override;
  // Only while switched on again: a new random speed every `randomizerTime` seconds (real time).
  void Update() override;
};

namespace ui {
// A coin of `place`'s size that turns over every three seconds or so (its animator and its
// CoinUIAnimation on the returned object).
engine::GameObject* MakeSpinningCoin(engine::Scene& scene, engine::Transform* parent,
                                     const Place& place);
}  // namespace ui

}  // namespace com::quennerbolt::morvantis
