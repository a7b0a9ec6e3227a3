/*
 * Builds a start screen in code and turns its button presses into calls on the match controller or
 * a change to a stored setting. Build creates the objects, puts the InterimMenu component on their
 * root and hooks each button to a method of it. Captions come from one place, RefreshTexts, which
 * Build, Show and the face-to-face button all use, so a language or setting changed while the
 * screen was hidden is picked up when it is shown again.
 */
#include "game/ui/InterimMenu.h"

#include "engine/audio/Audio.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/UI.h"
#include "game/locale/LocaleManager.h"
#include "game/match/BaseMatchController.h"
#include "game/match/Setting.h"
#include "game/ui/Widgets.h"

namespace com::quennerbolt::morvantis::ui {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
namespace eui = engine::ui;

// ---- the start screen ----

void InterimMenu::StartMatch(int playerCount, MatchMode mode) {
  // Without a controller the press does nothing: the screen stays up and OnStarted is not raised.
  if (!matchController) return;
  matchController->PlayerCount = playerCount;
  matchController->Mode = mode;
  Hide();
  // The count and mode are already set here and the screen is hidden. OnStarted comes last, so its
  // listeners run after the controller has been told to start.
  matchController->StartGame(false);
  OnStarted.Invoke();
}

void InterimMenu::ToggleFaceToFace() {
  int on = Setting::IsOn(Setting::Head2Head);
  Setting::Set(Setting::Head2Head, on ? 0 : 1);
  // Reads the setting back, so the caption shows what was stored rather than what was asked for.
  RefreshTexts();
}

void InterimMenu::RefreshTexts() {
  if (auto* t = ButtonLabel(onePlayer)) t->text = LocaleManager::Localized("button-one-player");
  if (auto* t = ButtonLabel(twoPlayers)) t->text = LocaleManager::Localized("button-two-players");
  if (auto* t = ButtonLabel(shootout)) t->text = LocaleManager::Localized("label-shootout");
  if (auto* t = ButtonLabel(quit)) t->text = LocaleManager::Localized("button-quit");
  if (hint) hint->text = LocaleManager::Localized("label-drag-to-shoot");
  if (auto* t = ButtonLabel(faceToFace)) {
    bool on = Setting::IsOn(Setting::Head2Head);
    t->text = LocaleManager::Localized("label-head2head") + ": " +
              LocaleManager::Localized(on ? "label-on" : "label-off");
  }
}

void InterimMenu::Show() {
  RefreshTexts();
  gameObject().SetActive(true);
}
void InterimMenu::Hide() { gameObject().SetActive(false); }
bool InterimMenu::IsShowing() const { return gameObject().activeSelf(); }

InterimMenu* InterimMenu::Build(engine::Scene& scene, BaseMatchController* matchController) {
  InterimMenu* menu = nullptr;
  // The lambda fills in menu by reference, so the pointer returned at the end is set only once the
  // lambda has run.
  scene.Build([&] {
    GameObject* root = MakeScreen(scene, "InterimMenu", 20);
    menu = root->AddComponent<InterimMenu>();
    menu->matchController = matchController;
    // A soft veil over the board so the buttons stand out.
    MakeVeil(scene, &root->transform(), Color(0.02f, 0.03f, 0.05f, 0.45f));
    PanelLook look;
    look.dropShadow = true;
    GameObject* panel = MakePanel(scene, &root->transform(), "Panel",
                                  Place::At({0, -20}, {640, 760}), palette::kPanel, look);
    engine::Transform* p = &panel->transform();
    MakeLabel(scene, p, "Title", LocaleManager::Localized("label-game-title"),
              Place::At({0, 290}, {560, 110}), 84, palette::kGold);
    // The three mode buttons step down by 114 with a height of 96, which leaves 18 between them.
    menu->onePlayer =
        MakeButton(scene, p, "OnePlayer", "", Place::At({0, 150}, {460, 96}), palette::kGreen);
    menu->twoPlayers =
        MakeButton(scene, p, "TwoPlayers", "", Place::At({0, 36}, {460, 96}), palette::kBlue);
    menu->shootout =
        MakeButton(scene, p, "Shootout", "", Place::At({0, -78}, {460, 96}), palette::kOrange);
    menu->faceToFace =
        MakeButton(scene, p, "FaceToFace", "", Place::At({0, -180}, {460, 64}), palette::kGrey);
    menu->quit = MakeButton(scene, p, "Quit", "", Place::At({0, -290}, {300, 70}), palette::kRed);
    menu->hint = MakeLabel(scene, &root->transform(), "Hint", "", Place::At({0, -450}, {900, 60}),
                           36, Color(1, 1, 1, 0.85f));
    menu->onePlayer->onClick += [menu] { menu->StartMatch(1, MatchMode::Match); };
    menu->twoPlayers->onClick += [menu] { menu->StartMatch(2, MatchMode::Match); };
    menu->shootout->onClick += [menu] { menu->StartMatch(1, MatchMode::Shootout); };
    menu->faceToFace->onClick += [menu] { menu->ToggleFaceToFace(); };
    menu->quit->onClick += [] { engine::Platform::Quit(); };
    // Has to follow the creation of the buttons and the hint, whose texts are empty until now.
    menu->RefreshTexts();
    return root;
  });
  return menu;
}

}  // namespace com::quennerbolt::morvantis::ui
