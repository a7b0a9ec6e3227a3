#pragma once
// The interim pause screen: the back key (Escape) or the window losing focus pauses a running
// match; the screen resumes it or ends it.
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"

namespace engine {
class Scene;
namespace ui {
class Button;
}
}  // namespace engine

namespace com::quennerbolt::morvantis {
class BaseMatchController;
}

namespace com::quennerbolt::morvantis::ui {

class PauseScreen : public engine::Behaviour {
 public:
  BaseMatchController* matchController = nullptr;
  // The panel shown while paused (a child of this object).
  engine::GameObject* panel = nullptr;
  engine::ui::Button* resume = nullptr;
  engine::ui::Button* endMatch = nullptr;

  void Update() override;
  // Pauses when a match runs (the time scale is not 0); does nothing otherwise.
  void PauseMatch();
  void ResumeMatch();
  // Ends the match early: the final whistle, then the end screen.
  void EndMatch();
  bool IsShowing() const;

  static PauseScreen* Build(engine::Scene& scene, BaseMatchController* matchController);
};

}  // namespace com::quennerbolt::morvantis::ui
