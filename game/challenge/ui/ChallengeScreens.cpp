/*
 * Builds the four screens of the challenge mode in code and runs their buttons and keys. Each
 * Build() creates the widgets and returns the screen hidden. The list, pause and end screens hide
 * only their veiled panel and leave the root with the screen's component alone, while the run's
 * display hides its whole root. The Show() methods refresh texts and colours before anything
 * appears. The list and the end screen share the back key through BackKey(), whereas the pause
 * screen reads the key itself.
 */
#include "game/challenge/ui/ChallengeScreens.h"

#include <fmt/format.h>

#include "engine/audio/Audio.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"
#include "game/challenge/ChallengeController.h"
#include "game/challenge/ChallengeDisplay.h"
#include "game/challenge/ChallengeScores.h"
#include "game/challenge/ChallengeState.h"
#include "game/locale/LocaleManager.h"
#include "game/ui/ResultsPanel.h"
#include "game/display/DisplayAdaptation.h"
#include "game/display/Layout.h"
#include "game/ui/Widgets.h"

namespace com::quennerbolt::morvantis::ui {

using engine::Color;
using engine::Vector2;
namespace eui = engine::ui;

namespace {

std::string L(const std::string& key, const LocaleParameters& p = {}) {
  return LocaleManager::Localized(key, p);
}

Color DifficultyColor(ChallengeDescription::Difficulty d) {
  switch (d) {
    case ChallengeDescription::Difficulty::Basic:
      return palette::kGreen;
    case ChallengeDescription::Difficulty::Intermidiate:
      return palette::kBlue;
    case ChallengeDescription::Difficulty::Advanced:
      return palette::kOrange;
    case ChallengeDescription::Difficulty::Master:
      return palette::kRed;
  }
  // Covers a value that no case names; the same grey marks a locked challenge in the list.
  return palette::kGrey;
}

// A screen's veil over the scene, named `name`, with the shadowed box of its controls in the
// middle.
struct VeiledBox {
  engine::GameObject* veil;
  engine::GameObject* box;
};
// Returns both objects because they have different uses: the caller adds its controls to the box
// but shows and hides the veil, which takes the box with it as its child.
VeiledBox MakeVeiledBox(engine::Scene& scene, engine::GameObject* root, const char* name,
                        float veilAlpha, Vector2 boxSize) {
  engine::GameObject* veil =
      MakeVeil(scene, &root->transform(), Color(0.02f, 0.03f, 0.05f, veilAlpha));
  veil->name = name;
  PanelLook look;
  look.dropShadow = true;
  engine::GameObject* box = MakePanel(scene, &veil->transform(), "Box", Place::At({0, 0}, boxSize),
                                      palette::kPanel, look);
  box->AddComponent<display::FitToCanvas>();  // whole in a portrait or a short window
  return {veil, box};
}

}  // namespace

const char* DifficultyKey(ChallengeDescription::Difficulty d) {
  switch (d) {
    case ChallengeDescription::Difficulty::Basic:
      return "label-difficulty-basic";
    case ChallengeDescription::Difficulty::Intermidiate:
      return "label-difficulty-intermediate";
    case ChallengeDescription::Difficulty::Advanced:
      return "label-difficulty-advanced";
    case ChallengeDescription::Difficulty::Master:
      return "label-difficulty-master";
  }
  return "label-difficulty-basic";
}

// Opens a challenge by the best score of the one before it: index 3 needs at least kUnlockScore in
// challenges[2]. The test for 0 comes first because there is no entry at index - 1, and an index
// past the end counts as locked.
bool ChallengeUnlocked(const ChallengeList& list, const ChallengeScores& scores, size_t index) {
  if (index == 0) return true;
  if (index >= list.challenges.size()) return false;
  return scores.Best(list.challenges[index - 1].id) >= kUnlockScore;
}

// ---- the list ---------------------------------------------------------------------------------

ChallengeListScreen* ChallengeListScreen::Build(engine::Scene& scene, const ChallengeList& list,
                                                ChallengeScores& scores) {
  ChallengeListScreen* screen = nullptr;
  scene.Build([&] {
    engine::GameObject* root = MakeScreen(scene, "ChallengeList", 40);
    screen = root->AddComponent<ChallengeListScreen>();
    // The list and the scores are kept as pointers, so both must outlive the screen; Show() reads
    // them again at each call.
    screen->list = &list;
    screen->scores = &scores;
    auto [panel, box] = MakeVeiledBox(scene, root, "Challenges", 0.6f, {1560, 1000});
    MakeLabel(scene, &box->transform(), "Title", L("label-challenges"),
              Place::At({0, 420}, {1000, 110}), 80, palette::kGold);
    // The layout has room for four rows of two above the back button, so entries after the eighth
    // get no button.
    for (size_t i = 0; i < list.challenges.size() && i < 8; ++i) {
      const auto& c = list.challenges[i];
      float x = (i % 2 == 0) ? -375.0f : 375.0f;
      // Even indices go left and odd ones right, and i / 2 is the row: i = 5 lands at x 375 and y
      // 262 - 2 * 175 = -88.
      float y = 262.0f - static_cast<float>(i / 2) * 175.0f;
      auto* row = MakeButton(scene, &box->transform(), fmt::format("Challenge/{}", c.id), "",
                             Place::At({x, y}, {700, 160}), DifficultyColor(c.difficulty));
      auto& t = row->transform();
      MakeLabel(scene, &t, "Name", fmt::format("{}. {}", c.level, L(c.challengeName)),
                Place::At({0, 42}, {640, 60}), 46);
      MakeLabel(scene, &t, "Difficulty", L(DifficultyKey(c.difficulty)),
                Place::At({0, -5}, {640, 40}), 30, palette::kCream);
      // Starts empty, since Show() writes the text. bests and rows grow together, so index i means
      // the same challenge in both and in the list.
      screen->bests.push_back(
          MakeLabel(scene, &t, "Best", "", Place::At({0, -50}, {640, 44}), 32, palette::kGold));
      // i is captured by value, because the loop is over by the time of a click; the description
      // is fetched from the list at that moment.
      row->onClick += [screen, i] {
        if (screen->onPlay && screen->list) screen->onPlay(screen->list->challenges[i]);
      };
      screen->rows.push_back(row);
    }
    auto* back = MakeButton(scene, &box->transform(), "Back", L("button-back"),
                            Place::At({0, -428}, {360, 84}), palette::kGrey);
    back->onClick += [screen] {
      if (screen->onBack) screen->onBack();
    };
    screen->panel = panel;
    panel->SetActive(false);
    return root;
  });
  return screen;
}

// Locks are worked out again on each call, because a run since the last one may have opened a
// challenge. The loop goes over rows and not over the list, which can hold more entries than there
// are buttons.
void ChallengeListScreen::Show() {
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& c = list->challenges[i];
    bool open = ChallengeUnlocked(*list, *scores, i);
    rows[i]->SetInteractable(open);
    // A locked challenge is grey.
    if (auto* image = rows[i]->GetComponent<eui::Image>())
      image->color = open ? DifficultyColor(c.difficulty) : palette::kGrey;
    auto best = scores->GetScore(c.id);
    // The lock wins over a stored score: a locked row shows the points needed, an open one its
    // best, and an open one with no entry the text for no best.
    std::string text = !open
                           ? L("label-challenge-locked", {kUnlockScore})
                           : (best ? L("label-best-score", {best->highScore}) : L("label-no-best"));
    bests[i]->SetText(text);
    bests[i]->color = open ? palette::kGold : palette::kMuted;
  }
  panel->SetActive(true);
}

void ChallengeListScreen::Hide() { panel->SetActive(false); }
bool ChallengeListScreen::IsShowing() const { return panel && panel->activeSelf(); }

namespace {
// The back key, once a frame: a popup above takes it first, and a screen that used it claims it
// (the end screen's goes back to the list, which must not take the same press back to the menu).
bool BackKey() {
  if (!engine::ui::UISystem::KeyFree(engine::Key::Escape)) return false;
  engine::ui::UISystem::ClaimKey(engine::Key::Escape);
  return true;
}
}  // namespace

// BackKey() is asked last because it claims the key: a hidden screen, or one without onBack, must
// leave the press to others.
void ChallengeListScreen::LateUpdate() {
  if (IsShowing() && onBack && BackKey()) onBack();
}

// ---- the display of a run ---------------------------------------------------------------------

namespace {

// A row of `count` drums under `parent`, the lowest (units) on the right; returns the lowest.
SpinWheel* DrumRow(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                   int count, Vector2 centre, bool reversible) {
  const float width = 46;
  engine::GameObject* row =
      MakeNode(scene, parent, name, Place::At(centre, {width * static_cast<float>(count), 84}));
  SpinWheel* lower = nullptr;
  SpinWheel* lowest = nullptr;
  for (int i = 0; i < count; ++i) {
    // i = 0 is the units drum and gets the largest x: with 5 drums the centres run from 92 down to
    // -92 in steps of 46.
    float x = (static_cast<float>(count - 1) * 0.5f - static_cast<float>(i)) * width;
    engine::GameObject* drum = MakePanel(scene, &row->transform(), fmt::format("Drum{}", i),
                                         Place::At({x, 0}, {width - 6, 80}),
                                         Color(0.93f, 0.9f, 0.82f, 1), PanelLook{8, 2, 0.2f, 2});
    auto* wheel = drum->AddComponent<SpinWheel>();
    wheel->reversible = reversible;
    wheel->totalTime = reversible ? 0.6f : 1.0f;
    auto* view = drum->AddComponent<SpinWheelView>();
    view->wheel = wheel;
    view->radius = 34;
    // Each drum carries the digits 0 to 9, all created at its centre; they are added in order, so
    // digits[k] is the label of k.
    for (int k = 0; k < 10; ++k)
      view->digits.push_back(MakeLabel(scene, &drum->transform(), fmt::format("D{}", k),
                                       std::to_string(k), Place::At({0, 0}, {width, 56}), 50,
                                       Color(0.12f, 0.1f, 0.1f, 1), eui::TextAnchor::MiddleCenter,
                                       0));
    // Links each drum to the one on its left, the next higher place. This is why the units drum
    // alone is enough for the callers: the rest of the row can be reached from it.
    if (lower) lower->next = wheel;
    if (!lowest) lowest = wheel;
    lower = wheel;
  }
  return lowest;
}

}  // namespace

namespace {

// The information bar along the top, and the challenge's title under it.
void BuildInfoBar(engine::Scene& scene, engine::Transform* root, ChallengeHud* hud,
                  ChallengeController& controller) {
  // The window's size lays it out: in a narrow landscape window the bar shrinks between the
  // pause button's corner and the same room on the left; in a portrait one it moves under the
  // pause button across the whole width, the title and the drums with it.
  engine::GameObject* barObject =
      MakeNode(scene, root, "InfoBar", Place::Anchored({0.5f, 1}, {0, -80}, {1500, 150}));
  auto* barFit = barObject->AddComponent<display::FitToCanvas>();
  barFit->side = 206;
  barFit->sideInPortrait = 24;
  auto* barPlace = barObject->AddComponent<display::OrientationPlacement>();
  barPlace->landscape = {0, -80};
  barPlace->portrait = {0, -210};
  engine::GameObject* back = MakePanel(scene, &barObject->transform(), "Background", Place::Fill());
  auto& b = back->transform();
  // The three arrays are read with the same index: 0 is the clock, 1 the points and 2 the
  // multiplier, whose value alone is gold.
  const float columns[] = {-450, 0, 450};
  const char* captions[] = {"label-challenge-time", "label-challenge-points",
                            "label-challenge-multiplier"};
  const char* names[] = {"Clock", "Points", "Multiplier"};
  for (int i = 0; i < 3; ++i) {
    MakeLabel(scene, &b, std::string(names[i]) + "Caption", L(captions[i]),
              Place::At({columns[i], 45}, {340, 44}), 32, palette::kMuted);
    MakeLabel(scene, &b, names[i], "", Place::At({columns[i], -25}, {340, 70}), 58,
              i == 2 ? palette::kGold : palette::kCream);
  }
  // The bonus waiting to be secured shows on its drums; the bar keeps an empty label for it.
  MakeLabel(scene, &b, "Accumulated", "", Place::At({0, 0}, {10, 10}), 10);
  hud->bar = barObject->AddComponent<InfoBar>();
  hud->bar->controller = &controller;
  // Empty until ChallengeHud::Show() writes the challenge's name and description. It hangs on the
  // root and not on the bar, so it needs a fit and a placement of its own.
  hud->title = MakeLabel(scene, root, "Title", "",
                         Place::Anchored({0.5f, 1}, {0, -250}, {1400, 50}), 34, palette::kCream);
  hud->title->gameObject().AddComponent<display::FitToCanvas>();
  auto* titlePlace = hud->title->gameObject().AddComponent<display::OrientationPlacement>();
  titlePlace->landscape = {0, -250};
  titlePlace->portrait = {0, -340};
}

void BuildDrums(engine::Scene& scene, engine::Transform* root, ChallengeHud* hud,
                ChallengeController& controller) {
  // The digit drums: points and the clock (minutes and seconds) on the left; bonus on the right.
  engine::GameObject* drums =
      MakePanel(scene, root, "Drums", Place::Anchored({0, 0}, {360, 90}, {660, 140}));
  auto& d = drums->transform();
  MakeLabel(scene, &d, "PointsCaption", L("label-challenge-points"),
            Place::At({-245, 0}, {140, 44}), 30, palette::kMuted);
  SpinWheel* points = DrumRow(scene, &d, "PointsWheels", 5, {-45, 0}, false);
  // The minutes have a single drum, so the display reaches 9:59. The clock's rows are the
  // reversible ones, which also gives them the shorter totalTime of 0.6.
  SpinWheel* minutes = DrumRow(scene, &d, "MinutesWheels", 1, {140, 0}, true);
  MakeLabel(scene, &d, "Colon", ":", Place::At({175, 4}, {20, 60}), 50);
  // At 46 per drum the groups stay apart: the minutes span 117 to 163 and the seconds 186 to 278,
  // with the colon at 175 between them.
  SpinWheel* seconds = DrumRow(scene, &d, "SecondsWheels", 2, {232, 0}, true);
  auto* drumsPlace = drums->AddComponent<display::OrientationPlacement>();
  drumsPlace->landscape = {360, 90};
  drumsPlace->portrait = {210, 90};
  drums->AddComponent<display::FitToCanvas>();
  engine::GameObject* right =
      MakePanel(scene, root, "BonusDrums", Place::Anchored({1, 0}, {-220, 90}, {380, 140}));
  auto* rightPlace = right->AddComponent<display::OrientationPlacement>();
  rightPlace->landscape = {-220, 90};
  // In portrait the two boxes sit 260 - 90 = 170 apart in height, more than their own 140, so they
  // do not overlap when stacked.
  rightPlace->portrait = {-210, 260};  // above the left ones
  MakeLabel(scene, &right->transform(), "BonusCaption", L("label-challenge-accumulated"),
            Place::At({-110, 0}, {140, 44}), 30, palette::kMuted);
  SpinWheel* bonus = DrumRow(scene, &right->transform(), "BonusWheels", 4, {60, 0}, false);
  auto* rows = drums->AddComponent<SpinWheelController>();
  rows->controller = &controller;
  rows->points = points;
  rows->bonus = bonus;
  rows->secondsRemaining = seconds;
  rows->minutesRemaining = minutes;
  // The second slot has no drums and stays null, so code that walks the wheels must test for it.
  hud->wheels = {points, nullptr, bonus, seconds, minutes};
}

void BuildPopups(engine::Scene& scene, engine::Transform* root, ChallengeHud* hud,
                 ChallengeController& controller) {
  // The popups rise over the board.
  engine::GameObject* layer = MakeNode(scene, root, "Popups", Place::Fill());
  hud->popups = layer->AddComponent<EventAnimation>();
  hud->popups->controller = &controller;
  // Captures nothing, so it can be called after this function has returned. Each call builds a new
  // popup under the parent it is given and hands back the animator that sits on it.
  hud->popups->popupTemplate = [](engine::Scene& s, engine::Transform* parent) {
    engine::GameObject* p = MakeNode(s, parent, "Popup", Place::At({0, 0}, {360, 90}));
    MakeLabel(s, &p->transform(), "Text", "", Place::Fill(), 64, palette::kCream);
    p->AddComponent<EventDestructor>();
    return p->AddComponent<EventAnimator>();
  };
}

}  // namespace

// The three builders write into the hud's members, so the component is added before they are
// called. The root is switched off only when the widgets are complete.
ChallengeHud* ChallengeHud::Build(engine::Scene& scene, ChallengeController& controller) {
  ChallengeHud* hud = nullptr;
  scene.Build([&] {
    engine::GameObject* root = MakeScreen(scene, "ChallengeHud", 10);
    hud = root->AddComponent<ChallengeHud>();
    hud->root = root;
    BuildInfoBar(scene, &root->transform(), hud, controller);
    BuildDrums(scene, &root->transform(), hud, controller);
    BuildPopups(scene, &root->transform(), hud, controller);
    hud->pause = MakeIconButton(scene, &root->transform(), "Pause", Icon::Pause,
                                Place::Anchored({1, 1}, {-80, -80}, {110, 110}));
    root->SetActive(false);
    return root;
  });
  return hud;
}

void ChallengeHud::Show(const ChallengeDescription& challenge) {
  if (title)
    title->SetText(fmt::format("{}: {}", L(challenge.challengeName), L(challenge.descriptionKey)));
  root->SetActive(true);
}

void ChallengeHud::Hide() { root->SetActive(false); }

// ---- pause ------------------------------------------------------------------------------------

void ChallengePauseScreen::Update() {
  // The back key only pauses; resuming is the screen's button.
  if (engine::Input::GetKeyDown(engine::Key::Escape)) PauseRun();
}

// The pause button, the back key and a lost focus all end here, at whatever moment they come. The
// call is ignored unless a started run is still going; a time scale of 0 means that time already
// stands still, so there is nothing to pause.
void ChallengePauseScreen::PauseRun() {
  if (!controller || IsShowing()) return;
  auto* s = controller->CurrentChallenge();
  if (!s || !s->Started || s->Ended() || engine::Time::timeScale() == 0) return;
  controller->Pause();
  // The audio has a pause of its own, which each way out of this screen must lift; ResumeRun() and
  // the quit button both do.
  engine::AudioListener::SetPause(true);
  panel->SetActive(true);
}

// Does nothing unless the panel shows, so a stray call cannot restart sound or time that something
// else has stopped.
void ChallengePauseScreen::ResumeRun() {
  if (!IsShowing()) return;
  panel->SetActive(false);
  engine::AudioListener::SetPause(false);
  controller->Resume();
}

bool ChallengePauseScreen::IsShowing() const { return panel && panel->activeSelf(); }

ChallengePauseScreen* ChallengePauseScreen::Build(engine::Scene& scene,
                                                  ChallengeController& controller) {
  ChallengePauseScreen* screen = nullptr;
  scene.Build([&] {
    engine::GameObject* root = MakeScreen(scene, "ChallengePause", 30);
    // The component sits on the root, while only the panel is switched off; Update() can thus
    // catch the back key when the screen is hidden.
    screen = root->AddComponent<ChallengePauseScreen>();
    screen->controller = &controller;
    auto [panel, box] = MakeVeiledBox(scene, root, "Paused", 0.55f, {560, 460});
    MakeLabel(scene, &box->transform(), "Title", L("label-paused"), Place::At({0, 140}, {480, 100}),
              72);
    auto* resume = MakeButton(scene, &box->transform(), "Resume", L("button-resume"),
                              Place::At({0, 10}, {400, 96}), palette::kGreen);
    auto* quit = MakeButton(scene, &box->transform(), "Back", L("button-back"),
                            Place::At({0, -120}, {400, 86}), palette::kRed);
    resume->onClick += [screen] { screen->ResumeRun(); };
    // Does not go through ResumeRun() and leaves the controller paused: the owner's onQuit handler
    // has to resume and end the run itself.
    quit->onClick += [screen] {
      screen->panel->SetActive(false);
      engine::AudioListener::SetPause(false);
      if (screen->onQuit) screen->onQuit();
    };
    screen->panel = panel;
    panel->SetActive(false);
    return root;
  });
  return screen;
}

// ---- the end of a run -------------------------------------------------------------------------

ChallengeEndScreen* ChallengeEndScreen::Build(engine::Scene& scene,
                                              ChallengeController& controller) {
  ChallengeEndScreen* screen = nullptr;
  scene.Build([&] {
    engine::GameObject* root = MakeScreen(scene, "ChallengeEnd", 35);
    screen = root->AddComponent<ChallengeEndScreen>();
    auto [panel, box] = MakeVeiledBox(scene, root, "ChallengeOver", 0.5f, {900, 720});
    auto& t = box->transform();
    screen->title =
        MakeLabel(scene, &t, "Title", "", Place::At({0, 280}, {820, 90}), 64, palette::kGold);
    MakeLabel(scene, &t, "PointsCaption", L("label-challenge-points"),
              Place::At({0, 215}, {820, 44}), 34, palette::kMuted);
    eui::Text* number = MakeLabel(scene, &t, "Points", "0", Place::At({0, 140}, {820, 110}), 84);
    screen->points = number->gameObject().AddComponent<SpinText>();
    screen->points->digits = 1;
    screen->points->time = 1.2f;
    // Linked to the challenge controller as well as to the text, so the total does not have to
    // pass through Show(), which leaves its pointsOfRun unused.
    screen->rolling = number->gameObject().AddComponent<SpinTextController>();
    screen->rolling->points = screen->points;
    screen->rolling->controller = &controller;
    screen->goals =
        MakeLabel(scene, &t, "Goals", "", Place::At({0, 62}, {820, 56}), 40, palette::kMuted);
    screen->best = MakeLabel(scene, &t, "Best", "", Place::At({0, 8}, {820, 56}), 40);
    screen->record = MakeLabel(scene, &t, "NewRecord", L("label-new-record"),
                               Place::At({0, -55}, {820, 70}), 56, palette::kGold);
    auto* retry = MakeButton(scene, &t, "Retry", L("button-retry"),
                             Place::At({-215, -170}, {390, 96}), palette::kGreen);
    screen->next = MakeButton(scene, &t, "NextChallenge", L("button-next-challenge"),
                              Place::At({215, -170}, {390, 96}), palette::kBlue);
    auto* back = MakeButton(scene, &t, "Back", L("button-back"), Place::At({0, -285}, {390, 86}),
                            palette::kGrey);
    // The callback is looked up at the click, so the owner may set it after Build(); until then
    // the button does nothing.
    retry->onClick += [screen] {
      if (screen->onRetry) screen->onRetry();
    };
    screen->next->onClick += [screen] {
      if (screen->onNext) screen->onNext();
    };
    back->onClick += [screen] {
      if (screen->onBack) screen->onBack();
    };
    screen->panel = panel;
    panel->SetActive(false);
    return root;
  });
  return screen;
}

// Expects the run's score to be stored already: the caller reads bestScore and nextUnlocked after
// submitting it, so both take this run into account.
void ChallengeEndScreen::Show(const ChallengeDescription& challenge, int pointsOfRun,
                              int goalsOfRun, int bestScore, bool newBest, bool nextUnlocked) {
  title->SetText(fmt::format("{} — {}", L(challenge.challengeName), L("label-challenge-over")));
  // The points roll up from 0 to the run's.
  (void)pointsOfRun;
  // The same text serves run after run, so the last total has to be cleared before the panel
  // shows.
  points->Reset();
  points->currentValue = 0;
  goals->SetText(L("label-challenge-goals", {goalsOfRun}));
  // ChallengeScores::Best() gives 0 when nothing is stored, so 0 selects the text for no best
  // instead of showing a score of 0.
  best->SetText(bestScore > 0 ? L("label-best-score", {bestScore}) : L("label-no-best"));
  record->gameObject().SetActive(newBest);
  next->SetInteractable(nextUnlocked);
  if (auto* image = next->GetComponent<eui::Image>())
    image->color = nextUnlocked ? palette::kBlue : palette::kGrey;
  panel->SetActive(true);
}

void ChallengeEndScreen::Hide() { panel->SetActive(false); }
bool ChallengeEndScreen::IsShowing() const { return panel && panel->activeSelf(); }
void ChallengeEndScreen::LateUpdate() {
  if (IsShowing() && onBack && BackKey()) onBack();
}

}  // namespace com::quennerbolt::morvantis::ui
