#pragma once
// The component that runs play in a scene: the match controller, or the challenge controller.
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace com::quennerbolt::morvantis {

class CoinContainer;

class IBaseGameController {
 public:
  virtual ~IBaseGameController() = default;
  // The coin in play.
  virtual CoinContainer* CurrentCoin() const = 0;
  // The coin left the board and the next shot is a throw-in.
  virtual bool IsOutside() const = 0;
  // Position of the goal the player in charge attacks.
  virtual engine::Vector3 GoalPosition() const = 0;
  // A goal: `goal` is the index of the defending player.
  virtual void Score(int goal, engine::GameObject* coin) = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // The shot is under way (called by the input controllers right after they pushed the coin).
  virtual void Shot() = 0;
  virtual bool IsPaused() const = 0;
};

}  // namespace com::quennerbolt::morvantis
