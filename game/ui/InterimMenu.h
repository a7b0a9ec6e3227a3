#pragma once
// The plain start screen that stands in for the menus: one player against the computer, two
// people on one device, or a penalty shootout, and the face-to-face view for two people.
#include <string>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "game/match/MatchMode.h"

namespace engine {
class Scene;
namespace ui {
class Button;
class Text;
class Image;
}  // namespace ui
}  // namespace engine

namespace com::quennerbolt::morvantis {
class BaseMatchController;
}

namespace com::quennerbolt::morvantis::ui {

class InterimMenu : public engine::Behaviour {
 public:
  BaseMatchController* matchController = nullptr;
  engine::ui::Button* onePlayer = nullptr;
  engine::ui::Button* twoPlayers = nullptr;
  engine::ui::Button* shootout = nullptr;
  engine::ui::Button* faceToFace = nullptr;
  engine::ui::Button* quit = nullptr;
  // How to play, under the panel.
  engine::ui::Text* hint = nullptr;

  // A match or shootout has been started from this screen.
  engine::Event<> OnStarted;

  // Sets the number of people and the mode on the match controller, hides the screen and starts.
  void StartMatch(int playerCount, MatchMode mode);
  // Flips the stored face-to-face view ("Head2Head") and shows its state on the button.
  void ToggleFaceToFace();
  void Show();
  void Hide();
  bool IsShowing() const;
  void RefreshTexts();

  // Builds the screen on its own canvas and wires its buttons.
  static InterimMenu* Build(engine::Scene& scene, BaseMatchController* matchController);
};

}  // namespace com::quennerbolt::morvantis::ui
