/*
 * Moves the player between the start-up screens, the main menu, the screens opened from it and the
 * match. Screens are children of one QRXCanvases object and are switched on and off, not created.
 * Most steps run through an animator: a trigger starts a fade, whose clip events show the next
 * screen and put the old one away, and StateMachineResolver picks the destination when the fade
 * state is left. Bus events are passed on through Later, which drops the call if its owner has
 * gone. BuildScreenFade makes the fade animator with the event names that the screens handle.
 */
#include "game/ui/ScreenFlow.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "game/match/Setting.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"
#include "game/events/GameEvent.h"
#include "game/events/Invoker.h"
#include "game/match/BaseMatchController.h"
#include "game/session/UserAnalytics.h"
#include "game/ui/OptionControls.h"

namespace com::quennerbolt::morvantis::ui {

namespace {
// The game service's states (their stored values are fixed).
enum ServiceState : int32_t {
  kNotInitialized = 0,
  kInitialized = 1,
  kOffline = 2,
  kAuthenticated = 3,
  kOnline = 4,
  kCanceled = 5,
  kFailed = 6,
  kNotSupported = 7,
};

// Runs `action` on the main loop (unscaled time, after `delay`) while `token` lives.
void Later(const std::shared_ptr<int>& token, std::function<void()> action, float delay = 0) {
  // The callback holds only a weak pointer; a shared one would keep the token alive, and the test
  // for a vanished owner would always pass.
  std::weak_ptr<int> alive = token;
  I::Add(
      [alive, action = std::move(action)] {
        if (alive.lock()) action();
      },
      delay, true);
}

// Puts a start-up screen away: its root (the screen's canvas) is hidden. It is kept, not
// destroyed, so that it can still be opened by name.
void RemoveScreen(engine::Component& screen) {
  if (auto* parent = screen.transform().parent()) parent->gameObject().SetActive(false);
}

void Show(engine::GameObject* o) {
  if (o) o->SetActive(true);
}
}  // namespace

// ---- QRXCanvases

std::vector<engine::GameObject*> QRXCanvases::Screens() const {
  std::vector<engine::GameObject*> out;
  for (engine::Transform* t : transform().children())
    if (!t->gameObject().destroyed()) out.push_back(&t->gameObject());
  return out;
}

void QRXCanvases::Start() { NavigateTo(titleScreen ? titleScreen : menu); }

// The wanted screen is not switched off on the way, so one that is already showing is not
// restarted. A null screen hides the others and shows nothing.
void QRXCanvases::NavigateTo(engine::GameObject* screen) {
  for (engine::GameObject* s : Screens())
    if (s != screen) s->SetActive(false);
  Show(screen);
}

void QRXCanvases::StartScreen() { NavigateTo(menu); }

// If several screens are active, as during a fade, the last child wins; null means that none is.
engine::GameObject* QRXCanvases::Showing() const {
  engine::GameObject* shown = nullptr;
  for (engine::GameObject* s : Screens())
    if (s->activeSelf()) shown = s;
  return shown;
}

QRXCanvases* QRXCanvases::Find(const engine::Component& from) {
  return from.gameObject().scene().FindObjectOfType<QRXCanvases>(true);
}

// ---- QRXBlackScreen

QRXBlackScreen::QRXBlackScreen() {
  // These names must match the clip events. BuildScreenFade raises "FadeOut" at the start, so the
  // next screen is already there behind the fade, and "Faded" near the end, when this one can be
  // hidden.
  AnimationHandler("FadeOut", [this](const engine::AnimationEvent&) { FadeOut(); });
  AnimationHandler("Faded", [this](const engine::AnimationEvent&) { Faded(); });
}

void QRXBlackScreen::Awake() {
  if (!anim) anim = GetComponent<engine::Animator>();
  Q::Subscribe(this, {GameEventType::SessionEvent});
  // The fallback: if the game service never reports a final state, the screen still moves on after
  // the timeout.
  Later(
      alive_, [this] { Initialize(); }, timeout);
}

void QRXBlackScreen::OnDestroy() { Q::Unsubscribe(this); }

void QRXBlackScreen::Listen(const GameEventPtr& data) {
  auto* e = dynamic_cast<const SessionEvent*>(data.get());
  if (!e || e->EventType() != SessionEventType::SocialStatusChanged) return;
  const auto state = static_cast<int32_t>(e->State());
  // Only these four states end the wait; the others leave it to a later event or to the timeout.
  if (state == kOnline || state == kCanceled || state == kFailed || state == kNotSupported)
    Later(
        alive_, [this] { Initialize(); }, afterAnswer);
}

void QRXBlackScreen::Initialize() {
  // Both the timeout and a service answer can arrive here, and the service may answer more than
  // once; only the first call counts.
  if (initialized) return;
  initialized = true;
  if (anim && !anim->enabled()) anim->SetEnabled(true);
}

void QRXBlackScreen::FadeOut() { Show(next); }
void QRXBlackScreen::Faded() { RemoveScreen(*this); }

// ---- QRXWelcomeScreen

QRXWelcomeScreen::QRXWelcomeScreen() {
  AnimationHandler("FadeOut", [this](const engine::AnimationEvent&) { FadeOut(); });
  AnimationHandler("Faded", [this](const engine::AnimationEvent&) { Faded(); });
}

void QRXWelcomeScreen::OnEnable() {
  if (done_ || !Setting::IsOn(Setting::PrivacyPolicy)) return;
  // Agreed before: the notice is never seen again.
  done_ = true;
  Show(next);
  Faded();
}

void QRXWelcomeScreen::Agree() {
  // The consent is stored before the animation starts, so leaving the game during the fade does
  // not lose it.
  Setting::Set(Setting::PrivacyPolicy, 1);
  if (auto* anim = GetComponent<engine::Animator>()) anim->SetTrigger(screen::kAgree);
  session::UserAnalytics::Instance().SendEvent(session::UserAnalyticsEvent::PrivacySettings);
}

void QRXWelcomeScreen::FadeOut() { Show(next); }
void QRXWelcomeScreen::Faded() { RemoveScreen(*this); }

// ---- QRXWhatsNew

QRXWhatsNew::QRXWhatsNew() {
  AnimationHandler("FadeOut", [this](const engine::AnimationEvent&) { FadeOut(); });
  AnimationHandler("Faded", [this](const engine::AnimationEvent&) { Faded(); });
}

void QRXWhatsNew::OnEnable() {
  // The test is for equality: with level 4 and 3 stored the screen stays up, Continue stores 4,
  // and the next start skips it.
  if (done_ || Setting::Get(Setting::WhatsNew) != level) return;
  done_ = true;
  Show(next);
  Faded();
}

void QRXWhatsNew::Continue() {
  Setting::Set(Setting::WhatsNew, level);
  if (auto* anim = GetComponent<engine::Animator>()) anim->SetTrigger(screen::kAgree);
}

void QRXWhatsNew::FadeOut() { Show(next); }
void QRXWhatsNew::Faded() { RemoveScreen(*this); }

// ---- PlayerSetup

void PlayerSetup::SetPlayerCount(int players) {
  playerCount = players;
  // These objects belong to a two-player game and are hidden for any other count.
  for (auto* o : p2)
    if (o) o->SetActive(players == 2);
  if (matchController) matchController->PlayerCount = players;
}

// ---- QRXMainMenuEvents

void QRXMainMenuEvents::Awake() {
  if (fade) fade->color.a = 1;
  if (!anim) anim = GetComponent<engine::Animator>();
  if (anim) {
    anim->SetEnabled(false);
    anim->speed = animatorSpeed;
  }
  if (!playerSetup) playerSetup = GetComponentInChildren<PlayerSetup>(true);
  Later(
      alive_,
      [this] {
        if (anim) anim->SetEnabled(true);
      },
      0.2f);
  // Widened to 64 bits before adding, so that one more than the largest int does not overflow.
  Setting::Set(Setting::GameStarts, int64_t{Setting::Get(Setting::GameStarts)} + 1);
}

void QRXMainMenuEvents::Start() {
  if (anim) anim->SetEnabled(true);
}

void QRXMainMenuEvents::OnEnable() {
  session::UserAnalytics::Instance().SendEvent(session::UserAnalyticsEvent::MainMenu);
}

void QRXMainMenuEvents::StartMatch() {
  if (!matchController) return;
  Show(gameUI);
  // The count and mode have to be on the controller before StartGame. Without a PlayerSetup it is
  // one player and a normal match.
  matchController->PlayerCount = playerSetup ? playerSetup->playerCount : 1;
  matchController->Mode =
      playerSetup && playerSetup->Shootout() ? MatchMode::Shootout : MatchMode::Match;
  matchController->StartGame(false);
  // The menu goes last, after the game's own screen is up and the match has started.
  if (menuCanvas) menuCanvas->SetActive(false);
}

void QRXMainMenuEvents::SetOnePlayer() {
  if (playerSetup) playerSetup->SetPlayerCount(1);
}
void QRXMainMenuEvents::SetTwoPlayers() {
  if (playerSetup) playerSetup->SetPlayerCount(2);
}
void QRXMainMenuEvents::Quit() { engine::Platform::Quit(); }

// ---- MenuIconButtons

void MenuIconButtons::Awake() {
  if (!menuEvents) menuEvents = GetComponentInParent<QRXMainMenuEvents>();
  if (!parentAnim) parentAnim = GetComponentInParent<engine::Animator>();
  buttons = gameObject().GetComponentsInChildren<IconButton>(true);
  for (IconButton* b : buttons) {
    if (b->dataLink.empty()) continue;  // opens nothing: not wired
    auto* button = b->GetComponent<engine::ui::Button>();
    if (!button) continue;
    button->onClick += [this, b] {
      // The button is recorded before the trigger, because StateMachineResolver reads its dataLink
      // when the animator leaves the state.
      if (menuEvents) menuEvents->menuButton = b;
      if (parentAnim) parentAnim->SetTrigger(screen::kMenuButton);
    };
  }
}

// ---- StateMachineResolver

void StateMachineResolver::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                       int) {
  // Found on first use and kept for later exits.
  if (!canvases) canvases = QRXCanvases::Find(animator);
  engine::Transform* parent = animator.transform().parent();
  // The name of the parent canvas decides the direction: leaving the main menu opens the screen of
  // the pressed button, while leaving any other screen leads back to the menu.
  if (parent && parent->gameObject().name == screen::kMainMenuCanvas) {
    auto* events = animator.gameObject().GetComponent<QRXMainMenuEvents>();
    parent->gameObject().SetActive(false);
    if (!events || !events->menuButton || !canvases) return;
    for (engine::GameObject* s : canvases->Screens())
      if (s->name == events->menuButton->dataLink) {
        s->SetActive(true);
        return;
      }
    engine::Log::Error("No screen named " + events->menuButton->dataLink);
    // With no screen of that name the player would face an empty display, as the menu canvas was
    // hidden above, so the menu is opened again.
    canvases->StartScreen();
    return;
  }
  if (canvases) canvases->StartScreen();
}

// ---- SignedInObjects

void SignedInObjects::Awake() {
  Q::Subscribe(this, {GameEventType::SessionEvent});
  // Starts as signed out; only a later kOnline event switches the controls on.
  Apply(false);
}

void SignedInObjects::OnDestroy() { Q::Unsubscribe(this); }

void SignedInObjects::Listen(const GameEventPtr& data) {
  auto* e = dynamic_cast<const SessionEvent*>(data.get());
  if (!e || e->EventType() != SessionEventType::SocialStatusChanged) return;
  const auto state = static_cast<int32_t>(e->State());
  // Steps on the way to a sign-in are passed over, so the controls keep their state until the
  // outcome is known. Any other state but kOnline counts as signed out.
  if (state == kInitialized || state == kAuthenticated) return;
  const bool signedIn = state == kOnline;
  Later(alive_, [this, signedIn] { Apply(signedIn); });
}

void SignedInObjects::Apply(bool signedIn) {
  for (auto* b : buttons)
    if (b) b->SetInteractable(signedIn);
  for (auto* o : objects)
    if (o) o->SetActive(signedIn);
}

// ---- LinkedScreen

void LinkedScreen::Awake() {
  if (!anim) anim = GetComponentInChildren<engine::Animator>(true);
}

void LinkedScreen::LateUpdate() {
  if (!engine::ui::UISystem::KeyFree(engine::Key::Escape)) return;
  // Claimed before leaving, so that the same key press does not also act on another control that
  // asks KeyFree.
  engine::ui::UISystem::ClaimKey(engine::Key::Escape);
  Leave();
}

// With a running animator the screen fades first, and a resolver on its fade state then opens the
// menu. Without one there is no state to exit, so the menu is opened directly.
void LinkedScreen::Leave() {
  if (anim && anim->isActiveAndEnabled())
    anim->SetTrigger(screen::kBack);
  else if (auto* canvases = QRXCanvases::Find(*this))
    canvases->StartScreen();
}

// ---- animators

void BuildScreenFade(engine::Animator& animator, const std::string& trigger, float seconds,
                     bool startWithFadeOut, bool resolver) {
  using engine::Ease;
  auto in = std::make_shared<engine::AnimationClip>();
  in->name = "FadeIn";
  in->length = seconds;
  in->Track("", "CanvasGroup", "alpha", {{0.0f, 0, Ease::OutQuad}, {seconds, 1}});
  auto out = std::make_shared<engine::AnimationClip>();
  out->name = screen::kFadeOut;
  out->length = seconds;
  out->Track("", "CanvasGroup", "alpha", {{0.0f, 1, Ease::InQuad}, {seconds, 0}});
  out->Event(0.0f, "FadeOut");
  // Slightly before the end, at 0.49 s of a 0.5 s fade, so that it is raised before the transition
  // at exit time 1.0 leaves the state.
  out->Event(seconds * 0.98f, "Faded");

  auto controller = std::make_shared<engine::AnimatorController>();
  controller->name = animator.gameObject().name;
  controller->AddParameter(trigger, engine::AnimatorParameterType::Trigger);
  controller->AddState(screen::kShown, in);
  auto& fadeOut = controller->AddState(screen::kFadeOut, out);
  // Its OnStateExit runs when the fade gives way to "Gone", which is the moment the next screen is
  // chosen.
  if (resolver) fadeOut.AddBehaviour<StateMachineResolver>();
  controller->AddState("Gone");
  // A screen that starts with its fade-out needs no trigger: it begins to disappear as soon as its
  // animator runs.
  controller->defaultState = startWithFadeOut ? screen::kFadeOut : screen::kShown;
  controller->AddTransition(screen::kShown, screen::kFadeOut).When(trigger);
  controller->AddTransition(screen::kFadeOut, "Gone").ExitTime(1.0f);
  animator.SetController(controller);
  // Unscaled, so that fades also run while the time scale is 0.
  animator.updateMode = engine::AnimatorUpdateMode::UnscaledTime;
}

}  // namespace com::quennerbolt::morvantis::ui
