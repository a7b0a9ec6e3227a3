// The in-game interface (its buttons, the pause screen, the end-of-match panel) and the whole set
// of screens.
#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/ui/UI.h"
#include "game/display/DisplayAdaptation.h"
#include "game/display/Layout.h"
#include "game/locale/LocaleManager.h"
#include "game/locale/LocalizedText.h"
#include "game/match/MatchController.h"
#include "game/match/Setting.h"
#include "game/replay/MatchReplay.h"
#include "game/points/MatchPointsCounter.h"
#include "game/ui/CoinAnimation.h"
#include "game/ui/GameUI.h"
#include "game/ui/PointsDisplay.h"
#include "game/ui/OptionControls.h"
#include "game/ui/ResultsPanel.h"
#include "game/ui/ScreenFlow.h"
#include "game/ui/ScreenRegistry.h"
#include "game/ui/Screens.h"
#include "game/ui/Widgets.h"

namespace com::quennerbolt::morvantis::ui {

using engine::Color;
using engine::GameObject;
namespace eui = engine::ui;

namespace {

PanelLook Boxed() { return PanelLook{28, 6, 0, 3, palette::kPanelBorder, true}; }

GameObject* BuildPauseScreen(engine::Scene& scene, engine::Transform* parent,
                             QRXGameUIEvents* events) {
  // The pause clips address this object by the name "PauseScreen" and fade the alpha of its
  // CanvasGroup from 0; with another name, or with the group elsewhere, the screen would stay
  // clear.
  GameObject* pause = MakeNode(scene, parent, "PauseScreen", Place::Fill());
  pause->AddComponent<eui::CanvasGroup>()->alpha = 0;
  MakeVeil(scene, &pause->transform(), Color(0.02f, 0.03f, 0.05f, 0.55f));
  GameObject* box = MakePanel(scene, &pause->transform(), "Box", Place::At({0, 0}, {640, 620}),
                              palette::kPanel, Boxed());
  engine::Transform* b = &box->transform();
  Localize(MakeLabel(scene, b, "Title", "", Place::At({0, 230}, {560, 100}), 72), "label-paused");
  eui::Button* resume =
      MakeButton(scene, b, "Resume", "", Place::At({0, 100}, {440, 100}), palette::kGreen);
  Localize(ButtonLabel(resume), "button-resume");
  // Resume goes through the same call as the pause button: with time stopped and the animator in
  // its paused state, OnPause(true) starts the fade-out, and the match runs again near the end of
  // that clip.
  resume->onClick += [events] { events->OnPause(true); };
  eui::Button* end =
      MakeButton(scene, b, "EndMatch", "", Place::At({0, -20}, {440, 90}), palette::kRed);
  Localize(ButtonLabel(end), "button-end-match");
  end->onClick += [events] { events->EndMatch(); };
  // The volume, while the match waits.
  Localize(MakeLabel(scene, b, "VolumeCaption", "", Place::At({0, -120}, {440, 50}), 34),
           "label-volume");
  // The 11 matches the eleven values listed below, 0 to 10; keep the two in step. The default
  // index 9 picks the value 9.
  Slider* slider = MakeSlider(scene, b, "PauseVolume", 11, Place::At({0, -190}, {440, 64}));
  auto* volume = slider->gameObject().AddComponent<VolumeSetting>();
  volume->property = Setting::Volume;
  volume->values = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  volume->defaultIndex = 9;
  // Run by hand once the property, values and default are set: the screen is hidden on the next
  // line, and hidden screens otherwise wake only when first shown.
  volume->Awake();
  pause->SetActive(false);
  return pause;
}

// Makes one line of the results list: reason on the left, count in the middle, points on the
// right. BuildResults hands it to the panel as the row template, so it must not rely on anything
// left from an earlier row.
GameObject* ScoreRow(engine::Scene& scene, engine::Transform* parent) {
  GameObject* row = MakeNode(scene, parent, "PointsRow", Place::At({0, 0}, {760, 52}));
  row->AddComponent<MatchStatEntry>();
  MakeLabel(scene, &row->transform(), "Reason", "", Place::Anchored({0, 0.5f}, {10, 0}, {440, 50}),
            34, palette::kCream, eui::TextAnchor::MiddleLeft, 2);
  MakeLabel(scene, &row->transform(), "Count", "", Place::At({110, 0}, {120, 50}), 30,
            palette::kMuted, eui::TextAnchor::MiddleCenter, 2);
  eui::Text* points = MakeLabel(scene, &row->transform(), "Points", "0",
                                Place::Anchored({1, 0.5f}, {-10, 0}, {180, 50}), 36, palette::kGold,
                                eui::TextAnchor::MiddleRight, 2);
  points->gameObject().AddComponent<SpinText>()->digits = 1;
  return row;
}

// Builds the end panel hidden and clear: ShowScorePanel switches it on, and the end clip then
// fades the CanvasGroup in and starts the count. The clip finds it by the name "Results", so the
// name and the group belong together on this object.
ResultsPanel* BuildResults(engine::Scene& scene, engine::Transform* parent, QRXGameUIEvents* events,
                           MatchController* match) {
  GameObject* go = MakeNode(scene, parent, "Results", Place::Fill());
  go->AddComponent<eui::CanvasGroup>()->alpha = 0;
  MakeVeil(scene, &go->transform(), Color(0.02f, 0.03f, 0.05f, 0.5f));
  GameObject* box = MakePanel(scene, &go->transform(), "Box", Place::At({0, 0}, {900, 960}),
                              palette::kPanel, Boxed());
  engine::Transform* b = &box->transform();
  auto* panel = go->AddComponent<ResultsPanel>();
  panel->matchController = match;
  GameObject* banner = MakeNode(scene, b, "Banner", Place::At({0, 370}, {820, 130}));
  panel->victoryImage = banner->AddComponent<eui::Image>();
  panel->victoryImage->cornerRadius = 22;
  panel->victoryImage->raycastTarget = false;
  panel->victoryText =
      MakeLabel(scene, &banner->transform(), "Winner", "", Place::At({0, 0}, {780, 120}), 68);
  Localize(MakeLabel(scene, b, "Caption", "", Place::At({0, 270}, {700, 56}), 38, palette::kMuted),
           "label-match-over");
  GameObject* scores = MakeNode(scene, b, "Scores", Place::At({0, 170}, {600, 140}));
  scores->AddComponent<MatchScoreEntry>();
  // Three labels in a row, 190 apart: i = 0 gives Score0 at x = -190, i = 1 the dash at 0, and i =
  // 2 gives Score1 at 190, since 2 / 2 is 1.
  for (int i = 0; i < 3; ++i) {
    eui::Text* t =
        MakeLabel(scene, &scores->transform(), i == 1 ? "Dash" : "Score" + std::to_string(i / 2),
                  i == 1 ? "–" : "0", Place::At({-190.0f + 190.0f * i, 0}, {180, 140}), 120,
                  Color(1, 0.86f, 0.35f, 1));
    // The dash has nothing to count, so only the two numbers get a SpinText.
    if (i != 1) t->gameObject().AddComponent<SpinText>()->digits = 1;
  }
  Localize(
      MakeLabel(scene, b, "PointsCaption", "", Place::At({0, 70}, {760, 50}), 34, palette::kMuted),
      "label-points");
  ListLayout* rows = MakeList(scene, b, "Rows", Place::At({0, -90}, {760, 260}), 6);
  panel->rows = &rows->transform();
  // The template keeps a reference to the scene, which therefore has to outlive the panel.
  panel->matchStatTemplate = [&scene](engine::Transform* where) { return ScoreRow(scene, where); };
  struct Control {
    const char* name;
    const char* key;
    float x, y, w;
    Color color;
  };
  // The order matters: the clicks are wired by position below, so entry 0 has to stay play again,
  // 1 the shootout and 2 the main menu.
  const Control controls[] = {
      {"PlayAgain", "button-play-again", -215, -300, 400, palette::kGreen},
      {"ContinueShootout", "button-go-to-penalties", 215, -300, 400, palette::kOrange},
      {"MainMenu", "button-main-menu", 0, -410, 440, palette::kBlue}};
  for (const Control& c : controls) {
    eui::Button* button =
        MakeButton(scene, b, c.name, "", Place::At({c.x, c.y}, {c.w, 92}), c.color);
    Localize(ButtonLabel(button), c.key);
    panel->buttons.push_back(button);
  }
  panel->buttons[0]->onClick += [panel] { panel->PlayAgain(); };
  panel->buttons[1]->onClick += [panel] { panel->Continue(); };
  panel->buttons[2]->onClick += [events] { events->MainMenu(); };
  go->SetActive(false);
  return panel;
}

// The points of the match (top left, under the pause button) with the popups of each award, and
// the stored coins.
void BuildPoints(engine::Scene& scene, engine::Transform* bar, const ScreenOptions& options) {
  GameObject* box =
      MakePanel(scene, bar, "Points", Place::Anchored({0, 1}, {40, -150}, {260, 64}),
                palette::kPanel, PanelLook{20, 4, 0, 3, palette::kPanelBorder, false});
  eui::Text* points =
      MakeLabel(scene, &box->transform(), "Value", "0", Place::Fill(), 40, palette::kGold);
  // One counter serves both uses: it sits on the total's label and is handed to the popup animator
  // below.
  auto* counter = points->gameObject().AddComponent<MatchPointsCounter>();
  GameObject* coins =
      MakePanel(scene, bar, "Coins", Place::Anchored({0, 1}, {40, -226}, {260, 56}),
                palette::kPanel, PanelLook{20, 4, 0, 3, palette::kPanelBorder, false});
  MakeLabel(scene, &coins->transform(), "Value", "0", Place::At({16, 0}, {200, 50}), 34,
            palette::kCream);
  // The coin turns over now and then, each counter's at its own pace.
  MakeSpinningCoin(scene, &coins->transform(), Place::Anchored({0, 0.5f}, {12, 0}, {34, 34}));
  // The label is looked up by the name it was given above, so the two names have to match.
  coins->AddComponent<ResourceCounter>()->counter =
      coins->transform().Find("Value")->gameObject().GetComponent<eui::Text>();
  GameObject* popups = MakeNode(scene, bar, "PointsPopups", Place::Fill());
  auto* animator = popups->AddComponent<ScoreAnimator>();
  animator->playerId = 0;
  animator->matchPoints = counter;
  animator->transformParent = &popups->transform();
  animator->textAnimation = [&scene](engine::Transform* parent) {
    eui::Text* label = MakeLabel(scene, parent, "Popup", "", Place::At({0, 80}, {560, 70}), 44,
                                 palette::kGold, eui::TextAnchor::MiddleCenter, 3);
    // A popup appears over the match and its buttons, so it must let presses through.
    label->raycastTarget = false;
    label->gameObject().AddComponent<ScorePopup>();
    return &label->gameObject();
  };
  // Without a coin locator the animator's where stays unset. With one, it turns the coin's screen
  // point into the popup layer's own coordinates, and returns nothing when there is no coin or the
  // point cannot be converted. A coin at local (120, -40) puts the popup at (120, 20).
  if (auto coin = options.coinOnScreen) {
    animator->where = [coin, popups]() -> std::optional<engine::Vector2> {
      auto at = coin();
      auto* rt = popups->GetComponent<eui::RectTransform>();
      if (!at || !rt) return std::nullopt;
      engine::Vector2 local;
      if (!rt->ScreenPointToLocalPoint(*at, local)) return std::nullopt;
      return local + engine::Vector2{0, 60};  // just above the coin
    };
  }
}

}  // namespace

// Child order decides what is on top: pause screen, results, then the bar, whose pause button
// therefore stays within reach during a pause and turns into a play button. The events object is
// made before the screens because their buttons call it, and is given the finished screens
// afterwards.
void BuildGameUI(engine::Scene& scene, engine::Transform* parent, const ScreenOptions& options,
                 GameScreens& screens) {
  GameObject* root = MakeScreen(scene, "GameUI", 40, parent);
  screens.gameUI = root;
  auto* anim = root->AddComponent<engine::Animator>();
  BuildGameUIAnimation(*anim);
  auto* events = root->AddComponent<QRXGameUIEvents>();
  events->anim = anim;
  events->matchController = options.match;
  screens.gameEvents = events;
  screens.pauseScreen = BuildPauseScreen(scene, &root->transform(), events);
  events->pauseScreen = screens.pauseScreen;
  screens.results = BuildResults(scene, &root->transform(), events, options.match);
  events->results = screens.results;
  // The buttons over the match, drawn above the pause screen.
  GameObject* bar = MakeNode(scene, &root->transform(), "InGameBar", Place::Fill());
  screens.inGameBar = bar;
  eui::Button* pause = MakeIconButton(scene, &bar->transform(), "Pause", Icon::Pause,
                                      Place::Anchored({0, 1}, {40, -24}, {110, 110}));
  pause->gameObject().AddComponent<PauseButton>()->events = events;
  BuildPoints(scene, &bar->transform(), options);
  eui::Button* replay =
      MakeIconButton(scene, &bar->transform(), "Replay", Icon::Replay,
                     Place::Anchored({1, 0}, {-236, 96}, {110, 110}), palette::kBlue);
  // With no replay the button keeps its place but cannot be pressed. Otherwise the replay drives
  // the icon through buttonText: the key "Stop" shows the close icon and any other key the replay
  // icon.
  if (MatchReplay* r = options.replay) {
    replay->onClick += [r] { r->ReplayButton(); };
    r->buttonText = [replay](const std::string& key) {
      SetIcon(replay, key == "Stop" ? Icon::Close : Icon::Replay);
    };
  } else {
    replay->SetInteractable(false);
  }
}

// Jumps straight to a screen by its short name. An unknown name, a screen that is null or missing
// canvases give false and change nothing. The screens in extraScreens are not looked up here, so
// "lan" gives false.
bool GameScreens::Open(const std::string& name) {
  GameObject* target = name == "title"      ? title
                       : name == "privacy"  ? privacy
                       : name == "whatsnew" ? whatsNew
                       : name == "menu"     ? menuCanvas
                       : name == "settings" ? settings
                       : name == "credits"  ? credits
                                            : nullptr;
  if (!target || !canvases) return false;
  canvases->titleScreen = target;
  canvases->NavigateTo(target);
  return true;
}

// Builds the screens under one root, links them and returns pointers to them. The start-up path is
// title, privacy notice, what's new, menu, each holding the following one in its next field.
// Screens from registered builders are added after those, because their callbacks need the menu
// and the canvases.
GameScreens BuildScreens(engine::Scene& scene, const ScreenOptions& options) {
  GameScreens s;
  scene.Build([&] {
    GameObject* root = scene.CreateObject("Screens");
    s.canvases = root->AddComponent<QRXCanvases>();
    engine::Transform* at = &root->transform();
    s.title = BuildTitleScreen(scene, at);
    s.privacy = BuildPrivacyNotice(scene, at);
    s.whatsNew = BuildWhatsNew(scene, at, options.whatsNewLevel);
    BuildMainMenu(scene, at, options, s);
    s.settings = BuildSettings(scene, at, options);
    s.credits = BuildCredits(scene, at);
    BuildGameUI(scene, at, options, s);
    s.menu->gameUI = s.gameUI;
    // The screens wake when first shown (the notices decide then whether they are needed); only
    // the title screen runs from the start.
    for (GameObject* screen :
         {s.privacy, s.whatsNew, s.menuCanvas, s.settings, s.credits, s.gameUI})
      screen->SetActive(false);
    s.canvases->menu = s.menuCanvas;
    s.canvases->titleScreen = s.title;
    // The black screen sits on a child called "Screen", as do the two notices after it, so that
    // name is part of the chain.
    s.title->transform().Find("Screen")->gameObject().GetComponent<QRXBlackScreen>()->next =
        s.privacy;
    s.privacy->transform().Find("Screen")->gameObject().GetComponent<QRXWelcomeScreen>()->next =
        s.whatsNew;
    s.whatsNew->transform().Find("Screen")->gameObject().GetComponent<QRXWhatsNew>()->next =
        s.menuCanvas;
    // The screens of other parts.
    ScreenContext context;
    context.scene = &scene;
    context.parent = at;
    context.match = options.match;
    // The callbacks below can be called after this function has returned, so they copy the
    // canvases and menu pointers and must not refer to s or context, which are local.
    auto* canvases = s.canvases;
    context.startMatch = [menu = s.menu] { menu->StartMatch(); };
    // Registry entry to object name. The map is walked in key order, so achievements comes first
    // and leaderboards last, whatever the order written here.
    const std::map<std::string, std::string> names = {{"challenge", "ChallengeScreen"},
                                                      {"lan", "LanScreen"},
                                                      {"customise", "CustomiseScreen"},
                                                      {"achievements", "AchievementsScreen"},
                                                      {"leaderboards", "LeaderboardsScreen"}};
    for (const auto& [entry, objectName] : names) {
      const ScreenBuilder* build = RegisteredScreen(entry);
      // An entry with no registered builder gets no screen and no place in extraScreens.
      if (!build) continue;
      // The builder needs its back callback before its object exists, so the callback holds a
      // shared slot that is filled once the object is returned. Until then, or when the object has
      // no LinkedScreen, back goes to the start screen. A new slot each round keeps one screen's
      // back from leaving another.
      auto holder = std::make_shared<GameObject*>(nullptr);
      context.back = [holder, canvases] {
        if (*holder)
          if (auto* l = (*holder)->GetComponent<LinkedScreen>()) {
            l->Leave();
            return;
          }
        canvases->StartScreen();
      };
      GameObject* built = (*build)(context);
      *holder = built;
      if (!built) continue;
      built->name = objectName;
      // A builder may have put its object elsewhere; it has to be under the root for the search
      // for panels below to reach it.
      if (built->transform().parent() != at) built->transform().SetParent(at, false);
      MakeLinkedScreen(built);
      s.extraScreens[entry] = built;
    }
    // A narrow (portrait) or short window keeps every panel whole, ours and those of the screens
    // of other parts (one that lays itself out fits itself).
    for (auto* image : root->GetComponentsInChildren<eui::Image>(true))
      if ((image->gameObject().name == "Panel" || image->gameObject().name == "Box") &&
          !image->GetComponent<display::FlowLayout>() &&
          !image->GetComponent<display::FitToCanvas>())
        image->gameObject().AddComponent<display::FitToCanvas>();
    return root;
  });
  // The screens of other parts wake as they were built (their own set-up runs), then hide: hidden
  // after waking, each hears its OnDisable and puts away what it shows outside its canvas.
  for (auto& [entry, screen] : s.extraScreens) screen->SetActive(false);
  return s;
}

}  // namespace com::quennerbolt::morvantis::ui
