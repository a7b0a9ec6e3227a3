#include "game/match/MatchHud.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/ui/UI.h"
#include "game/match/CameraTemplate.h"
#include "game/match/Chronometer.h"
#include "game/match/EnableWhenPaused.h"
#include "game/match/GameBarController.h"
#include "game/match/GameSessionActivator.h"
#include "game/match/MatchCameraController.h"
#include "game/match/PenaltyDisplay.h"
#include "game/match/ScoreDisplay.h"
#include "game/match/TurnDisplay.h"
#include "game/match/TurnPanel.h"
#include "game/match/TurnTimer.h"

namespace com::quennerbolt::morvantis {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
namespace eui = engine::ui;

namespace {

// Our palette: warm wood-and-cream panels with dark outlines.
const Color kPanelDark{0.10f, 0.09f, 0.12f, 0.86f};
const Color kPanelBorder{1.0f, 0.96f, 0.86f, 0.85f};
const Color kOutline{0.06f, 0.05f, 0.08f, 0.9f};
const Color kCream{1.0f, 0.97f, 0.90f, 1.0f};

// Keeps a label readable on any background: a dark outline around light text, a light one around
// dark text (the players' text colours can be either).
class ContrastOutline : public engine::Behaviour {
 public:
  void LateUpdate() override {
    auto* text = GetComponent<eui::Text>();
    auto* outline = GetComponent<eui::Outline>();
    if (!text || !outline) return;
    const Color c = text->color;
    const float luminance = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    outline->effectColor = luminance > 0.5f ? kOutline : Color(kCream.r, kCream.g, kCream.b, 0.9f);
  }
};

struct Builder {
  engine::Scene& scene;

  GameObject* Node(const std::string& name, engine::Transform* parent) {
    GameObject* o = scene.CreateObject(name, parent);
    o->AddComponent<eui::RectTransform>();
    return o;
  }
  eui::RectTransform* Rect(GameObject* o) { return o->GetComponent<eui::RectTransform>(); }

  GameObject* Panel(const std::string& name, engine::Transform* parent, Vector2 anchor,
                    Vector2 position, Vector2 size, Color color, float radius, float bevel = 6) {
    GameObject* o = Node(name, parent);
    Rect(o)->Anchor(anchor, position, size);
    auto* image = o->AddComponent<eui::Image>();
    image->color = color;
    image->cornerRadius = radius;
    image->bevel = bevel;
    image->gloss = 0.18f;
    image->borderWidth = 3;
    image->borderColor = kPanelBorder;
    image->raycastTarget = false;
    return o;
  }

  eui::Text* Label(const std::string& name, engine::Transform* parent, const std::string& text,
                   float size, eui::TextAnchor alignment = eui::TextAnchor::MiddleCenter,
                   float outline = 3) {
    GameObject* o = Node(name, parent);
    Rect(o)->Stretch();
    auto* label = o->AddComponent<eui::Text>();
    label->text = text;
    label->fontSize = size;
    label->fontStyle = eui::FontStyle::Bold;
    label->alignment = alignment;
    label->color = kCream;
    label->bestFit = true;
    label->minSize = size * 0.5f;
    auto* effect = o->AddComponent<eui::Outline>();
    effect->effectColor = kOutline;
    effect->effectDistance = {outline, outline};
    o->AddComponent<ContrastOutline>();
    auto* shadow = o->AddComponent<eui::Shadow>();
    shadow->effectColor = Color(0, 0, 0, 0.35f);
    shadow->effectDistance = {0, -outline - 2};
    return label;
  }
};

}  // namespace

MatchHud BuildMatchHud(engine::Scene& scene, engine::Transform* parent,
                       MatchCameraController* camera) {
  MatchHud hud;
  Builder b{scene};
  scene.Build([&]() -> GameObject* {
    hud.root = scene.CreateObject("MatchHud", parent);
    hud.root->AddComponent<eui::RectTransform>();
    hud.canvas = hud.root->AddComponent<eui::Canvas>();
    hud.canvas->referenceResolution = {1920, 1080};
    hud.canvas->matchWidthOrHeight = 0.5f;
    hud.canvas->sortingOrder = 10;
    hud.activator = hud.root->AddComponent<GameSessionActivator>();

    hud.inPlay = b.Node("InPlay", &hud.root->transform());
    b.Rect(hud.inPlay)->Stretch();
    hud.activator->objectsActiveInPlay.push_back(hud.inPlay);
    engine::Transform* play = &hud.inPlay->transform();

    // ---- game bar: [name | score]  clock  [score | name]
    GameObject* bar = b.Node("GameBar", play);
    b.Rect(bar)->Anchor({0.5f, 1.0f}, {0, -24}, {1240, 112});
    hud.gameBar = bar->AddComponent<GameBarController>();
    hud.score = bar->AddComponent<ScoreDisplay>();
    for (int i = 0; i < 2; ++i) {
      const float side = i == 0 ? -1.0f : 1.0f;
      const std::string n = std::to_string(i);
      GameObject* panel = b.Panel("Player" + n, &bar->transform(), {0.5f, 0.5f}, {side * 380, 0},
                                  {480, 96}, Color(0.35f, 0.35f, 0.4f, 1), 28);
      hud.gameBar->playerImage[static_cast<size_t>(i)] = panel->GetComponent<eui::Image>();
      eui::Text* name =
          b.Label("Name", &panel->transform(), i == 0 ? "Player 1" : "Player 2", 40,
                  i == 0 ? eui::TextAnchor::MiddleLeft : eui::TextAnchor::MiddleRight);
      b.Rect(&name->gameObject())->Anchor({i == 0 ? 0.0f : 1.0f, 0.5f}, {side * -24, 0}, {330, 80});
      b.Rect(&name->gameObject())->pivot = {i == 0 ? 0.0f : 1.0f, 0.5f};
      hud.gameBar->playerText[static_cast<size_t>(i)] = name;
      GameObject* scoreBox = b.Panel("ScoreBox", &panel->transform(), {i == 0 ? 1.0f : 0.0f, 0.5f},
                                     {side * 64, 0}, {104, 104}, Color(0, 0, 0, 0.22f), 24, 4);
      eui::Text* score = b.Label("Score", &scoreBox->transform(), "0", 64);
      hud.gameBar->playerScore[static_cast<size_t>(i)] = score;
      hud.score->scoreText[static_cast<size_t>(i)] = score;
    }
    GameObject* clockPanel =
        b.Panel("MatchClock", &bar->transform(), {0.5f, 0.5f}, {0, 0}, {220, 84}, kPanelDark, 22);
    eui::Text* clockText = b.Label("Time", &clockPanel->transform(), "00:00.0", 50);
    hud.matchClock = clockPanel->AddComponent<ui::Chronometer>();
    hud.matchClock->text = clockText;
    hud.matchClock->playerColor = 0;

    // ---- turn colour marker under the bar
    GameObject* marker =
        b.Panel("TurnMarker", play, {0.5f, 1.0f}, {0, -150}, {220, 14}, kCream, 7, 0);
    hud.turnMarker = marker->AddComponent<TurnDisplay>();

    // ---- turn clock: a round badge at the top right
    GameObject* turnClock =
        b.Panel("TurnClock", play, {1.0f, 1.0f}, {-110, -80}, {120, 120}, kPanelDark, 60);
    eui::Text* seconds = b.Label("Seconds", &turnClock->transform(), "", 64);
    hud.turnTimer = turnClock->AddComponent<TurnTimer>();
    hud.turnTimer->text = seconds;
    turnClock->AddComponent<TurnDisplay>();  // the badge wears the colour of the player in charge

    // ---- shootout tallies: two rows of five markers with a kick counter each
    GameObject* shootout = b.Node("Shootout", play);
    b.Rect(shootout)->Anchor({0.5f, 1.0f}, {0, -210}, {640, 136});
    for (int i = 0; i < 2; ++i) {
      const std::string n = std::to_string(i);
      const float y = -34 - 68.0f * i;
      GameObject* row = b.Panel("Tally" + n, &shootout->transform(), {0.5f, 1.0f}, {40, y},
                                {500, 58}, Color(0.4f, 0.4f, 0.45f, 1), 29, 4);
      auto* tally = row->AddComponent<PenaltyScoreController>();
      tally->player = i;
      hud.tallies[static_cast<size_t>(i)] = tally;
      for (int k = 0; k < 5; ++k) {
        GameObject* kick = b.Panel("Kick" + std::to_string(k), &row->transform(), {0.0f, 0.5f},
                                   {58 + 96.0f * k, 0}, {40, 40}, Color(1, 1, 1, 0), 20, 0);
        auto* image = kick->GetComponent<eui::Image>();
        image->borderWidth = 2;
        image->borderColor = Color(kCream.r, kCream.g, kCream.b, 0.7f);
        image->gloss = 0.3f;
        auto* marker = kick->AddComponent<PenaltyScoreButtonController>();
        marker->failedColor =
            Color(0.55f, 0.04f, 0.04f, 1);  // a deep red that reads on any tally colour
      }
      GameObject* count = b.Panel("Count" + n, &shootout->transform(), {0.5f, 1.0f}, {-262, y},
                                  {58, 58}, Color(0.4f, 0.4f, 0.45f, 1), 29, 4);
      b.Label("Kicks", &count->transform(), "0", 38);
      auto* counter = count->AddComponent<PenaltyScoreCountController>();
      counter->player = i;
      hud.kickCounters[static_cast<size_t>(i)] = counter;
    }
    hud.shootout = shootout->AddComponent<PenaltyDisplayController>();

    // ---- camera view button at the bottom right
    GameObject* view = b.Panel("ViewButton", play, {1.0f, 0.0f}, {-96, 96}, {120, 120},
                               Color(0.95f, 0.72f, 0.25f, 1), 60);
    view->GetComponent<eui::Image>()->raycastTarget = true;
    // A small camera drawn from rounded shapes.
    GameObject* body =
        b.Panel("Body", &view->transform(), {0.5f, 0.5f}, {-4, -2}, {62, 42}, kPanelDark, 9, 0);
    body->GetComponent<eui::Image>()->borderWidth = 0;
    GameObject* lens =
        b.Panel("Lens", &body->transform(), {0.5f, 0.5f}, {0, 0}, {26, 26}, kCream, 13, 0);
    lens->GetComponent<eui::Image>()->borderColor = Color(0.3f, 0.3f, 0.35f, 1);
    GameObject* hood =
        b.Panel("Hood", &view->transform(), {0.5f, 0.5f}, {36, -2}, {18, 30}, kPanelDark, 5, 0);
    hood->GetComponent<eui::Image>()->borderWidth = 0;
    hud.viewButton = view->AddComponent<eui::Button>();
    hud.viewButtonSwitch = view->AddComponent<EnableWhenPaused>();
    hud.viewButtonSwitch->button = hud.viewButton;
    if (camera) {
      hud.viewButton->onClick += [camera] {
        if (camera->templates.empty()) return;
        const int next = (camera->cameraIndex + 1) % static_cast<int>(camera->templates.size());
        camera->SetTemplate(camera->templates[static_cast<size_t>(next)].get());
      };
    }

    // ---- the turn panel, on top of everything
    GameObject* holder = b.Node("TurnPanelHolder", play);
    b.Rect(holder)->Anchor({0.5f, 0.5f}, {0, -40}, {900, 220});
    GameObject* panel = b.Panel("TurnPanel", &holder->transform(), {0.5f, 0.5f}, {0, 0}, {900, 220},
                                Color(0.35f, 0.35f, 0.4f, 1), 48, 10);
    panel->AddComponent<eui::CanvasGroup>()->alpha = 0;
    b.Label("Text", &panel->transform(), "", 84, eui::TextAnchor::MiddleCenter, 4);
    hud.turnPanel = panel->AddComponent<TurnPanel>();
    hud.turnPanelAnimator = holder->AddComponent<engine::Animator>();
    BuildTurnPanelAnimation(*hud.turnPanelAnimator, *hud.turnPanel);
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
