#include "game/match/TurnPanel.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/ui/UI.h"
#include "game/locale/LocaleManager.h"
#include "game/match/BaseMatchController.h"
#include "game/match/MatchDisplayLink.h"

namespace com::quennerbolt::morvantis {

void TurnPanel::Awake() {
  MatchDisplayWidget::Awake();
  Setup();
}

void TurnPanel::Setup() {
  if (isInitialized) return;
  isInitialized = true;
  if (!matchController) matchController = FindMatchController(*this);
  if (auto* parent = transform().parent())
    anim = parent->gameObject().GetComponent<engine::Animator>();
  image = GetComponent<engine::ui::Image>();
  text = GetComponentInChildren<engine::ui::Text>(true);
  if (anim) anim->SetEnabled(false);
  gameObject().SetActive(false);
}

void TurnPanel::OnEnable() {
  if (triggerCount == 0) {
    gameObject().SetActive(false);
    return;
  }
  if (anim)
    for (const auto& trigger : pendingTriggers_) anim->SetTrigger(trigger);
  pendingTriggers_.clear();
}

void TurnPanel::OnDisable() {
  if (triggerCount == 0) return;
  triggerCount = 0;
  pendingTriggers_.clear();
  if (anim) anim->SetEnabled(false);
}

void TurnPanel::SetColors(const ui::ColorTemplate& colorTemplate) {
  if (image) image->color = colorTemplate.imageColor;
  if (text) text->color = colorTemplate.textColor;
}

void TurnPanel::ShowPlayer(int player) {
  auto state = State();
  if (!state) return;
  if (const ui::ColorTemplate* colors = ColorsOf(*state, player)) SetColors(*colors);
}

void TurnPanel::ChangeTurn(int player) {
  Setup();
  ShowPlayer(player);
  if (auto state = State(); state && text) text->text = NameOf(*state, player);
  StartAnim(ChangeTurnTrigger);
}

void TurnPanel::Goal(int goal) {
  Setup();
  ShowPlayer(PlayerIndex(goal).Opponent());  // the scorer
  if (text) text->text = ui::LocaleManager::Localized("label-goal");
  StartAnim(ScoreTrigger);
}

void TurnPanel::AnnounceCurrentPlayer(const char* key) {
  Setup();
  auto state = State();
  int player = state ? state->CurrentPlayer() : PlayerIndex(0);
  ShowPlayer(player);
  std::string name = state ? NameOf(*state, player) : std::string();
  if (text) text->text = ui::LocaleManager::Localized(key) + ":\n" + name;
  StartAnim(ChangeTurnTrigger);
}

void TurnPanel::ThrowIn() { AnnounceCurrentPlayer("label-throwIn"); }

void TurnPanel::ShootAgain() { AnnounceCurrentPlayer("label-shootAgain"); }

void TurnPanel::SuddenDeath() { AnnounceCurrentPlayer("label-suddenDeath"); }

void TurnPanel::StartAnim(const std::string& trigger) {
  // An announcement whose trigger is still waiting (set while another one plays) merges with the
  // waiting one: a trigger is taken once, so counting it twice would keep the panel up for good.
  const bool pending = std::find(pendingTriggers_.begin(), pendingTriggers_.end(), trigger) !=
                       pendingTriggers_.end();
  const bool waiting =
      triggerCount > 0 && (pending || (anim && anim->enabled() && anim->GetBool(trigger)));
  if (!waiting) triggerCount += 1;
  gameObject().SetActive(true);
  if (!anim) return;
  anim->SetEnabled(true);
  // An animator on a hidden play screen would drop the trigger when it is shown (it starts afresh):
  // the trigger is set once the panel is shown.
  if (anim->isActiveAndEnabled())
    anim->SetTrigger(trigger);
  else if (!pending)
    pendingTriggers_.push_back(trigger);
}

void TurnPanel::AnimationEnd() {
  triggerCount -= 1;
  if (triggerCount > 0) return;
  // The last running announcement ended (a stray end never drives the count below zero).
  triggerCount = 0;
  if (anim) anim->SetEnabled(false);
  gameObject().SetActive(false);
}

}  // namespace com::quennerbolt::morvantis
