#pragma once
// The turn panel: the short announcement of whose turn it is, a goal, a throw-in or a second shot.
// The match controller drives it; its parent's animator plays each announcement and calls
// AnimationEnd when one has finished.
#include <string>

#include "engine/core/GameObject.h"
#include "game/ui/ColorTemplate.h"

namespace engine {
class Animator;
namespace ui {
class Text;
class Image;
}  // namespace ui
}  // namespace engine

namespace com::quennerbolt::morvantis {

class BaseMatchController;

class TurnPanel : public engine::Behaviour {
 public:
  engine::ui::Text* text = nullptr;
  engine::ui::Image* image = nullptr;
  engine::Animator* anim = nullptr;  // the animator of the panel's parent
  BaseMatchController* controller = nullptr;
  int triggerCount = 0;  // announcements started and not yet finished
  bool isInitialized = false;

  void Awake() override;

  // Called by the match controller.
  void ChangeTurn(int player);
  void Goal(int goal);
  void ThrowIn();
  void ShootAgain();

  // Called by the panel's animation at the end of each announcement.
  void AnimationEnd();

  void SetColors(const ui::ColorTemplate& colorTemplate);
  void StartAnim(const std::string& trigger);

 private:
  void Setup();
};

}  // namespace com::quennerbolt::morvantis
