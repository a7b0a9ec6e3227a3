#pragma once
// The screens of the game and how one leads to the next. The screens are objects of one scene,
// switched on and off: `QRXCanvases` holds them; the start-up chain is the black title screen
// (until the game service answered plus half a second, or 5 s), the privacy notice (until agreed
// once), the what's-new notice (once per content level), then the main menu. From the menu, icon
// buttons open the other screens through the menu's fade-out; a screen's own fade-out brings the
// menu back. Each screen's animator uses the trigger and state names below.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "game/events/EventQueue.h"
#include "game/match/MatchMode.h"

namespace engine::ui {
class Button;
class Image;
}  // namespace engine::ui

namespace com::quennerbolt::morvantis {
class BaseMatchController;
}

namespace com::quennerbolt::morvantis::ui {

class IconButton;

// The animators' vocabulary.
namespace screen {
inline constexpr const char* kMenuButton = "MenuButton";  // trigger: an icon button was pressed
inline constexpr const char* kFadeOut = "FadeOut";        // state: leaving it ends the screen
inline constexpr const char* kAgree = "Agree";            // trigger: a notice was accepted
inline constexpr const char* kBack = "Back";              // trigger: a linked screen is left
inline constexpr const char* kShown = "Shown";            // state: the screen is up
inline constexpr const char* kMainMenuCanvas = "MainMenuCanvas";
}  // namespace screen

// Holds the screens (its children) and switches between them.
class QRXCanvases : public engine::Behaviour {
 public:
  engine::GameObject* menu = nullptr;         // the main menu screen object
  engine::GameObject* titleScreen = nullptr;  // the first screen
  // On the first frame: hide every screen, show the title screen.
  void Start() override;
  // Hide every screen, show `screen`.
  void NavigateTo(engine::GameObject* screen);
  // Hide every screen, show the main menu.
  void StartScreen();
  std::vector<engine::GameObject*> Screens() const;
  // The screen that shows (the last one when several do; nullptr when none).
  engine::GameObject* Showing() const;
  static QRXCanvases* Find(const engine::Component& from);
};

// The black title screen: waits for the game service's first outcome (+0.5 s) or 5 s, then
// plays its animation, which shows `next` and removes the title screen.
class QRXBlackScreen : public engine::Behaviour,
                       public IEventSubscriber,
                       public engine::AnimationEventReceiver {
 public:
  QRXBlackScreen();
  engine::GameObject* next = nullptr;
  engine::Animator* anim = nullptr;
  bool initialized = false;
  // Seconds after creation without an answer (5), and after an answer (0.5).
  float timeout = 5;
  float afterAnswer = 0.5f;

  void Awake() override;
  void OnDestroy() override;
  void Listen(const GameEventPtr& data) override;
  // Runs once: starts the animation.
  void Initialize();
  void FadeOut();
  void Faded();

 private:
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The privacy notice: shown until the player agreed once ("PrivacyPolicy" = 1).
class QRXWelcomeScreen : public engine::Behaviour, public engine::AnimationEventReceiver {
 public:
  QRXWelcomeScreen();
  engine::GameObject* next = nullptr;
  void OnEnable() override;
  void Agree();
  void FadeOut();
  void Faded();

 private:
  bool done_ = false;
};

// The what's-new notice: shown once per content `level` ("WhatsNew").
class QRXWhatsNew : public engine::Behaviour, public engine::AnimationEventReceiver {
 public:
  QRXWhatsNew();
  int level = 1;
  engine::GameObject* next = nullptr;
  void OnEnable() override;
  void Continue();
  void FadeOut();
  void Faded();

 private:
  bool done_ = false;
};

// The match settings chosen on the menu: one or two people, match or shootout; shows the
// objects of player two (`p2`) exactly when two people play.
class PlayerSetup : public engine::Behaviour {
 public:
  int playerCount = 1;
  bool shootout = false;
  std::vector<engine::GameObject*> p1;
  std::vector<engine::GameObject*> p2;
  BaseMatchController* matchController = nullptr;
  bool Shootout() const { return shootout; }
  void Shootout(bool value) { shootout = value; }
  void SetPlayerCount(int players);
};

// The main menu: counts the start ("GameStarts"), reports its visits, starts the match.
class QRXMainMenuEvents : public engine::Behaviour {
 public:
  engine::ui::Image* fade = nullptr;
  engine::GameObject* gameUI = nullptr;
  engine::GameObject* menuCanvas = nullptr;
  float animatorSpeed = 1;
  IconButton* menuButton = nullptr;
  engine::Animator* anim = nullptr;
  PlayerSetup* playerSetup = nullptr;
  BaseMatchController* matchController = nullptr;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void StartMatch();
  void SetOnePlayer();
  void SetTwoPlayers();
  void Quit();

 private:
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Wires the icon buttons below it that name a screen: a press remembers the button and plays
// the menu's fade-out.
class MenuIconButtons : public engine::Behaviour {
 public:
  QRXMainMenuEvents* menuEvents = nullptr;
  engine::Animator* parentAnim = nullptr;
  std::vector<IconButton*> buttons;
  void Awake() override;
};

// On the "FadeOut" state of a screen's animator: leaving it ends the screen. Under
// "MainMenuCanvas" the menu hides and the pressed button's screen shows; elsewhere the menu
// comes back.
class StateMachineResolver : public engine::StateMachineBehaviour {
 public:
  QRXCanvases* canvases = nullptr;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                   int layer) override;
};

// Objects and buttons usable only while the player is signed in to the game service.
class SignedInObjects : public engine::Behaviour, public IEventSubscriber {
 public:
  std::vector<engine::ui::Button*> buttons;
  std::vector<engine::GameObject*> objects;
  void Awake() override;
  void OnDestroy() override;
  void Listen(const GameEventPtr& data) override;
  void Apply(bool signedIn);

 private:
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// A screen opened from the menu: Escape (or Leave) plays its fade-out, which brings the menu
// back.
class LinkedScreen : public engine::Behaviour {
 public:
  engine::Animator* anim = nullptr;
  void Awake() override;
  void LateUpdate() override;
  void Leave();
};

// ---- animators built in code

// A screen's fade: "Shown" (fade in over `seconds`) and "FadeOut" (fade out; events "FadeOut" at
// its start and "Faded" at its end), entered on `trigger`; real time. With `startWithFadeOut`
// the animator begins in "FadeOut" (the title screen, whose animator is enabled when it may go).
void BuildScreenFade(engine::Animator& animator, const std::string& trigger, float seconds = 0.3f,
                     bool startWithFadeOut = false, bool resolver = false);

}  // namespace com::quennerbolt::morvantis::ui
