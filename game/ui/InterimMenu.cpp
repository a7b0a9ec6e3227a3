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
#include "game/scene/SoundBank.h"

namespace com::quennerbolt::morvantis::ui {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
namespace eui = engine::ui;

// ---- widget helpers ----

GameObject* InterimCanvas(engine::Scene& scene, const std::string& name, int order) {
  GameObject* go = scene.CreateObject(name);
  auto* canvas = go->AddComponent<eui::Canvas>();
  canvas->referenceResolution = {1920, 1080};
  canvas->matchWidthOrHeight = 0.5f;
  canvas->sortingOrder = order;
  go->AddComponent<eui::RectTransform>()->Stretch();
  return go;
}

namespace {
GameObject* Widget(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                   Vector2 position, Vector2 size) {
  GameObject* go = scene.CreateObject(name, parent);
  go->AddComponent<eui::RectTransform>()->Anchor({0.5f, 0.5f}, position, size);
  return go;
}
}  // namespace

GameObject* InterimPanel(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                         Vector2 position, Vector2 size, Color color) {
  GameObject* go = Widget(scene, parent, name, position, size);
  auto* img = go->AddComponent<eui::Image>();
  img->color = color;
  img->cornerRadius = 28;
  img->borderWidth = 2;
  img->borderColor = Color(1, 1, 1, 0.12f);
  auto* shadow = go->AddComponent<eui::Shadow>();
  shadow->effectDistance = {0, -8};
  shadow->effectColor = Color(0, 0, 0, 0.4f);
  return go;
}

eui::Text* InterimLabel(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                        const std::string& text, Vector2 position, Vector2 size, float fontSize,
                        Color color) {
  GameObject* go = Widget(scene, parent, name, position, size);
  auto* t = go->AddComponent<eui::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->fontStyle = eui::FontStyle::Bold;
  t->color = color;
  t->bestFit = true;
  t->minSize = fontSize * 0.5f;
  auto* outline = go->AddComponent<eui::Shadow>();
  outline->effectDistance = {0, -3};
  outline->effectColor = Color(0, 0, 0, 0.45f);
  return t;
}

namespace {
// The interface's click, played from an object that stays active while the screens come and go.
engine::AudioSource* ClickSource(engine::Scene& scene) {
  GameObject* go = scene.Find("InterfaceSounds");
  if (!go) go = scene.CreateObject("InterfaceSounds");
  auto* source = go->GetComponent<engine::AudioSource>();
  if (!source) source = go->AddComponent<engine::AudioSource>();
  return source;
}
}  // namespace

eui::Button* InterimButton(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                           const std::string& text, Vector2 position, Vector2 size, Color color) {
  GameObject* go = Widget(scene, parent, name, position, size);
  auto* img = go->AddComponent<eui::Image>();
  img->color = color;
  img->cornerRadius = size.y * 0.32f;
  img->bevel = 7;
  img->gloss = 0.14f;
  auto* shadow = go->AddComponent<eui::Shadow>();
  shadow->effectDistance = {0, -6};
  shadow->effectColor = Color(0, 0, 0, 0.4f);
  auto* button = go->AddComponent<eui::Button>();
  engine::AudioSource* click = ClickSource(scene);
  button->onClick += [click] {
    if (auto clip = SoundBank::Get("ui-click")) click->PlayOneShot(clip, 0.6f);
  };
  GameObject* label = scene.CreateObject("Label", &go->transform());
  auto* rt = label->AddComponent<eui::RectTransform>();
  rt->Stretch();
  rt->anchoredPosition = {0, 3};
  rt->sizeDelta = {-24, 0};
  auto* t = label->AddComponent<eui::Text>();
  t->text = text;
  t->fontSize = size.y * 0.45f;
  t->fontStyle = eui::FontStyle::Bold;
  t->color = Color(1, 1, 1, 1);
  t->bestFit = true;
  t->minSize = 12;
  auto* ls = label->AddComponent<eui::Shadow>();
  ls->effectDistance = {0, -2};
  ls->effectColor = Color(0, 0, 0, 0.35f);
  return button;
}

eui::Text* ButtonLabel(eui::Button* button) {
  if (!button) return nullptr;
  return button->GetComponentInChildren<eui::Text>(true);
}

// ---- the start screen ----

void InterimMenu::StartMatch(int playerCount, MatchMode mode) {
  if (!matchController) return;
  matchController->PlayerCount = playerCount;
  matchController->Mode = mode;
  Hide();
  matchController->StartGame(false);
  OnStarted.Invoke();
}

void InterimMenu::ToggleFaceToFace() {
  int on = engine::Prefs::GetInt(Setting::Head2Head, -1) == 1;
  engine::Prefs::SetInt(Setting::Head2Head, on ? 0 : 1);
  RefreshTexts();
}

void InterimMenu::RefreshTexts() {
  if (auto* t = ButtonLabel(onePlayer)) t->text = LocaleManager::Localized("button-one-player");
  if (auto* t = ButtonLabel(twoPlayers)) t->text = LocaleManager::Localized("button-two-players");
  if (auto* t = ButtonLabel(shootout)) t->text = LocaleManager::Localized("label-shootout");
  if (auto* t = ButtonLabel(quit)) t->text = LocaleManager::Localized("button-quit");
  if (hint) hint->text = LocaleManager::Localized("label-drag-to-shoot");
  if (auto* t = ButtonLabel(faceToFace)) {
    bool on = engine::Prefs::GetInt(Setting::Head2Head, -1) == 1;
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
  scene.Build([&] {
    GameObject* root = InterimCanvas(scene, "InterimMenu", 20);
    menu = root->AddComponent<InterimMenu>();
    menu->matchController = matchController;
    // A soft veil over the board so the buttons stand out.
    GameObject* veil = scene.CreateObject("Veil", &root->transform());
    veil->AddComponent<eui::RectTransform>()->Stretch();
    auto* vi = veil->AddComponent<eui::Image>();
    vi->color = Color(0.02f, 0.03f, 0.05f, 0.45f);
    GameObject* panel = InterimPanel(scene, &root->transform(), "Panel", {0, -20}, {640, 760},
                                     Color(0.09f, 0.11f, 0.15f, 0.92f));
    engine::Transform* p = &panel->transform();
    InterimLabel(scene, p, "Title", LocaleManager::Localized("label-game-title"), {0, 290},
                 {560, 110}, 84, Color(1, 0.84f, 0.3f, 1));
    menu->onePlayer =
        InterimButton(scene, p, "OnePlayer", "", {0, 150}, {460, 96}, Color(0.2f, 0.62f, 0.3f, 1));
    menu->twoPlayers =
        InterimButton(scene, p, "TwoPlayers", "", {0, 36}, {460, 96}, Color(0.17f, 0.45f, 0.8f, 1));
    menu->shootout =
        InterimButton(scene, p, "Shootout", "", {0, -78}, {460, 96}, Color(0.85f, 0.45f, 0.12f, 1));
    menu->faceToFace = InterimButton(scene, p, "FaceToFace", "", {0, -180}, {460, 64},
                                     Color(0.3f, 0.32f, 0.38f, 1));
    menu->quit =
        InterimButton(scene, p, "Quit", "", {0, -290}, {300, 70}, Color(0.55f, 0.16f, 0.16f, 1));
    menu->hint = InterimLabel(scene, &root->transform(), "Hint", "", {0, -450}, {900, 60}, 36,
                              Color(1, 1, 1, 0.85f));
    menu->onePlayer->onClick += [menu] { menu->StartMatch(1, MatchMode::Match); };
    menu->twoPlayers->onClick += [menu] { menu->StartMatch(2, MatchMode::Match); };
    menu->shootout->onClick += [menu] { menu->StartMatch(1, MatchMode::Shootout); };
    menu->faceToFace->onClick += [menu] { menu->ToggleFaceToFace(); };
    menu->quit->onClick += [] { engine::Platform::Quit(); };
    menu->RefreshTexts();
    return root;
  });
  return menu;
}

}  // namespace com::quennerbolt::morvantis::ui
