#pragma once
// The interim end-of-match screen: when a match ends it names the winner (or a draw), shows the
// score and returns to the start screen. In attract mode it returns by itself after a while.
#include <functional>
#include <memory>
#include <string>

#include "game/match/MatchDisplayLink.h"

namespace engine {
class Scene;
namespace ui {
class Button;
class Text;
class Image;
}  // namespace ui
}  // namespace engine

namespace com::quennerbolt::morvantis {
class MatchController;
}

namespace com::quennerbolt::morvantis::ui {

class EndScreen : public MatchDisplayWidget {
 public:
  MatchController* match = nullptr;
  engine::GameObject* panel = nullptr;
  engine::ui::Image* banner = nullptr;
  engine::ui::Text* winnerText = nullptr;
  engine::ui::Text* scoreText = nullptr;
  engine::ui::Button* back = nullptr;
  // Seconds of real time from the final whistle to the screen (the last slow motion plays first).
  float showDelay = 1.4f;
  // When above 0, the screen goes back by itself after this many seconds (attract mode).
  float autoReturn = 0;
  // Called after the screen has closed the match (the start screen shows itself here).
  std::function<void()> onBack;

  // Fills the screen from the match state and shows it.
  void Show();
  // Closes the end panel on the match controller, hides the screen and calls onBack.
  void Back();
  bool IsShowing() const;
  // The text shown as the score ("2 – 1").
  std::string ScoreLine() const;

  static EndScreen* Build(engine::Scene& scene, MatchController* matchController);

 protected:
  void OnMatchEvent(const MatchEvent& e) override;

 private:
  int shown_ = 0;  // showings, so a stale automatic return does nothing
};

}  // namespace com::quennerbolt::morvantis::ui
