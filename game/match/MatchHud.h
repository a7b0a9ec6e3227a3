#pragma once
// The match HUD: the whole widget tree of the play screen on one screen-space canvas (reference
// resolution 1920 × 1080), built in code so the game scene can call it.
//
//   MatchHud                 Canvas, GameSessionActivator
//     InPlay                 shown only while a match runs
//       GameBar              names, colours and scores of both players, the match clock
//       TurnMarker           bar in the colour of the player in charge
//       TurnClock            seconds left of the turn
//       Shootout             the two shootout tallies (ShootoutRow0/1) with their goal counts
//       ViewButton           cycles the camera views (usable while paused)
//       TurnPanelHolder      animator of the turn panel
//         TurnPanel          the announcement banner
#include <array>

#include "engine/core/Scene.h"

namespace engine {
class Animator;
namespace ui {
class Canvas;
class RectTransform;
class Text;
class Image;
class Button;
}  // namespace ui
}  // namespace engine

class EnableWhenPaused;

namespace com::quennerbolt::morvantis {

class TurnPanel;
class TurnTimer;
class ScoreDisplay;
class GameBarController;
class TurnDisplay;
class PenaltyDisplayController;
class PenaltyScoreController;
class PenaltyScoreCountController;
class GameSessionActivator;
class HudLayout;
class MatchCameraController;
namespace ui {
class Chronometer;
}

struct MatchHud {
  engine::GameObject* root = nullptr;
  engine::ui::Canvas* canvas = nullptr;
  engine::GameObject* inPlay = nullptr;
  GameSessionActivator* activator = nullptr;
  TurnPanel* turnPanel = nullptr;
  engine::Animator* turnPanelAnimator = nullptr;
  TurnTimer* turnTimer = nullptr;
  ui::Chronometer* matchClock = nullptr;
  ScoreDisplay* score = nullptr;
  GameBarController* gameBar = nullptr;
  TurnDisplay* turnMarker = nullptr;
  PenaltyDisplayController* shootout = nullptr;
  std::array<PenaltyScoreController*, 2> tallies{};
  std::array<PenaltyScoreCountController*, 2> kickCounters{};
  std::array<engine::ui::RectTransform*, 2> tallyRows{};
  // Lays the HUD out for the window's size (the scene adds the in-game buttons to it).
  HudLayout* layout = nullptr;
  engine::ui::Button* viewButton = nullptr;
  EnableWhenPaused* viewButtonSwitch = nullptr;
};

// Builds the HUD under `parent` (a root object when null). The scene's bus and Invoker must exist
// first, since the widgets subscribe at creation. The in-play part starts hidden; it is shown by
// the first `MatchStarted` record. With a camera, the view button cycles its views.
MatchHud BuildMatchHud(engine::Scene& scene, engine::Transform* parent = nullptr,
                       MatchCameraController* camera = nullptr);

// The panel's animation: the announcement states "ChangeTurn" and "Score", entered on the
// triggers of the same names and each ending with a call of TurnPanel::AnimationEnd. An
// announcement started while another plays waits for it to finish, so every announcement ends
// exactly once. Runs in real time, so a goal's announcement plays out during the slow motion.
void BuildTurnPanelAnimation(engine::Animator& animator, TurnPanel& panel);

}  // namespace com::quennerbolt::morvantis
