#include "game/match/TurnPanel.h"

namespace com::quennerbolt::morvantis {

void TurnPanel::Awake() { Setup(); }

void TurnPanel::Setup() {
  if (isInitialized) return;
  isInitialized = true;
  gameObject().SetActive(false);
}

void TurnPanel::ChangeTurn(int player) {
  Setup();
  StartAnim("ChangeTurn");
}

void TurnPanel::Goal(int goal) {
  Setup();
  StartAnim("Score");
}

void TurnPanel::ThrowIn() {
  Setup();
  StartAnim("ChangeTurn");
}

void TurnPanel::ShootAgain() {
  Setup();
  StartAnim("ChangeTurn");
}

void TurnPanel::SetColors(const ui::ColorTemplate&) {}

void TurnPanel::StartAnim(const std::string&) {
  ++triggerCount;
  gameObject().SetActive(true);
}

void TurnPanel::AnimationEnd() {
  if (triggerCount-- == 1) gameObject().SetActive(false);
}

}  // namespace com::quennerbolt::morvantis
