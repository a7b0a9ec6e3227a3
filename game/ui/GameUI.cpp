/*
 * Runs the interface over a match: pausing and resuming, ending early, the results panel and the
 * way back to the menu. Requests set triggers on an animator whose states record what is on
 * screen, and events placed in its clips call back here to finish the work, so a resume is
 * complete only when its fade-out clip says so. A match controller has to be given or found before
 * a pause has any effect. The names of handlers and screen objects tie this code to the clips and
 * have to change together.
 */
#include "game/ui/GameUI.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"
#include "game/events/GameEvent.h"
#include "game/events/Invoker.h"
#include "game/match/BaseMatchController.h"
#include "game/match/MatchController.h"
#include "game/match/MatchDisplayLink.h"
#include "game/session/UserAnalytics.h"
#include "game/ui/ResultsPanel.h"
#include "game/ui/ScreenFlow.h"
#include "game/ui/Widgets.h"

namespace com::quennerbolt::morvantis::ui {

using namespace gameui;

QRXGameUIEvents::QRXGameUIEvents() {
  AnimationHandler("SettingsFadeOut", [this](const engine::AnimationEvent&) { SettingsFadeOut(); });
  AnimationHandler("AnimateScores", [this](const engine::AnimationEvent&) { AnimateScores(); });
  AnimationHandler("MainMenu", [this](const engine::AnimationEvent&) { MainMenu(); });
}

void QRXGameUIEvents::Awake() {
  if (!anim) anim = GetComponent<engine::Animator>();
  Q::Subscribe(this, {GameEventType::MatchEvent});
}

void QRXGameUIEvents::OnEnable() {
  if (gameCamera) gameCamera->SetActive(true);
  if (menuCamera) menuCamera->SetActive(false);
}

void QRXGameUIEvents::OnDisable() {
  // When the scene is torn down the cameras may already be destroyed, so they are swapped back
  // only if both are still there.
  if (gameCamera && menuCamera && !gameCamera->destroyed() && !menuCamera->destroyed()) {
    gameCamera->SetActive(false);
    menuCamera->SetActive(true);
  }
  // Left for the menu: nothing of the match stays up.
  if (pauseScreen) pauseScreen->SetActive(false);
  if (results) results->gameObject().SetActive(false);
  // The listener's pause is global; left on, it would silence the menu as well.
  engine::AudioListener::SetPause(false);
}

void QRXGameUIEvents::Start() {
  if (!matchController) matchController = FindMatchController(*this);
}

void QRXGameUIEvents::OnDestroy() { Q::Unsubscribe(this); }

void QRXGameUIEvents::LateUpdate() {
  // The back key only pauses.
  if (engine::ui::UISystem::KeyFree(engine::Key::Escape)) OnPause(false);
}

void QRXGameUIEvents::Listen(const GameEventPtr& data) {
  auto* e = dynamic_cast<const MatchEvent*>(data.get());
  if (!e || e->EventType() != MatchEventType::MatchEnded) return;
  // The call runs later, when this object may be gone; alive_ ends with the object, so the lock
  // then fails and nothing is called.
  std::weak_ptr<int> alive = alive_;
  I::Add(
      [this, alive] {
        if (alive.lock()) ShowScorePanel();
      },
      0, true);
}

// The Pausing state counts too, so the button changes at once and not after the quarter-second
// fade; Resuming does not count.
bool QRXGameUIEvents::IsPaused() const {
  return anim && anim->isActiveAndEnabled() &&
         (anim->IsInState(0, kPaused) || anim->IsInState(0, "Pausing"));
}

// Pauses a running match or, with appPause, resumes a paused one. The resume branch only sets the
// trigger and asks for the settled Paused state, so with time stopped a press during either fade
// does nothing. Escape passes false and so never resumes.
void QRXGameUIEvents::OnPause(bool appPause) {
  if (!isActiveAndEnabled()) return;  // no match on screen
  if (!matchController) matchController = FindMatchController(*this);
  if (!matchController) return;
  const bool running = engine::Time::timeScale() != 0 && matchController->MatchState() &&
                       !(results && results->gameObject().activeSelf());
  if (running) {
    if (pauseScreen) pauseScreen->SetActive(true);
    if (anim) anim->SetTrigger(kPause);
    matchController->Pause();
    engine::AudioListener::SetPause(true);
    session::UserAnalytics::Instance().SendEvent(session::UserAnalyticsEvent::ViewPauseSettings);
  } else if (appPause && anim && anim->IsInState(0, kPaused)) {
    anim->SetTrigger(kResume);
  }
}

// Called by the Resuming clip just before it ends; this is where the resumed match itself starts
// again. One that is already running is left alone.
void QRXGameUIEvents::SettingsFadeOut() {
  if (pauseScreen) pauseScreen->SetActive(false);
  engine::AudioListener::SetPause(false);
  if (matchController && matchController->IsPaused()) matchController->Resume();
}

void QRXGameUIEvents::EndMatch() {
  if (!matchController || !IsPaused()) return;
  if (pauseScreen) pauseScreen->SetActive(false);
  // Play jumps straight to Playing and skips the Resuming clip, whose event would otherwise hide
  // the screen and resume the match, so those steps are done by hand here.
  if (anim) anim->Play(kPlaying);
  engine::AudioListener::SetPause(false);
  // Play runs again for the final whistle's short slow motion.
  matchController->Resume();
  matchController->UserEndGame();
}

void QRXGameUIEvents::CameraFocus() {
  engine::Log::Info("Camera Focus");
  if (anim) anim->SetTrigger(kCamera);
  session::UserAnalytics::Instance().SendEvent(session::UserAnalyticsEvent::ChangeCamera);
}

void QRXGameUIEvents::ShowScorePanel() {
  engine::Log::Info("Show score panel");
  if (pauseScreen) pauseScreen->SetActive(false);
  // Switched on before the trigger, though nothing is seen yet: the end clip holds alpha at 0 for
  // its first 1.2 seconds.
  if (results) results->gameObject().SetActive(true);
  if (anim) anim->SetTrigger(kEndGame);
}

void QRXGameUIEvents::AnimateScores() {
  auto* panel = results ? results : GetComponentInChildren<ResultsPanel>(true);
  if (panel) panel->StartAnimation();
}

void QRXGameUIEvents::MainMenu() {
  if (!matchController) matchController = FindMatchController(*this);
  // The match is put away: the board waits behind the menu.
  if (auto* match = dynamic_cast<MatchController*>(matchController)) match->CloseEndPanel();
  if (auto* canvases = QRXCanvases::Find(*this)) canvases->StartScreen();
}

// ---- PauseButton

void PauseButton::Awake() {
  if (!pauseButton) pauseButton = GetComponent<engine::ui::Button>();
  if (!events) events = GetComponentInParent<QRXGameUIEvents>();
  if (pauseButton)
    pauseButton->onClick += [this] {
      if (events) events->OnPause(true);
    };
}

// Follows the animator each frame, so the icon is right however the pause began or ended: by this
// button, Escape or the pause screen.
void PauseButton::LateUpdate() { Swap(!(events && events->IsPaused())); }

void PauseButton::Swap(bool isPlaying) {
  if (shown_ == static_cast<int>(isPlaying)) return;
  shown_ = static_cast<int>(isPlaying);
  SetIcon(pauseButton, isPlaying ? Icon::Pause : Icon::Play);
}

bool PauseButton::interactable() const { return pauseButton && pauseButton->interactable(); }
void PauseButton::interactable(bool value) {
  if (pauseButton) pauseButton->SetInteractable(value);
}

// ---- the animator

void BuildGameUIAnimation(engine::Animator& animator) {
  using engine::Ease;
  const std::string pause = "PauseScreen", results = "Results";
  auto clip = [](const char* name, float length) {
    auto c = std::make_shared<engine::AnimationClip>();
    c->name = name;
    c->length = length;
    return c;
  };
  auto pausing = clip("Pausing", 0.25f);
  pausing->Track(pause, "CanvasGroup", "alpha", {{0.0f, 0, Ease::OutQuad}, {0.25f, 1}});
  auto paused = clip(kPaused, 1.0f);
  paused->Track(pause, "CanvasGroup", "alpha", {{0.0f, 1}});
  auto resuming = clip("Resuming", 0.25f);
  resuming->Track(pause, "CanvasGroup", "alpha", {{0.0f, 1, Ease::InQuad}, {0.25f, 0}});
  // At 0.24 of 0.25 seconds the screen is almost clear, and the event still comes before the exit
  // at the clip's end.
  resuming->Event(0.24f, "SettingsFadeOut");
  auto camera = clip(kCamera, 0.2f);
  // The end panel waits for the final whistle's slow motion, then fades in and counts.
  auto end = clip(kEndGame, 2.0f);
  end->Track(results, "CanvasGroup", "alpha",
             {{0.0f, 0}, {1.2f, 0, Ease::OutQuad}, {1.6f, 1}, {2.0f, 1}});
  // The panel is fully shown from 1.6 seconds, so the count starts when its numbers can be seen.
  end->Event(1.7f, "AnimateScores");

  auto controller = std::make_shared<engine::AnimatorController>();
  controller->name = "GameUI";
  for (const char* t : {kPause, kResume, kCamera, kEndGame})
    controller->AddParameter(t, engine::AnimatorParameterType::Trigger);
  controller->AddState(kPlaying);
  controller->AddState("Pausing", pausing);
  controller->AddState(kPaused, paused);
  controller->AddState("Resuming", resuming);
  controller->AddState(kCamera, camera);
  // The same trackless clip in a state of its own, so a camera change made while paused returns to
  // Paused and not to Playing.
  controller->AddState("PausedCamera", camera);
  controller->AddState(kEndGame, end);
  controller->AddState("Ended");
  controller->defaultState = kPlaying;
  controller->AddTransition(kPlaying, "Pausing").When(kPause);
  controller->AddTransition("Pausing", kPaused).ExitTime(1.0f);
  controller->AddTransition(kPaused, "Resuming").When(kResume);
  controller->AddTransition("Resuming", kPlaying).ExitTime(1.0f);
  controller->AddTransition(kPlaying, kCamera).When(kCamera);
  controller->AddTransition(kCamera, kPlaying).ExitTime(1.0f);
  controller->AddTransition(kPaused, "PausedCamera").When(kCamera);
  controller->AddTransition("PausedCamera", kPaused).ExitTime(1.0f);
  controller->AddAnyStateTransition(kEndGame).When(kEndGame);
  controller->AddTransition(kEndGame, "Ended").ExitTime(1.0f);
  controller->AddTransition("Ended", kPlaying).When(kResume);
  controller->AddTransition(kEndGame, kPlaying).When(kResume);
  animator.SetController(controller);
  // These clips have to run while the time scale is 0; on scaled time the Resuming clip would
  // stand still and its event, which resumes the match, would never come.
  animator.updateMode = engine::AnimatorUpdateMode::UnscaledTime;
}

}  // namespace com::quennerbolt::morvantis::ui
