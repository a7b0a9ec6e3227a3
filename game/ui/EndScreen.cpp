#include "game/ui/EndScreen.h"

#include "engine/core/Scene.h"
#include "engine/ui/UI.h"
#include "game/events/GameEvent.h"
#include "game/events/Invoker.h"
#include "game/locale/LocaleManager.h"
#include "game/match/IMatchState.h"
#include "game/match/MatchController.h"
#include "game/ui/InterimMenu.h"

namespace com::quennerbolt::morvantis::ui {

using engine::Color;
namespace eui = engine::ui;

void EndScreen::Awake() { Q::Subscribe(this, {GameEventType::MatchEvent}); }
void EndScreen::OnDestroy() {
  *alive_ = false;
  Q::Unsubscribe(this);
}

void EndScreen::Listen(const GameEventPtr& data) {
  auto evt = std::dynamic_pointer_cast<const MatchEvent>(data);
  if (!evt || evt->EventType() != MatchEventType::MatchEnded) return;
  // On the bus worker: the screen itself changes on the main loop, after the final slow motion.
  std::weak_ptr<bool> alive = alive_;
  I::Add(
      [this, alive] {
        if (auto a = alive.lock(); a && *a) Show();
      },
      showDelay, true);
}

std::string EndScreen::ScoreLine() const {
  if (!matchController || !matchController->MatchState()) return "0 – 0";
  auto score = matchController->MatchState()->TotalScore();
  return std::to_string(score[0]) + " – " + std::to_string(score[1]);
}

void EndScreen::Show() {
  if (!matchController || !panel) return;
  auto state = matchController->MatchState();
  if (!state) return;
  int winner = state->Winner();
  auto names = state->PlayerNames();
  auto colors = state->PlayerColors();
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
  if (matchController) matchController->CloseEndPanel();
  if (onBack) onBack();
}

bool EndScreen::IsShowing() const { return panel && panel->activeSelf(); }

EndScreen* EndScreen::Build(engine::Scene& scene, MatchController* matchController) {
  EndScreen* screen = nullptr;
  scene.Build([&] {
    engine::GameObject* root = InterimCanvas(scene, "EndScreen", 25);
    screen = root->AddComponent<EndScreen>();
    screen->matchController = matchController;
    engine::GameObject* panel = scene.CreateObject("Results", &root->transform());
    panel->AddComponent<eui::RectTransform>()->Stretch();
    auto* veil = panel->AddComponent<eui::Image>();
    veil->color = Color(0.02f, 0.03f, 0.05f, 0.5f);
    engine::GameObject* box = InterimPanel(scene, &panel->transform(), "Box", {0, 0}, {760, 560},
                                           Color(0.09f, 0.11f, 0.15f, 0.94f));
    engine::GameObject* bannerGo = scene.CreateObject("Banner", &box->transform());
    bannerGo->AddComponent<eui::RectTransform>()->Anchor({0.5f, 0.5f}, {0, 170}, {680, 120});
    screen->banner = bannerGo->AddComponent<eui::Image>();
    screen->banner->cornerRadius = 22;
    screen->winnerText = InterimLabel(scene, &bannerGo->transform(), "Winner", "", {0, 0},
                                      {640, 110}, 64, Color(1, 1, 1, 1));
    InterimLabel(scene, &box->transform(), "Caption", LocaleManager::Localized("label-match-over"),
                 {0, 60}, {600, 60}, 40, Color(0.8f, 0.82f, 0.86f, 1));
    screen->scoreText = InterimLabel(scene, &box->transform(), "Score", "0 – 0", {0, -40},
                                     {500, 130}, 110, Color(1, 0.86f, 0.35f, 1));
    screen->back = InterimButton(scene, &box->transform(), "Back",
                                 LocaleManager::Localized("button-main-menu"), {0, -190}, {420, 96},
                                 Color(0.17f, 0.45f, 0.8f, 1));
    screen->back->onClick += [screen] { screen->Back(); };
    screen->panel = panel;
    panel->SetActive(false);
    return root;
  });
  return screen;
}

}  // namespace com::quennerbolt::morvantis::ui
