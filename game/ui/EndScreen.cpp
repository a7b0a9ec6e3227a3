/*
 * Shows the result of a finished match and leads back out of it. The MatchEnded event schedules
 * Show, which reads the winner, names, colours and score from the match state at that moment and
 * switches the panel on; Back hides it, closes the match's end panel and hands over to onBack. The
 * component sits on the screen's root, and only the child panel is switched on and off. Build has
 * to run first, since it creates the labels that Show fills.
 */
#include "game/ui/EndScreen.h"

#include "engine/core/Scene.h"
#include "engine/ui/UI.h"
#include "game/events/GameEvent.h"
#include "game/events/Invoker.h"
#include "game/locale/LocaleManager.h"
#include "game/match/IMatchState.h"
#include "game/match/MatchController.h"
#include "game/ui/Widgets.h"

namespace com::quennerbolt::morvantis::ui {

using engine::Color;
namespace eui = engine::ui;

void EndScreen::OnMatchEvent(const MatchEvent& e) {
  if (e.EventType() != MatchEventType::MatchEnded) return;
  // On the bus worker: the screen itself changes on the main loop, after the final slow motion.
  Post([this] { Show(); }, true, showDelay);
}

// Without a match or a state the line still reads as a goalless score, the same text Build puts in
// the label.
std::string EndScreen::ScoreLine() const {
  if (!match || !match->MatchState()) return "0 – 0";
  auto score = match->MatchState()->TotalScore();
  return std::to_string(score[0]) + " – " + std::to_string(score[1]);
}

void EndScreen::Show() {
  // Build sets panel after the labels and the banner, so once it is set the pointers used below
  // are set too.
  if (!match || !panel) return;
  auto state = match->MatchState();
  if (!state) return;
  int winner = state->Winner();
  auto names = state->PlayerNames();
  auto colors = state->PlayerColors();
  // Only 0 and 1 are players; any other number counts as a draw, which also keeps it from being
  // used as an index below.
  if (winner < 0 || winner > 1) {
    winnerText->text = LocaleManager::Localized("label-draw");
    winnerText->color = Color(0, 0, 0, 1);
    banner->color = Color(1, 1, 1, 1);
  } else {
    winnerText->text = LocaleManager::Localized(
        "label-playerWin", LocaleParameters{names[static_cast<size_t>(winner)]});
    if (const auto* c = colors[static_cast<size_t>(winner)]) {
      winnerText->color = c->textColor;
      banner->color = c->imageColor;
    }
  }
  scoreText->text = ScoreLine();
  if (auto* t = ButtonLabel(back)) t->text = LocaleManager::Localized("button-main-menu");
  panel->SetActive(true);
  // Each showing takes a new number that its timer remembers. If showing 1 is left by hand and
  // showing 2 opens before the first timer ends, that timer finds 1 against 2 and leaves the new
  // screen up.
  int showing = ++shown_;
  if (autoReturn > 0)
    I::Invoke(
        this,
        [this, showing] {
          if (showing == shown_ && IsShowing()) Back();
        },
        autoReturn, true);
}

void EndScreen::Back() {
  if (panel) panel->SetActive(false);
  if (match) match->CloseEndPanel();
  if (onBack) onBack();
}

bool EndScreen::IsShowing() const { return panel && panel->activeSelf(); }

EndScreen* EndScreen::Build(engine::Scene& scene, MatchController* matchController) {
  EndScreen* screen = nullptr;
  scene.Build([&] {
    engine::GameObject* root = MakeScreen(scene, "EndScreen", 25);
    screen = root->AddComponent<EndScreen>();
    screen->match = matchController;
    engine::GameObject* panel = MakeVeil(scene, &root->transform());
    panel->name = "Results";
    PanelLook look;
    look.dropShadow = true;
    engine::GameObject* box = MakePanel(scene, &panel->transform(), "Box",
                                        Place::At({0, 0}, {760, 560}), palette::kPanel, look);
    engine::GameObject* bannerGo =
        MakeNode(scene, &box->transform(), "Banner", Place::At({0, 170}, {680, 120}));
    screen->banner = bannerGo->AddComponent<eui::Image>();
    screen->banner->cornerRadius = 22;
    screen->winnerText =
        MakeLabel(scene, &bannerGo->transform(), "Winner", "", Place::At({0, 0}, {640, 110}), 64);
    MakeLabel(scene, &box->transform(), "Caption", LocaleManager::Localized("label-match-over"),
              Place::At({0, 60}, {600, 60}), 40, palette::kMuted);
    screen->scoreText = MakeLabel(scene, &box->transform(), "Score", "0 – 0",
                                  Place::At({0, -40}, {500, 130}), 110, Color(1, 0.86f, 0.35f, 1));
    screen->back =
        MakeButton(scene, &box->transform(), "Back", LocaleManager::Localized("button-main-menu"),
                   Place::At({0, -190}, {420, 96}), palette::kBlue);
    screen->back->onClick += [screen] { screen->Back(); };
    screen->panel = panel;
    panel->SetActive(false);
    return root;
  });
  return screen;
}

}  // namespace com::quennerbolt::morvantis::ui
