/*
 * Fills the end-of-match panel and starts the next game from it. Enabling the panel runs
 * SetScores, which rebuilds the rows and sets the winner, while the numbers stay still until
 * StartAnimation switches their SpinText components on. Continue and PlayAgain hide the panel and
 * hand over to the match controller. Listen remembers the mode of the last full game, so that
 * PlayAgain can restore it after a shootout. SpinText does the rolling: it notices that spinValue
 * has changed and moves the shown number there over a fixed time.
 */
#include "game/ui/ResultsPanel.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/UI.h"
#include "game/events/GameEvent.h"
#include "game/events/Invoker.h"
#include "game/locale/LocaleManager.h"
#include "game/match/BaseMatchController.h"
#include "game/match/MatchDisplayFormat.h"
#include "game/match/MatchDisplayLink.h"
#include "game/ui/GameUI.h"

namespace com::quennerbolt::morvantis::ui {

namespace eui = engine::ui;

// ---- MatchScoreEntry

void MatchScoreEntry::Initialize() {
  // The other methods call this first, so the entry works whichever of them runs first, and the
  // lookups happen once.
  if (initialized) return;
  initialized = true;
  text = gameObject().GetComponentsInChildren<eui::Text>(true);
  spinText = gameObject().GetComponentsInChildren<SpinText>(true);
}

void MatchScoreEntry::Reset() {
  Initialize();
  for (SpinText* s : spinText) {
    // The rolls are switched off while they are zeroed, so the labels hold 0 until StartAnimation.
    // SpinText::Reset leaves currentValue alone, so it is cleared separately.
    s->SetEnabled(false);
    s->Reset();
    s->currentValue = 0;
  }
  if (text.size() > 0) text[0]->text = "0";
  if (text.size() > 2) text[2]->text = "0";
}

void MatchScoreEntry::StartAnimation(BaseMatchController* controller) {
  Initialize();
  if (spinText.size() != 2 || !controller || !controller->MatchState()) return;
  const auto score = controller->MatchState()->TotalScore();
  for (size_t i = 0; i < 2; ++i) {
    SpinText* s = spinText[i];
    // The score is copied into the callback, so a delayed roll still goes to the value read here.
    // The delays are 0 and 0.5 s.
    const int target = score[i];
    I::Invoke(
        this,
        [s, target] {
          s->SetEnabled(true);
          s->spinValue = target;
        },
        0.5f * static_cast<float>(i), true);
  }
}

// ---- MatchStatEntry

void MatchStatEntry::Initialize() {
  if (initialized) return;
  initialized = true;
  text = gameObject().GetComponentsInChildren<eui::Text>(true);
  spinText = GetComponentInChildren<SpinText>(true);
  if (spinText) {
    // Kept off so that a value given by SetPoints or SetTotal waits; once enabled, SpinText sees
    // the difference and starts to roll.
    spinText->SetEnabled(false);
    spinText->spinValue = 0;
  }
}

void MatchStatEntry::SetPoints(const PointsRow& row) {
  Initialize();
  if (text.size() > 0) text[0]->text = LocaleManager::Localized(row.reason);
  // The count goes on the label between the reason and the rolling points.
  if (text.size() > 1) text[1]->text = "×" + std::to_string(row.count);
  if (spinText) spinText->spinValue = static_cast<int>(row.total);
}

void MatchStatEntry::SetTotal(int64_t amount) {
  Initialize();
  if (text.size() > 0) text[0]->text = LocaleManager::Localized("label-total");
  // A total has no count, so the labels after the reason are hidden, except the one that shares
  // its object with the roll. Objects are compared because the label and the SpinText are
  // different components.
  for (size_t i = 1; i < text.size() && i < 3; ++i)
    if (&text[i]->gameObject() != (spinText ? &spinText->gameObject() : nullptr))
      text[i]->SetEnabled(false);
  if (spinText) spinText->spinValue = static_cast<int>(amount);
}

void MatchStatEntry::StartAnimation() {
  if (spinText) spinText->SetEnabled(true);
}

// ---- ResultsPanel

void ResultsPanel::Initialize() {
  if (initialized) return;
  initialized = true;
  if (!anim) anim = GetComponentInParent<engine::Animator>();
  if (!scoreEntry) scoreEntry = GetComponentInChildren<MatchScoreEntry>(true);
  if (!matchController) matchController = FindMatchController(*this);
  // A match that started before the subscription below was not heard, so its mode is read from the
  // controller.
  if (matchController) lastMode = matchController->Mode;
  Q::Subscribe(this, {GameEventType::MatchEvent});
}

void ResultsPanel::OnDestroy() {
  if (initialized) Q::Unsubscribe(this);
}

void ResultsPanel::Listen(const GameEventPtr& data) {
  auto* e = dynamic_cast<const MatchEvent*>(data.get());
  // The start of a tie-breaker is skipped, so a shootout that follows a draw does not replace the
  // mode that PlayAgain goes back to.
  if (e && e->EventType() == MatchEventType::MatchStarted && !e->TieBreaker)
    lastMode = e->MatchMode;  // written here only; read on the main loop after the match
}

void ResultsPanel::OnEnable() { SetScores(); }

void ResultsPanel::SetScores() {
  Initialize();
  // The panel is filled again each time it is enabled, so rows of the previous match go first.
  // Clearing the list keeps StartAnimation from touching destroyed rows.
  for (MatchStatEntry* row : entries) gameObject().scene().Destroy(&row->gameObject());
  entries.clear();
  auto state = matchController ? matchController->MatchState() : nullptr;
  // Past this point matchController is known to be set, which the test of the continue button
  // below relies on.
  if (!state) return;
  const int winner = state->Winner();
  if (winner < 0 || winner > 1) {
    if (victoryText) {
      victoryText->text = LocaleManager::Localized("label-draw");
      // Set explicitly, since the label may still have the colour of an earlier winner.
      victoryText->color = engine::Color(0, 0, 0, 1);
    }
    if (victoryImage) victoryImage->color = engine::Color(1, 1, 1, 1);
  } else {
    if (victoryText)
      victoryText->text = LocaleManager::Localized("label-playerWin", {NameOf(*state, winner)});
    if (const ColorTemplate* c = ColorsOf(*state, winner)) {
      if (victoryText) victoryText->color = c->textColor;
      if (victoryImage) victoryImage->color = c->imageColor;
    }
  }
  if (scoreEntry) scoreEntry->Reset();
  int64_t sum = 0;
  engine::Transform* where = rows ? rows : &transform();
  // Gives null when there is no template or the copy has no MatchStatEntry; callers then skip the
  // row, but its points still count in the sum.
  auto makeRow = [&]() -> MatchStatEntry* {
    if (!matchStatTemplate) return nullptr;
    engine::GameObject* copy = matchStatTemplate(where);
    auto* entry = copy->GetComponent<MatchStatEntry>();
    if (entry) entries.push_back(entry);
    return entry;
  };
  for (const PointsRow& row : points ? points() : std::vector<PointsRow>{}) {
    if (MatchStatEntry* e = makeRow()) e->SetPoints(row);
    sum += row.total;
  }
  if (sum > 0)
    if (MatchStatEntry* e = makeRow()) e->SetTotal(sum);
  // Continuing into a shootout: only after a draw played to the end.
  if (buttons.size() > 1 && buttons[1])
    buttons[1]->SetInteractable(winner == -1 && !matchController->Terminated());
  if (postScore) postScore();
}

void ResultsPanel::StartAnimation() {
  Initialize();
  if (scoreEntry) scoreEntry->StartAnimation(matchController);
  for (MatchStatEntry* row : entries) row->StartAnimation();
}

void ResultsPanel::Continue() {
  if (anim) anim->SetTrigger(gameui::kResume);
  gameObject().SetActive(false);
  if (matchController) matchController->StartGame(true);
}

void ResultsPanel::PlayAgain() {
  if (anim) anim->SetTrigger(gameui::kResume);
  gameObject().SetActive(false);
  if (!matchController) return;
  // A shootout may have left another mode on the controller, so it is put back before the game
  // starts.
  matchController->Mode = lastMode;
  matchController->StartGame(false);
}

}  // namespace com::quennerbolt::morvantis::ui

// ---- SpinText

void SpinText::Awake() {
  label_ = GetComponent<engine::ui::Text>();
  if (label_) label_->text = Format(currentValue);
}

// With two digits 7 shows as "07", 2.5 as "02" and 3.5 as "04"; longer numbers are not cut.
std::string SpinText::Format(float v) const {
  const int n = com::quennerbolt::morvantis::RoundHalfToEven(v);
  return fmt::format("{:0{}d}", n, std::max(1, digits));
}

void SpinText::Reset() {
  spinValue = 0;
  value = 0;
  remainingTime = 0;
}

// Each frame does one of three things: go on rolling, rest on the target, or begin a new roll. A
// spinValue changed during a roll is taken up only when that roll has ended.
void SpinText::Update() {
  const float dt = unscaledTime ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
  if (remainingTime > 0) {
    remainingTime -= dt;
    currentValue += dt * increment;
    if (label_) label_->text = Format(currentValue);
    // Clamped so that a long frame cannot carry the scale past its target; at speed 5 that limit
    // is reached at 0.2 s.
    const float k = std::clamp(dt * scaleSpeed, 0.0f, 1.0f);
    const engine::Vector3 s = transform().localScale();
    transform().SetLocalScale(s + (targetScale - s) * k);
    const engine::Vector3 d = transform().localScale() - targetScale;
    // Once within 0.1 of the swollen size (0.01 is the squared distance) the target turns back to
    // 1, so the label grows first and then shrinks.
    if (glm::dot(d, d) < 0.01f) targetScale = {1, 1, 1};
  } else if (spinValue == value) {
    // The last step of a roll may overshoot, so the exact target is put in here.
    currentValue = static_cast<float>(spinValue);
    if (label_) label_->text = Format(currentValue);
    transform().SetLocalScale({1, 1, 1});
  } else {
    value = spinValue;
    targetScale = scale;
    // Units per second: from 0 to 30 in 0.5 s is 60, so a frame of 0.1 s adds 6. Movement begins
    // on the next frame.
    increment = (static_cast<float>(spinValue) - currentValue) / time;
    remainingTime = time;
  }
}
