// The screens before the menu (title, privacy notice, what's new) and the credits.
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/ui/UI.h"
#include "game/display/DisplayAdaptation.h"
#include "game/locale/LocalizedText.h"
#include "game/session/UserAnalytics.h"
#include "game/ui/ButtonControls.h"
#include "game/ui/ScreenFlow.h"
#include "game/ui/Screens.h"
#include "game/ui/Widgets.h"

namespace com::quennerbolt::morvantis::ui {

using engine::Color;
using engine::GameObject;
namespace eui = engine::ui;

namespace {

// A screen root (a canvas) with the screen's own object under it, which fades.
GameObject* Notice(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                   int order, const std::string& trigger, bool startWithFadeOut = false) {
  GameObject* root = MakeScreen(scene, name, order, parent);
  GameObject* self = MakeNode(scene, &root->transform(), "Screen", Place::Fill());
  self->AddComponent<eui::CanvasGroup>();
  auto* anim = self->AddComponent<engine::Animator>();
  BuildScreenFade(*anim, trigger, 0.35f, startWithFadeOut);
  // Hands back the inner object, not the canvas, so that components and widgets are hung on the
  // part that fades. The public builders climb one parent before they return, so their callers
  // hold the canvas root.
  return self;
}

// A notice panel: a title, a body text and one button.
eui::Button* NoticePanel(engine::Scene& scene, GameObject* self, const std::string& titleKey,
                         const std::string& textKey, const std::string& control,
                         const std::string& buttonKey) {
  MakeVeil(scene, &self->transform(), Color(0.02f, 0.03f, 0.05f, 0.96f));
  PanelLook look;
  look.dropShadow = true;
  // Positions count from the panel's centre, whose edges lie at 360 and -360. The title spans 215
  // to 325, the text -180 to 200 and the button -320 to -220, so the text box has 15 units to
  // spare above it and 40 below.
  GameObject* panel = MakePanel(scene, &self->transform(), "Panel", Place::At({0, 0}, {1100, 720}),
                                palette::kPanel, look);
  Localize(MakeLabel(scene, &panel->transform(), "Title", "", Place::At({0, 270}, {1000, 110}), 72,
                     palette::kGold),
           titleKey);
  eui::Text* body =
      MakeLabel(scene, &panel->transform(), "Text", "", Place::At({0, 10}, {960, 380}), 38,
                palette::kCream, eui::TextAnchor::MiddleCenter, 2);
  body->bestFit = true;
  // MakeLabel sets the floor at half the font size, here 19. This raises it, so a long translation
  // shrinks from 38 to no less than 20.
  body->minSize = 20;
  Localize(body, textKey);
  eui::Button* button = MakeButton(scene, &panel->transform(), control, "",
                                   Place::At({0, -270}, {440, 100}), palette::kGreen);
  Localize(ButtonLabel(button), buttonKey);
  return button;
}

}  // namespace

// Order 90 puts this canvas above the privacy notice (80), the what's new panel (70) and the
// credits (30), so it covers them when they exist together.
GameObject* BuildTitleScreen(engine::Scene& scene, engine::Transform* parent) {
  GameObject* self = Notice(scene, parent, "TitleScreen", 90, "Start", true);
  // The animator is switched off once its fade is built, and nothing in this function switches it
  // on again. The QRXBlackScreen below receives the same animator.
  self->GetComponent<engine::Animator>()->SetEnabled(false);
  // Opaque, and it takes presses because MakeVeil blocks by default, so controls on canvases of a
  // lower order can't be pressed through it.
  auto* black = MakeVeil(scene, &self->transform(), Color(0, 0, 0, 1))->GetComponent<eui::Image>();
  (void)black;
  Localize(MakeLabel(scene, &self->transform(), "Title", "", Place::At({0, 60}, {1200, 180}), 140,
                     palette::kGold),
           "label-game-title");
  // The wait spinner while the game service answers: a ring of dots that fills and empties.
  MakeWaitSpinner(scene, &self->transform(), Place::At({0, -160}, {110, 110}), 46, 16);
  auto* screen = self->AddComponent<QRXBlackScreen>();
  screen->anim = self->GetComponent<engine::Animator>();
  return &self->transform().parent()->gameObject();
}

GameObject* BuildPrivacyNotice(engine::Scene& scene, engine::Transform* parent) {
  GameObject* self = Notice(scene, parent, "PrivacyNotice", 80, screen::kAgree);
  auto* screen = self->AddComponent<QRXWelcomeScreen>();
  eui::Button* agree = NoticePanel(scene, self, "label-privacy-title", "text-privacy-notice",
                                   "Agree", "button-agree");
  // Added beside the click sound that MakeButton has already bound, not in its place. The lambda
  // holds a raw pointer: the button sits under the same object that carries the component.
  agree->onClick += [screen] { screen->Agree(); };
  return &self->transform().parent()->gameObject();
}

GameObject* BuildWhatsNew(engine::Scene& scene, engine::Transform* parent, int level) {
  GameObject* self = Notice(scene, parent, "WhatsNew", 70, screen::kAgree);
  auto* screen = self->AddComponent<QRXWhatsNew>();
  // The level is only stored on the component; the title and text keys below are the same for
  // every level.
  screen->level = level;
  eui::Button* next = NoticePanel(scene, self, "label-whats-new-title", "text-whats-new",
                                  "Continue", "button-continue");
  next->onClick += [screen] { screen->Continue(); };
  return &self->transform().parent()->gameObject();
}

// A group or animator already on the screen is reused, but the fade is built and a LinkedScreen
// added on each call, so call this once per screen. Null is ignored.
void MakeLinkedScreen(GameObject* screen) {
  if (!screen) return;
  if (!screen->GetComponent<eui::CanvasGroup>()) screen->AddComponent<eui::CanvasGroup>();
  auto* anim = screen->GetComponent<engine::Animator>();
  if (!anim) anim = screen->AddComponent<engine::Animator>();
  BuildScreenFade(*anim, screen::kBack, 0.25f, false, true);
  screen->AddComponent<LinkedScreen>()->anim = anim;
}

namespace {
constexpr const char* kProjectPage = "https://quennerbolt.example/morvantis";
}  // namespace

GameObject* BuildCredits(engine::Scene& scene, engine::Transform* parent) {
  GameObject* root = MakeScreen(scene, "Credits", 30, parent);
  // Must come before the lookup of LinkedScreen further down, since this call adds that component;
  // in the other order the Back button would capture null. The fade sits on the canvas root
  // itself, without the inner object the notices use.
  MakeLinkedScreen(root);
  MakeVeil(scene, &root->transform(), Color(0.02f, 0.03f, 0.05f, 0.9f));
  PanelLook look;
  look.dropShadow = true;
  GameObject* panel = MakePanel(scene, &root->transform(), "Panel", Place::At({0, 0}, {1100, 800}),
                                palette::kPanel, look);
  Localize(MakeLabel(scene, &panel->transform(), "Title", "", Place::At({0, 310}, {900, 100}), 72,
                     palette::kGold),
           "button-credits");
  eui::Text* body =
      MakeLabel(scene, &panel->transform(), "Text", "", Place::At({0, 60}, {960, 360}), 36,
                palette::kCream, eui::TextAnchor::MiddleCenter, 2);
  body->minSize = 18;
  Localize(body, "text-credits");
  // The game's page (the address the review prompt also opens).
  eui::Button* site = MakeButton(scene, &panel->transform(), "Website", "",
                                 Place::At({0, -190}, {520, 80}), palette::kGreen);
  Localize(ButtonLabel(site), "button-website");
  site->gameObject().AddComponent<LinkButton>()->url = kProjectPage;
  eui::Button* back = MakeButton(scene, &panel->transform(), "Back", "",
                                 Place::At({0, -310}, {360, 96}), palette::kBlue);
  Localize(ButtonLabel(back), "button-back");
  auto* linked = root->GetComponent<LinkedScreen>();
  back->onClick += [linked] { linked->Leave(); };
  root->AddComponent<session::ScreenVisit>()->type = session::UserAnalyticsEvent::Credits;
  return root;
}

}  // namespace com::quennerbolt::morvantis::ui
