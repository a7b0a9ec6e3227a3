#pragma once
// The turn panel: the short announcement of whose turn it is, a goal, a throw-in or a second shot.
// The match controller drives it; its parent's animator plays each announcement and calls
// AnimationEnd when one has finished. Announcements that overlap keep the panel shown until the
// last one has ended.
#include <string>
#include <vector>

#include "game/match/MatchDisplayLink.h"
#include "game/ui/ColorTemplate.h"

namespace engine {
class Animator;
namespace ui {
class Text;
class Image;
}  // namespace ui
}  // namespace engine

namespace com::quennerbolt::morvantis {

class TurnPanel : public MatchDisplayWidget {
 public:
  TurnPanel() : MatchDisplayWidget(false) {}
  engine::ui::Text* text = nullptr;
  engine::ui::Image* image = nullptr;
  engine::Animator* anim = nullptr;  // the animator of the panel's parent
  int triggerCount = 0;              // announcements started and not yet finished
  bool isInitialized = false;

  // Creation: finds its parts, disables the animator and hides the panel.
  void Awake() override;
  // Shown again by the play screen: hides itself when there is nothing to announce, else starts the
  // announcements asked for while the screen was hidden.
  void OnEnable() override;
  // Hidden from outside (the play screen goes away at the final whistle) while announcements run:
  // they are cut, so the next one starts from a clean count.
  void OnDisable() override;

  // Called by the match controller.
  void ChangeTurn(int player);
  void Goal(int goal);
  void ThrowIn();
  void ShootAgain();
  // A shootout has reached its decisive kicks: announced with the next kicker's name.
  void SuddenDeath();

  // Called by the panel's animation at the end of each announcement.
  void AnimationEnd();

  void SetColors(const ui::ColorTemplate& colorTemplate);
  void StartAnim(const std::string& trigger);

  // The triggers of the panel's animation.
  static constexpr const char* ChangeTurnTrigger = "ChangeTurn";
  static constexpr const char* ScoreTrigger = "Score";

 private:
  void Setup();
  std::vector<std::string> pendingTriggers_;  // asked for while the animator could not take them
  void ShowPlayer(int player);
  // "<localised key>:\n<name of the player in charge>" in that player's colours.
  void AnnounceCurrentPlayer(const char* key);
};

}  // namespace com::quennerbolt::morvantis
