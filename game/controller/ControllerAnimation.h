#pragma once
// A display that follows an input controller's aim and is switched on and off with it.
#include "engine/core/GameObject.h"
#include "game/controller/IInputController.h"

namespace com::quennerbolt::morvantis::controller {

class ControllerAnimation : public engine::Behaviour {
 public:
  // The controller it follows; bound by the pointer controller at its creation.
  IInputController* inputController = nullptr;

  virtual void Show() = 0;
  virtual void Hide() = 0;
};

}  // namespace com::quennerbolt::morvantis::controller
