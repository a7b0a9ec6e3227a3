#pragma once
// Builds every screen of the game under one `QRXCanvases` root: the title screen, the privacy and
// what's-new notices, the main menu, the settings and credits screens, the screens other parts
// registered (game/ui/ScreenRegistry.h), and the in-game interface (pause, replay and camera
// buttons, pause screen, end-of-match panel).
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {
class Scene;
namespace ui {
class Button;
}
}  // namespace engine

namespace com::quennerbolt::morvantis {
class MatchController;
class MatchReplay;
}  // namespace com::quennerbolt::morvantis

namespace com::quennerbolt::morvantis::ui {

class QRXCanvases;
class QRXBlackScreen;
class QRXWelcomeScreen;
class QRXWhatsNew;
class QRXMainMenuEvents;
class QRXGameUIEvents;
class ResultsPanel;
class PlayerSetup;

struct ScreenOptions {
  MatchController* match = nullptr;
  MatchReplay* replay = nullptr;
  // The what's-new content level.
  int whatsNewLevel = 1;
  // Called when the camera button is pressed (cycles the views).
  std::function<void()> cycleCamera;
  // Applies the window settings ("FullScreen") at once.
  std::function<void(bool)> setFullScreen;
  // Where the coin is on the screen (pixels, origin bottom-left); empty when it is not in view.
  std::function<std::optional<engine::Vector2>()> coinOnScreen;
};

struct GameScreens {
  QRXCanvases* canvases = nullptr;
  engine::GameObject* title = nullptr;
  engine::GameObject* privacy = nullptr;
  engine::GameObject* whatsNew = nullptr;
  engine::GameObject* menuCanvas = nullptr;
  QRXMainMenuEvents* menu = nullptr;
  PlayerSetup* playerSetup = nullptr;
  engine::GameObject* settings = nullptr;
  engine::GameObject* credits = nullptr;
  engine::GameObject* gameUI = nullptr;
  QRXGameUIEvents* gameEvents = nullptr;
  engine::GameObject* inGameBar = nullptr;  // pause, replay and camera buttons
  engine::GameObject* pauseScreen = nullptr;
  ResultsPanel* results = nullptr;
  // The menu's entries for the screens of other parts, by entry name.
  std::map<std::string, engine::ui::Button*> extraEntries;
  std::map<std::string, engine::GameObject*> extraScreens;

  // Straight to a screen by its name ("title", "privacy", "whatsnew", "menu", "settings",
  // "credits"); false for another name.
  bool Open(const std::string& name);
};

GameScreens BuildScreens(engine::Scene& scene, const ScreenOptions& options);

// The parts of it, each in its own file.
engine::GameObject* BuildTitleScreen(engine::Scene& scene, engine::Transform* parent);
engine::GameObject* BuildPrivacyNotice(engine::Scene& scene, engine::Transform* parent);
engine::GameObject* BuildWhatsNew(engine::Scene& scene, engine::Transform* parent, int level);
engine::GameObject* BuildCredits(engine::Scene& scene, engine::Transform* parent);
engine::GameObject* BuildSettings(engine::Scene& scene, engine::Transform* parent,
                                  const ScreenOptions& options);
void BuildMainMenu(engine::Scene& scene, engine::Transform* parent, const ScreenOptions& options,
                   GameScreens& screens);
void BuildGameUI(engine::Scene& scene, engine::Transform* parent, const ScreenOptions& options,
                 GameScreens& screens);

// A screen's fade and its way back to the menu (a CanvasGroup, an animator with "FadeOut" and
// the back handling), for screens opened from the menu.
void MakeLinkedScreen(engine::GameObject* screen);

}  // namespace com::quennerbolt::morvantis::ui
