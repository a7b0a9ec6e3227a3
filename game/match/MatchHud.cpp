#include "game/match/MatchHud.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/ui/UI.h"
#include "game/match/CameraTemplate.h"
#include "game/match/Chronometer.h"
#include "game/match/EnableWhenPaused.h"
#include "game/match/GameBarController.h"
#include "game/match/GameSessionActivator.h"
#include "game/match/HudLayout.h"
#include "game/match/MatchCameraController.h"
#include "game/match/PenaltyDisplay.h"
#include "game/match/ScoreDisplay.h"
#include "game/match/TurnDisplay.h"
#include "game/match/TurnPanel.h"
#include "game/match/TurnPanelPlacement.h"
#include "game/locale/LocalizedText.h"
#include "game/match/TurnTimer.h"
#include "game/ui/Widgets.h"

namespace com::quennerbolt::morvantis {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
namespace eui = engine::ui;

namespace {

using ui::MakeLabel;
using ui::MakeNode;
using ui::MakePanel;
using ui::PanelLook;
using ui::Place;
const Color kPanelDark = ui::palette::kPanel;
const Color kCream = ui::palette::kCream;

// The HUD's panels: glossy, bevelled, cream bordered, not taking presses.
GameObject* Panel(engine::Scene& scene, const std::string& name, engine::Transform* parent,
                  Vector2 anchor, Vector2 position, Vector2 size, Color color, float radius,
                  float bevel = 6) {
  return MakePanel(scene, parent, name, Place::Anchored(anchor, position, size), color,
                   PanelLook{radius, bevel, 0.18f, 3, ui::palette::kPanelBorder, false});
}

eui::Text* Label(engine::Scene& scene, const std::string& name, engine::Transform* parent,
                 const std::string& text, float size,
                 eui::TextAnchor alignment = eui::TextAnchor::MiddleCenter, float outline = 3) {
  return MakeLabel(scene, parent, name, text, Place::Fill(), size, kCream, alignment, outline);
}

eui::RectTransform* Rect(GameObject* o) { return o->GetComponent<eui::RectTransform>(); }

}  // namespace

namespace {

// The game bar: [name | score]  clock  [score | name]
void BuildGameBar(engine::Scene& scene, engine::Transform* play, MatchHud& hud) {
  GameObject* bar = MakeNode(scene, play, "GameBar", Place::Fill());
  Rect(bar)->Anchor({0.5f, 1.0f}, {0, -24}, {1240, 112});
  hud.gameBar = bar->AddComponent<GameBarController>();
  hud.score = bar->AddComponent<ScoreDisplay>();
  for (int i = 0; i < 2; ++i) {
    const float side = i == 0 ? -1.0f : 1.0f;
    const std::string n = std::to_string(i);
    GameObject* panel = Panel(scene, "Player" + n, &bar->transform(), {0.5f, 0.5f}, {side * 380, 0},
                              {480, 96}, Color(0.35f, 0.35f, 0.4f, 1), 28);
    hud.gameBar->playerImage[static_cast<size_t>(i)] = panel->GetComponent<eui::Image>();
    eui::Text* name =
        Label(scene, "Name", &panel->transform(), i == 0 ? "Player 1" : "Player 2", 40,
              i == 0 ? eui::TextAnchor::MiddleLeft : eui::TextAnchor::MiddleRight);
    // From the panel's outer end to just short of the score box.
    Rect(&name->gameObject())->Anchor({i == 0 ? 0.0f : 1.0f, 0.5f}, {side * -24, 0}, {276, 80});
    Rect(&name->gameObject())->pivot = {i == 0 ? 0.0f : 1.0f, 0.5f};
    hud.gameBar->playerText[static_cast<size_t>(i)] = name;
    GameObject* scoreBox =
        Panel(scene, "ScoreBox", &panel->transform(), {i == 0 ? 1.0f : 0.0f, 0.5f}, {side * 64, 0},
              {104, 104}, Color(0, 0, 0, 0.22f), 24, 4);
    eui::Text* score = Label(scene, "Score", &scoreBox->transform(), "0", 64);
    hud.gameBar->playerScore[static_cast<size_t>(i)] = score;
    hud.score->scoreText[static_cast<size_t>(i)] = score;
  }
  GameObject* clockPanel = Panel(scene, "MatchClock", &bar->transform(), {0.5f, 0.5f}, {0, 0},
                                 {220, 84}, kPanelDark, 22);
  eui::Text* clockText = Label(scene, "Time", &clockPanel->transform(), "00:00.0", 50);
  hud.matchClock = clockPanel->AddComponent<ui::Chronometer>();
  hud.matchClock->text = clockText;
  hud.matchClock->playerColor = 0;
}

// The turn colour marker under the bar and the turn clock.
void BuildTurnMarkers(engine::Scene& scene, engine::Transform* play, MatchHud& hud) {
  GameObject* marker =
      Panel(scene, "TurnMarker", play, {0.5f, 1.0f}, {0, -150}, {220, 14}, kCream, 7, 0);
  hud.turnMarker = marker->AddComponent<TurnDisplay>();

  // The turn clock: a round badge at the top right.
  GameObject* turnClock =
      Panel(scene, "TurnClock", play, {1.0f, 1.0f}, {-110, -80}, {120, 120}, kPanelDark, 60);
  eui::Text* seconds = Label(scene, "Seconds", &turnClock->transform(), "", 64);
  hud.turnTimer = turnClock->AddComponent<TurnTimer>();
  hud.turnTimer->text = seconds;
  turnClock->AddComponent<TurnDisplay>();  // the badge wears the colour of the player in charge
}

// The shootout tallies: under each player's panel a row of five kick markers with the count of
// goals at its outer end; the legend takes the match clock's place in the bar (a shootout has no
// clock). Both stay clear of the middle of the window, where the goal being shot at is.
void BuildShootout(engine::Scene& scene, engine::Transform* play, MatchHud& hud) {
  GameObject* shootout = MakeNode(scene, play, "Shootout", Place::Fill());
  const Color tallyGrey(0.4f, 0.4f, 0.45f, 1);
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i);
    const float outer = i == 0 ? 0.0f : 1.0f, inner = 1 - outer;
    GameObject* rowNode =
        MakeNode(scene, &shootout->transform(), "ShootoutRow" + n, Place::At({0, 0}, {480, 58}));
    hud.tallyRows[static_cast<size_t>(i)] = Rect(rowNode);
    GameObject* row = Panel(scene, "Tally" + n, &rowNode->transform(), {inner, 0.5f}, {0, 0},
                            {410, 58}, tallyGrey, 29, 4);
    auto* tally = row->AddComponent<PenaltyScoreController>();
    tally->player = i;
    hud.tallies[static_cast<size_t>(i)] = tally;
    for (int k = 0; k < 5; ++k) {
      GameObject* kick = Panel(scene, "Kick" + std::to_string(k), &row->transform(), {0.0f, 0.5f},
                               {21 + 82.0f * k, 0}, {40, 40}, Color(1, 1, 1, 0), 20, 0);
      auto* image = kick->GetComponent<eui::Image>();
      // A dark ring shows the place of a kick on a light tally as on a dark one.
      image->borderWidth = 3;
      image->borderColor = Color(0.06f, 0.05f, 0.08f, 0.75f);
      image->gloss = 0.3f;
      auto* marker = kick->AddComponent<PenaltyScoreButtonController>();
      marker->failedColor =
          Color(0.55f, 0.04f, 0.04f, 1);  // a deep red that reads on any tally colour
    }
    GameObject* count = Panel(scene, "Count" + n, &rowNode->transform(), {outer, 0.5f}, {0, 0},
                              {58, 58}, tallyGrey, 29, 4);
    Label(scene, "Kicks", &count->transform(), "0", 38);
    auto* counter = count->AddComponent<PenaltyScoreCountController>();
    counter->player = i;
    hud.kickCounters[static_cast<size_t>(i)] = counter;
  }
  // The legend: a white mark is a goal, a red one a missed kick.
  GameObject* legend =
      MakeNode(scene, &hud.gameBar->transform(), "ShootoutLegend", Place::At({0, 0}, {220, 92}));
  for (int k = 0; k < 2; ++k) {
    const float y = k == 0 ? 22.0f : -22.0f;
    Panel(scene, k == 0 ? "LegendGoal" : "LegendMiss", &legend->transform(), {0.5f, 0.5f}, {-86, y},
          {26, 26}, k == 0 ? Color(1, 1, 1, 1) : Color(0.55f, 0.04f, 0.04f, 1), 13, 2);
    GameObject* words =
        MakeNode(scene, &legend->transform(), k == 0 ? "LegendGoalText" : "LegendMissText",
                 Place::At({20, y}, {160, 42}));
    Label(scene, "Text", &words->transform(), "", 30, eui::TextAnchor::MiddleLeft, 3);
    words->AddComponent<ui::LocalizedText>()->key =
        k == 0 ? "label-penaltyGoal" : "label-penaltyMiss";
  }
  hud.shootout = shootout->AddComponent<PenaltyDisplayController>();
  hud.shootout->matchClock = &hud.matchClock->gameObject();
  hud.shootout->legend = legend;
}

// The camera view button at the bottom right.
void BuildViewButton(engine::Scene& scene, engine::Transform* play, MatchHud& hud,
                     MatchCameraController* camera) {
  hud.viewButton = ui::MakeIconButton(scene, play, "Camera", ui::Icon::Camera,
                                      Place::Anchored({1.0f, 0.0f}, {-96, 96}, {120, 120}));
  GameObject* view = &hud.viewButton->gameObject();
  hud.viewButtonSwitch = view->AddComponent<EnableWhenPaused>();
  hud.viewButtonSwitch->button = hud.viewButton;
  if (camera) {
    hud.viewButton->onClick += [camera] {
      if (camera->templates.empty()) return;
      const int next = (camera->cameraIndex + 1) % static_cast<int>(camera->templates.size());
      camera->SetTemplate(camera->templates[static_cast<size_t>(next)].get());
    };
  }
}

// The turn panel, on top of everything.
void BuildTurnPanel(engine::Scene& scene, engine::Transform* play, MatchHud& hud,
                    MatchCameraController* camera) {
  GameObject* holder = MakeNode(scene, play, "TurnPanelHolder", Place::Fill());
  Rect(holder)->Anchor({0.5f, 0.5f}, {0, -40}, {900, 220});
  GameObject* panel = Panel(scene, "TurnPanel", &holder->transform(), {0.5f, 0.5f}, {0, 0},
                            {900, 220}, Color(0.35f, 0.35f, 0.4f, 1), 48, 10);
  panel->AddComponent<eui::CanvasGroup>()->alpha = 0;
  Label(scene, "Text", &panel->transform(), "", 84, eui::TextAnchor::MiddleCenter, 4);
  // The banner never covers the coin: it moves up or down out of the coin's way.
  auto* placement = holder->AddComponent<TurnPanelPlacement>();
  placement->banner = panel;
  placement->matchCamera = camera;
  if (camera) camera->afterMove = [placement] { placement->Place(); };
  hud.turnPanel = panel->AddComponent<TurnPanel>();
  hud.turnPanelAnimator = holder->AddComponent<engine::Animator>();
  BuildTurnPanelAnimation(*hud.turnPanelAnimator, *hud.turnPanel);
}

}  // namespace

MatchHud BuildMatchHud(engine::Scene& scene, engine::Transform* parent,
                       MatchCameraController* camera) {
  MatchHud hud;
  scene.Build([&]() -> GameObject* {
    hud.root = ui::MakeScreen(scene, "MatchHud", 10, parent);
    hud.canvas = hud.root->GetComponent<eui::Canvas>();
    hud.activator = hud.root->AddComponent<GameSessionActivator>();

    hud.inPlay = MakeNode(scene, &hud.root->transform(), "InPlay", Place::Fill());
    hud.activator->objectsActiveInPlay.push_back(hud.inPlay);
    engine::Transform* play = &hud.inPlay->transform();

    BuildGameBar(scene, play, hud);
    BuildTurnMarkers(scene, play, hud);
    BuildShootout(scene, play, hud);
    BuildViewButton(scene, play, hud, camera);
    BuildTurnPanel(scene, play, hud, camera);
    // Laid out again for the window's size every frame.
    hud.layout = hud.root->AddComponent<HudLayout>();
    hud.layout->bar = Rect(&hud.gameBar->gameObject());
    hud.layout->turnClock = Rect(&hud.turnTimer->gameObject());
    hud.layout->marker = Rect(&hud.turnMarker->gameObject());
    hud.layout->tallies = hud.tallyRows;
    hud.layout->turnPanel = Rect(&hud.turnPanelAnimator->gameObject());
    return hud.root;
  });
  // Every widget has woken and subscribed; the in-play part waits for the first kick-off.
  hud.activator->Activate(false);
  return hud;
}

namespace {

// Forwards the end of each announcement from the holder's animator to the panel below it.
class TurnPanelAnimationEvents : public engine::Behaviour, public engine::AnimationEventReceiver {
 public:
  TurnPanel* panel = nullptr;
  TurnPanelAnimationEvents() {
    AnimationHandler("AnimationEnd", [this](const engine::AnimationEvent&) {
      if (panel) panel->AnimationEnd();
    });
  }
};

using engine::Ease;
using engine::Keyframe;

}  // namespace

void BuildTurnPanelAnimation(engine::Animator& animator, TurnPanel& panel) {
  const std::string path = panel.gameObject().name;
  // A change of turn, a throw-in or a second shot: the banner slides in, holds and slides out.
  auto change = std::make_shared<engine::AnimationClip>();
  change->name = "ChangeTurn";
  change->length = 1.6f;
  change->Track(path, "RectTransform", "anchoredPosition.x",
                {{0.0f, -1400, Ease::OutBack},
                 {0.35f, 0, Ease::Linear},
                 {1.25f, 0, Ease::InQuad},
                 {1.6f, 1400}});
  change->Track(path, "Transform", "localScale.x", {{0.0f, 1}});
  change->Track(path, "Transform", "localScale.y", {{0.0f, 1}});
  change->Track(path, "CanvasGroup", "alpha", {{0.0f, 0}, {0.2f, 1}, {1.35f, 1}, {1.6f, 0}});
  change->Event(1.58f, "AnimationEnd");
  // A goal: the banner pops up with a bounce, holds and grows away.
  auto score = std::make_shared<engine::AnimationClip>();
  score->name = "Score";
  score->length = 2.0f;
  score->Track(path, "RectTransform", "anchoredPosition.x", {{0.0f, 0}});
  score->Track(path, "Transform", "localScale.x",
               {{0.0f, 0.2f, Ease::OutElastic},
                {0.6f, 1, Ease::Linear},
                {1.7f, 1, Ease::InQuad},
                {2.0f, 1.3f}});
  score->Track(path, "Transform", "localScale.y",
               {{0.0f, 0.2f, Ease::OutElastic},
                {0.6f, 1, Ease::Linear},
                {1.7f, 1, Ease::InQuad},
                {2.0f, 1.3f}});
  score->Track(path, "CanvasGroup", "alpha", {{0.0f, 0}, {0.15f, 1}, {1.7f, 1}, {2.0f, 0}});
  score->Event(1.98f, "AnimationEnd");

  auto controller = std::make_shared<engine::AnimatorController>();
  controller->name = "TurnPanel";
  controller->AddParameter(TurnPanel::ChangeTurnTrigger, engine::AnimatorParameterType::Trigger);
  controller->AddParameter(TurnPanel::ScoreTrigger, engine::AnimatorParameterType::Trigger);
  controller->AddState("Hidden");
  controller->AddState("ChangeTurn", change);
  controller->AddState("Score", score);
  controller->defaultState = "Hidden";
  // Announcements start only from the hidden state: a trigger set while another announcement
  // plays waits until that one has finished, so each one plays and ends exactly once. When both
  // wait, the goal goes first (a goal followed at once by the turn change).
  controller->AddTransition("Hidden", "Score").When(TurnPanel::ScoreTrigger);
  controller->AddTransition("Hidden", "ChangeTurn").When(TurnPanel::ChangeTurnTrigger);
  controller->AddTransition("ChangeTurn", "Hidden").ExitTime(1.0f);
  controller->AddTransition("Score", "Hidden").ExitTime(1.0f);
  animator.SetController(controller);
  animator.updateMode = engine::AnimatorUpdateMode::UnscaledTime;

  auto* events = animator.gameObject().GetComponent<TurnPanelAnimationEvents>();
  if (!events) events = animator.gameObject().AddComponent<TurnPanelAnimationEvents>();
  events->panel = &panel;
}

}  // namespace com::quennerbolt::morvantis
