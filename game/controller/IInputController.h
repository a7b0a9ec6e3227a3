#pragma once
// The way a game controller lets one side take its shot: the pointer input for a person, the
// computer opponent for the computer.
#include "engine/core/Math.h"

namespace com::quennerbolt::morvantis::controller {

enum class PointerState : int { NotStarted = 0, Pressed = 1, Aiming = 2 };

class IInputController {
 public:
  virtual ~IInputController() = default;
  virtual PointerState State() const = 0;
  // Coin position when the gesture began.
  virtual engine::Vector3 Start() const = 0;
  // World position of the aim marker.
  virtual engine::Vector3 Pointer() const = 0;
  // Unit direction of the shot; zero when there is none.
  virtual engine::Vector3 Direction() const = 0;
  // Effective drag length in world units; 0 while the drag is too short to shoot.
  virtual float Magnitude() const = 0;
  // Shot power after the sensitivity curve, 0 to 1.
  virtual float PowerPercentage() const = 0;
  // Boost level, 0 to 1.
  virtual float Boost() const = 0;
  virtual void Enable() = 0;
  virtual void Disable() = 0;
  virtual bool IsEnabled() const = 0;
};

}  // namespace com::quennerbolt::morvantis::controller
