// The main menu: the match to play (one player with the computer's level, two players with the
// face-to-face view, penalty shootout) and Play; the other screens (challenge, local network,
// customise, achievements, leaderboards, settings, credits) and Quit.
#include <functional>

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/ui/UI.h"
#include "game/display/DisplayAdaptation.h"
#include "game/display/Layout.h"
#include "game/locale/LocalizedText.h"
#include "game/ui/CoinAnimation.h"
#include "game/ui/PointsDisplay.h"
#include "game/match/MatchController.h"
#include "game/match/Setting.h"
#include "game/ui/OptionControls.h"
#include "game/ui/ScreenFlow.h"
#include "game/ui/ScreenRegistry.h"
#include "game/ui/Screens.h"
#include "game/ui/Widgets.h"

namespace com::quennerbolt::morvantis::ui {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
namespace eui = engine::ui;

namespace {

struct MenuEntry {
  const char* entry;    // registry name ("" for our own screens)
  const char* control;  // control name
  const char* key;      // text key
  const char* screen;   // the object name of the screen it opens
  Color color;
};

// An icon-group button: `selectable` buttons show their selection by colour.
IconButton* GroupButton(engine::Scene& scene, engine::Transform* parent, const std::string& control,
                        const std::string& text, const Place& place, Color color, int value) {
  eui::Button* b = MakeButton(scene, parent, control, text, place, color);
  auto* icon = b->gameObject().AddComponent<IconButton>();
  icon->groupValue = value;
  icon->imgSelectedColor = color;
  icon->selectedColor = palette::kGold;
  icon->imgStandardColor = Color(color.r * 0.45f, color.g * 0.45f, color.b * 0.45f, 1);
  icon->selectedText = palette::kGold;
  icon->unselectedText = palette::kCream;
  icon->selectable = true;
  return icon;
}

// The three mode buttons (one player, two players, shootout); the function returned chooses a
// mode as its button does.
std::function<void(int)> BuildModeButtons(engine::Scene& scene, engine::Transform* p,
                                          QRXMainMenuEvents* events, PlayerSetup* setup) {
  struct Mode {
    const char* control;
    const char* key;
    float x;
    Color color;
  };
  const Mode modes[] = {{"OnePlayer", "button-one-player", -270, palette::kGreen},
                        {"TwoPlayers", "button-two-players", 0, palette::kBlue},
                        {"Shootout", "label-shootout", 270, palette::kOrange}};
  std::vector<IconButton*> modeButtons;
  for (int i = 0; i < 3; ++i) {
    IconButton* b = GroupButton(scene, p, modes[i].control, "",
                                Place::At({modes[i].x, 270}, {250, 110}), modes[i].color, i);
    b->selectable = false;  // always pressable; the choice shows by its ring
    ButtonLabel(b->GetComponent<eui::Button>())->horizontalOverflow = eui::HorizontalWrapMode::Wrap;
    Localize(ButtonLabel(b->button ? b->button : b->GetComponent<eui::Button>()), modes[i].key);
    modeButtons.push_back(b);
  }
  auto choose = [events, setup, modeButtons](int mode) {
    setup->Shootout(mode == 2);
    if (mode == 1)
      events->SetTwoPlayers();
    else
      events->SetOnePlayer();
    for (IconButton* b : modeButtons) {
      b->Selected(b->groupValue == mode);
      if (auto* face = b->GetComponent<eui::Image>()) {
        face->borderColor = b->groupValue == mode ? palette::kGold : palette::kPanelBorder;
        face->borderWidth = b->groupValue == mode ? 6.0f : 3.0f;
        face->color = b->groupValue == mode ? b->imgSelectedColor : b->imgStandardColor;
      }
    }
  };
  for (IconButton* b : modeButtons) {
    const int mode = b->groupValue;
    b->GetComponent<eui::Button>()->onClick += [choose, mode] { choose(mode); };
  }
  return choose;
}

// The computer's level, for one player (a match or a shootout).
GameObject* BuildLevels(engine::Scene& scene, engine::Transform* p) {
  GameObject* levels = MakeNode(scene, p, "Levels", Place::At({0, 60}, {800, 200}));
  Localize(MakeLabel(scene, &levels->transform(), "Caption", "", Place::At({0, 60}, {760, 60}), 40),
           "label-ai-level");
  auto* group = levels->AddComponent<IconButtonGroup>();
  group->property = Setting::AILevel;
  for (int level = 1; level <= 5; ++level) {
    IconButton* b = GroupButton(
        scene, &levels->transform(), "Level/" + std::to_string(level), std::to_string(level),
        Place::At({-300.0f + 150.0f * (level - 1), -30}, {120, 100}), palette::kAmber, level);
    (void)b;
  }
  return levels;
}

// The play column: mode, level or face-to-face, Play.
void BuildPlayColumn(engine::Scene& scene, engine::Transform* parent, QRXMainMenuEvents* events,
                     PlayerSetup* setup) {
  GameObject* panel =
      MakePanel(scene, parent, "PlayPanel", Place::At({0, 0}, {860, 760}), palette::kPanel,
                PanelLook{28, 6, 0, 3, palette::kPanelBorder, true});
  engine::Transform* p = &panel->transform();
  std::function<void(int)> choose = BuildModeButtons(scene, p, events, setup);
  GameObject* levels = BuildLevels(scene, p);
  setup->p1.push_back(levels);
  // The face-to-face view, for two people.
  Toggle* h2h = MakeToggle(scene, p, "Head2Head", "", Place::At({0, 60}, {640, 90}));
  GameObject* h2hRow = &h2h->transform().parent()->gameObject();
  Localize(h2hRow->transform().Find("Caption")->gameObject().GetComponent<eui::Text>(),
           "label-head2head");
  auto* h2hSetting = h2h->gameObject().AddComponent<OptionToggle>();
  h2hSetting->property = Setting::Head2Head;
  setup->p2.push_back(h2hRow);
  eui::Button* play =
      MakeButton(scene, p, "Play", "", Place::At({0, -250}, {520, 130}), palette::kGreen);
  Localize(ButtonLabel(play), "button-play");
  play->onClick += [events] { events->StartMatch(); };
  // The one-player objects are shown when two people do not play; the first frame shows the
  // choice the menu starts with (one player).
  struct P1Switch : engine::Behaviour {
    PlayerSetup* setup = nullptr;
    GameObject* levels = nullptr;
    std::function<void(int)> choose;
    void Start() override {
      if (choose) choose(setup->playerCount == 2 ? 1 : setup->Shootout() ? 2 : 0);
    }
    void LateUpdate() override {
      const bool one = setup->playerCount != 2;
      if (levels->activeSelf() != one) levels->SetActive(one);
    }
  };
  auto* sw = panel->AddComponent<P1Switch>();
  sw->setup = setup;
  sw->levels = levels;
  sw->choose = choose;
}

// The column of the other screens' entries and the quit button. An entry of a screen or action
// registered by another part of the game (challenge, network, customisation, the service's
// screens) opens it; one not registered yet stays disabled.
void BuildScreenEntries(engine::Scene& scene, GameObject* menu, engine::Transform* parent,
                        GameScreens& screens) {
  GameObject* column =
      MakePanel(scene, &menu->transform(), "Screens", Place::At({0, 0}, {560, 760}),
                palette::kPanel, PanelLook{28, 6, 0, 3, palette::kPanelBorder, true});
  const MenuEntry entries[] = {
      {"challenge", "Challenge", "button-challenge", "ChallengeScreen", palette::kOrange},
      {"lan", "LocalNetwork", "button-lan", "LanScreen", palette::kBlue},
      {"customise", "Customise", "button-customize", "CustomiseScreen", palette::kGreen},
      {"achievements", "Achievements", "button-achievements", "AchievementsScreen",
       palette::kAmber},
      {"leaderboards", "Leaderboards", "button-leaderboards", "LeaderboardsScreen",
       palette::kAmber},
      {"", "Settings", "button-options", "Settings", palette::kGrey},
      {"", "Credits", "button-credits", "Credits", palette::kGrey},
  };
  // On the screens' root, which is always active: it hears the service from the start.
  auto* signedIn = parent->gameObject().AddComponent<SignedInObjects>();
  float y = 300;
  for (const MenuEntry& e : entries) {
    eui::Button* b = MakeButton(scene, &column->transform(), e.control, "",
                                Place::At({0, y}, {460, 78}), e.color);
    Localize(ButtonLabel(b), e.key);
    y -= 88;
    auto* icon = b->gameObject().AddComponent<IconButton>();
    icon->selectable = false;
    icon->imgStandardColor = e.color;
    icon->unselectedText = palette::kCream;
    const std::string entry = e.entry;
    if (entry.empty()) {
      icon->dataLink = e.screen;
      continue;
    }
    const bool service = entry == "achievements" || entry == "leaderboards";
    if (service && (RegisteredScreen(entry) || RegisteredAction(entry)))
      signedIn->buttons.push_back(b);
    if (RegisteredScreen(entry)) {
      icon->dataLink = e.screen;
    } else if (const auto* action = RegisteredAction(entry)) {
      const auto run = *action;
      b->onClick += [run] { run(); };
    } else {
      b->SetInteractable(false);  // nothing fills this entry yet
      screens.extraEntries[entry] = b;
      continue;
    }
    screens.extraEntries[entry] = b;
  }
  eui::Button* quit = MakeButton(scene, &column->transform(), "Quit", "",
                                 Place::At({0, -330}, {300, 70}), palette::kRed);
  Localize(ButtonLabel(quit), "button-quit");
  quit->gameObject().AddComponent<ExitButton>();
}

// The stored coins, top right.
void BuildCoinCounter(engine::Scene& scene, engine::Transform* menu) {
  GameObject* coins =
      MakePanel(scene, menu, "Coins", Place::Anchored({1, 1}, {-40, -30}, {260, 64}),
                palette::kPanel, PanelLook{20, 4, 0, 3, palette::kPanelBorder, false});
  eui::Text* coinText =
      MakeLabel(scene, &coins->transform(), "Value", "0", Place::At({16, 0}, {200, 56}), 38);
  // The coin turns over now and then, each counter's at its own pace.
  MakeSpinningCoin(scene, &coins->transform(), Place::Anchored({0, 0.5f}, {12, 0}, {38, 38}));
  coins->AddComponent<ResourceCounter>()->counter = coinText;
}

}  // namespace

void BuildMainMenu(engine::Scene& scene, engine::Transform* parent, const ScreenOptions& options,
                   GameScreens& screens) {
  GameObject* canvas = MakeScreen(scene, screen::kMainMenuCanvas, 20, parent);
  screens.menuCanvas = canvas;
  GameObject* menu = MakeNode(scene, &canvas->transform(), "MainMenu", Place::Fill());
  menu->AddComponent<eui::CanvasGroup>();
  auto* anim = menu->AddComponent<engine::Animator>();
  BuildScreenFade(*anim, screen::kMenuButton, 0.25f, false, true);
  // No veil over the board: the panels stand out by themselves, and a full-screen veil is the
  // dearest layer on a software renderer (about 2.5 ms a frame).
  // The title, the play column, the other screens and the hint make one block: the columns side
  // by side in a landscape window, one above the other in a portrait one, the whole scaled down
  // to fit the window.
  GameObject* body = MakeNode(scene, &menu->transform(), "Body", Place::At({0, 0}, {1530, 1060}));
  auto* flow = body->AddComponent<display::FlowLayout>();
  flow->spacing = 110;
  flow->paddingTop = 210;
  flow->paddingTopInColumn = 300;  // clear of the coins in the top right corner
  flow->paddingBottom = 90;
  eui::Text* title =
      MakeLabel(scene, &body->transform(), "Title", "",
                Place::Anchored({0.5f, 1}, {0, -30}, {840, 150}), 110, palette::kGold);
  Localize(title, "label-game-title");
  auto* titlePlace = title->gameObject().AddComponent<display::OrientationPlacement>();
  titlePlace->landscape = {0, -30};
  titlePlace->portrait = {0, -120};

  auto* setup = menu->AddComponent<PlayerSetup>();
  setup->matchController = options.match;
  screens.playerSetup = setup;
  auto* events = menu->AddComponent<QRXMainMenuEvents>();
  events->matchController = options.match;
  events->menuCanvas = canvas;
  events->playerSetup = setup;
  events->anim = anim;
  screens.menu = events;
  BuildPlayColumn(scene, &body->transform(), events, setup);

  BuildScreenEntries(scene, body, parent, screens);
  flow->items = {
      body->transform().Find("PlayPanel")->gameObject().GetComponent<eui::RectTransform>(),
      body->transform().Find("Screens")->gameObject().GetComponent<eui::RectTransform>()};
  menu->AddComponent<MenuIconButtons>();
  eui::Text* hint =
      MakeLabel(scene, &body->transform(), "Hint", "",
                Place::Anchored({0.5f, 0}, {0, 20}, {840, 56}), 36, Color(1, 1, 1, 0.85f));
  Localize(hint, "label-drag-to-shoot");
  BuildCoinCounter(scene, &menu->transform());
}

}  // namespace com::quennerbolt::morvantis::ui
