/*
 * Pauses a running match behind a veil with two buttons and takes it up again or ends it from
 * there. PauseMatch stops the controller and the sound and shows the panel; ResumeMatch and
 * EndMatch undo those steps, and EndMatch then asks the controller to finish. Whether the panel is
 * active is the only paused state kept here, so the methods test it before they act. Build makes
 * the objects, wires the buttons and leaves the panel hidden.
 */
#include "game/ui/PauseScreen.h"

#include "engine/audio/Audio.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/UI.h"
#include "game/locale/LocaleManager.h"
#include "game/match/BaseMatchController.h"
#include "game/ui/Widgets.h"

namespace com::quennerbolt::morvantis::ui {

using engine::Color;
namespace eui = engine::ui;

void PauseScreen::Update() {
  // The back key only pauses; resuming is the screen's button.
  if (engine::Input::GetKeyDown(engine::Key::Escape)) PauseMatch();
}

void PauseScreen::PauseMatch() {
  if (!matchController || IsShowing()) return;
  if (engine::Time::timeScale() == 0) return;  // idle, ended or already paused
  matchController->Pause();
  engine::AudioListener::SetPause(true);
  // Build already filled these labels; localising them again at each pause follows a language
  // changed since then.
  if (auto* t = ButtonLabel(resume)) t->text = LocaleManager::Localized("button-resume");
  if (auto* t = ButtonLabel(endMatch)) t->text = LocaleManager::Localized("button-end-match");
  if (panel) panel->SetActive(true);
}

void PauseScreen::ResumeMatch() {
  // This test also proves that panel is not null, which the next line relies on. A second press
  // finds the panel hidden and does nothing.
  if (!IsShowing()) return;
  panel->SetActive(false);
  engine::AudioListener::SetPause(false);
  if (matchController) matchController->Resume();
}

void PauseScreen::EndMatch() {
  if (!IsShowing()) return;
  panel->SetActive(false);
  engine::AudioListener::SetPause(false);
  if (!matchController) return;
  // Play runs again for the final whistle's short slow motion.
  matchController->Resume();
  matchController->UserEndGame();
}

bool PauseScreen::IsShowing() const { return panel && panel->activeSelf(); }

PauseScreen* PauseScreen::Build(engine::Scene& scene, BaseMatchController* matchController) {
  PauseScreen* screen = nullptr;
  scene.Build([&] {
    engine::GameObject* root = MakeScreen(scene, "PauseScreen", 30);
    screen = root->AddComponent<PauseScreen>();
    screen->matchController = matchController;
    engine::GameObject* panel =
        MakeVeil(scene, &root->transform(), Color(0.02f, 0.03f, 0.05f, 0.55f));
    panel->name = "Paused";
    PanelLook look;
    look.dropShadow = true;
    engine::GameObject* box = MakePanel(scene, &panel->transform(), "Box",
                                        Place::At({0, 0}, {560, 460}), palette::kPanel, look);
    MakeLabel(scene, &box->transform(), "Title", LocaleManager::Localized("label-paused"),
              Place::At({0, 140}, {480, 100}), 72);
    screen->resume =
        MakeButton(scene, &box->transform(), "Resume", LocaleManager::Localized("button-resume"),
                   Place::At({0, 10}, {400, 96}), palette::kGreen);
    screen->endMatch = MakeButton(scene, &box->transform(), "EndMatch",
                                  LocaleManager::Localized("button-end-match"),
                                  Place::At({0, -120}, {400, 86}), palette::kRed);
    screen->resume->onClick += [screen] { screen->ResumeMatch(); };
    screen->endMatch->onClick += [screen] { screen->EndMatch(); };
    screen->panel = panel;
    // Only the child panel is switched off. The root that carries this behaviour stays active, so
    // Update can still see the back key.
    panel->SetActive(false);
    return root;
  });
  return screen;
}

}  // namespace com::quennerbolt::morvantis::ui
