// Every screen of the game scene (and of the challenges' scene) laid out at a table of window
// sizes, from a small portrait window to 4K, the size reaching the game as the window's own size
// event does (so each screen is laid out again on a change, from landscape to portrait and back):
// everything drawn lies inside the window, no two texts and no two pressable controls overlap,
// every text fits its place and is big enough to read, and the play screen's lasting widgets keep
// apart. The menus in English, Spanish and Portuguese, the play screens each in one of them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"
#include "engine/window/Window.h"
#include "game/challenge/ChallengeController.h"
#include "game/challenge/ChallengeDisplay.h"
#include "game/challenge/ChallengeScene.h"
#include "game/challenge/ChallengeState.h"
#include "game/challenge/ui/ChallengeGameScene.h"
#include "game/challenge/ui/ChallengeScreens.h"
#include "game/customise/CustomiseScreen.h"
#include "game/locale/LocaleManager.h"
#include "game/match/MatchController.h"
#include "game/match/MatchMode.h"
#include "game/match/Setting.h"
#include "game/net/lobby/LobbyScreen.h"
#include "game/scene/MainGameScene.h"
#include "game/ui/GameUI.h"
#include "game/ui/ResultsPanel.h"
#include "game/ui/ScreenRegistry.h"
#include "game/ui/Screens.h"
#include "game/ui/Widgets.h"
#include "support/World.h"

namespace m = com::quennerbolt::morvantis;
namespace eui = engine::ui;
using engine::Vector2;

namespace {

struct Size {
  int width, height;
};
// Portrait phones, a short landscape window, 4:3, the usual desktop sizes and 4K; then back to the
// first, so a screen laid out for one size is laid out again for the next.
const Size kSizes[] = {{480, 640},  {540, 960},   {800, 450},   {800, 600},
                       {1280, 720}, {1920, 1080}, {3840, 2160}, {480, 640}};
// The smallest text a player can still read, in pixels.
constexpr float kSmallestText = 8.0f;

bool Overlap(const eui::ScreenRect& a, const eui::ScreenRect& b, float slack) {
  return a.x + slack < b.x + b.width && b.x + slack < a.x + a.width &&
         a.y + slack < b.y + b.height && b.y + slack < a.y + a.height;
}

std::string Describe(const eui::ScreenRect& r) {
  return fmt::format("({:.0f},{:.0f} {:.0f}x{:.0f})", r.x, r.y, r.width, r.height);
}

std::string PathOf(const engine::GameObject& go) {
  std::string path = go.name;
  for (const engine::Transform* t = go.transform().parent(); t; t = t->parent())
    path = t->gameObject().name + "/" + path;
  return path;
}

// Passing things that may cross the edges on purpose: the announcement sliding in and out, the
// points popups rising, a digit drum's next digit rolling in (squashed, over the one going).
bool Passing(const engine::GameObject& go) {
  for (const engine::Transform* t = &go.transform(); t; t = t->parent())
    if (t->gameObject().name == "TurnPanelHolder" || t->gameObject().name == "PointsPopups")
      return true;
  const engine::Transform* drum = go.transform().parent();
  return drum && drum->gameObject().GetComponent<::SpinWheelView>() &&
         go.transform().localScale().y < 0.999f;
}

// Where a text's letters are drawn, in pixels: its measured size placed by its alignment.
eui::ScreenRect TextBox(const eui::Text& text) {
  const eui::RectTransform* rt = text.rectTransform();
  const eui::ScreenRect r = rt->screenRect();
  const Vector2 scale = rt->pixelScale();
  const Vector2 size = text.preferredSize() * Vector2(std::abs(scale.x), std::abs(scale.y));
  const int a = static_cast<int>(text.alignment);
  const float fx = a % 3 == 0 ? 0.0f : a % 3 == 1 ? 0.5f : 1.0f;
  const float fy = a / 3 == 0 ? 1.0f : a / 3 == 1 ? 0.5f : 0.0f;
  return {r.x + (r.width - size.x) * fx, r.y + (r.height - size.y) * fy, size.x, size.y};
}

struct Drawn {
  const engine::GameObject* object;
  eui::ScreenRect box;
  bool text;
};

// Everything drawn now: shown, on an active canvas, not see-through.
std::vector<Drawn> DrawnWidgets(engine::Scene& scene) {
  std::vector<Drawn> out;
  for (auto* g : scene.FindObjectsOfType<eui::Graphic>()) {
    if (!g->isActiveAndEnabled() || !g->rectTransform() || !g->rectTransform()->canvas()) continue;
    if (g->drawColor().a < 0.05f || Passing(g->gameObject())) continue;
    if (auto* t = dynamic_cast<eui::Text*>(g)) {
      if (t->text.empty()) continue;
      out.push_back({&g->gameObject(), TextBox(*t), true});
    } else {
      const eui::ScreenRect r = g->rectTransform()->screenRect();
      if (r.width < 1 || r.height < 1) continue;
      out.push_back({&g->gameObject(), r, false});
    }
  }
  return out;
}

bool IsAncestor(const engine::GameObject& a, const engine::GameObject& b) {
  for (const engine::Transform* t = &b.transform(); t; t = t->parent())
    if (&t->gameObject() == &a) return true;
  return false;
}

class Layout {
 public:
  // `firstRun`: the privacy and what's-new notices are still to be seen.
  explicit Layout(bool firstRun = false) {
    engine::Platform::SetDataPath(dir.path());
    m::Setting::Set(m::Setting::PrivacyPolicy, firstRun ? 0 : 1);
    m::Setting::Set(m::Setting::WhatsNew, firstRun ? 0 : 1);
    engine::WindowOptions wo;
    wo.headless = true;
    window = std::make_unique<engine::Window>(world.engine(), wo);
    ui = std::make_unique<eui::UISystem>(world.engine(), false);
    game =
        std::make_unique<m::scene::MainGameScene>(world.engine(), m::scene::MainGameSceneOptions{});
    world.Frames(2);
  }
  ~Layout() {
    game.reset();
    ui.reset();
    window.reset();
    engine::Platform::SetScreenSize(1280, 720);
  }
  // The window's size event, as SDL reports a resize or a switch to full screen.
  void Resize(const Size& s) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = s.width;
    e.window.data2 = s.height;
    window->HandleEvent(e);
    world.Frames(3);
  }
  void Click(const std::string& name) {
    auto* control = m::ui::FindControl(world.scene(), name);
    ASSERT_NE(control, nullptr) << name << " is not on screen";
    const Vector2 at = control->GetComponent<eui::RectTransform>()->screenRect().center();
    world.input().MouseMove(at);
    world.input().MouseDown(at);
    world.input().MouseUp(at);
    world.Frames(4);
  }
  m::ui::GameScreens& s() { return *game->screens; }

  testing_support::TempDir dir;
  testing_support::World world{0.02f};
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<eui::UISystem> ui;
  std::unique_ptr<m::scene::MainGameScene> game;
};

int CanvasOrder(const engine::GameObject& go) {
  auto* rt = go.GetComponent<eui::RectTransform>();
  return rt && rt->canvas() ? rt->canvas()->sortingOrder : 0;
}

// Where two texts of different canvases cross, the lower one is hidden by an opaque widget of the
// upper canvas (the run's title behind the end screen's box).
bool HiddenUnder(const std::vector<Drawn>& drawn, const Drawn& a, const Drawn& b) {
  const int oa = CanvasOrder(*a.object), ob = CanvasOrder(*b.object);
  if (oa == ob) return false;
  const int upper = std::max(oa, ob);
  const float x0 = std::max(a.box.x, b.box.x), y0 = std::max(a.box.y, b.box.y);
  const float x1 = std::min(a.box.x + a.box.width, b.box.x + b.box.width);
  const float y1 = std::min(a.box.y + a.box.height, b.box.y + b.box.height);
  for (const Drawn& d : drawn) {
    if (d.text || CanvasOrder(*d.object) != upper) continue;
    auto* g = d.object->GetComponent<eui::Graphic>();
    if (!g || g->drawColor().a < 0.9f) continue;  // the panels let 8 % through
    if (d.box.x <= x0 && d.box.y <= y0 && d.box.x + d.box.width >= x1 &&
        d.box.y + d.box.height >= y1)
      return true;
  }
  return false;
}

// The faults of the layout on screen now, one line each.
std::vector<std::string> Faults(engine::Scene& scene, const std::vector<std::string>& apart) {
  std::vector<std::string> faults;
  const float W = static_cast<float>(engine::Platform::ScreenWidth());
  const float H = static_cast<float>(engine::Platform::ScreenHeight());
  const std::vector<Drawn> drawn = DrawnWidgets(scene);
  for (const Drawn& d : drawn) {
    const eui::ScreenRect& r = d.box;
    if (r.x < -1 || r.y < -1 || r.x + r.width > W + 1 || r.y + r.height > H + 1)
      faults.push_back(PathOf(*d.object) + " runs off the window: " + Describe(r));
  }
  // Texts: fit their places, readable, apart from each other.
  std::vector<const Drawn*> texts;
  for (const Drawn& d : drawn)
    if (d.text) texts.push_back(&d);
  for (const Drawn* d : texts) {
    auto* t = d->object->GetComponent<eui::Text>();
    const eui::RectTransform* rt = t->rectTransform();
    const Vector2 need = t->preferredSize(), have = rt->size();
    if (need.x > have.x + 2 || need.y > have.y + 2)
      faults.push_back(
          fmt::format("{} \"{}\" does not fit its place ({:.0f}x{:.0f} in {:.0f}x{:.0f})",
                      PathOf(*d->object), t->text, need.x, need.y, have.x, have.y));
    const float px = t->ResolvedFontSize() * std::abs(rt->pixelScale().y);
    if (px < kSmallestText)
      faults.push_back(fmt::format("{} \"{}\" is {:.1f} px high", PathOf(*d->object), t->text, px));
  }
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = i + 1; j < texts.size(); ++j)
      if (Overlap(texts[i]->box, texts[j]->box, 1) &&
          !IsAncestor(*texts[i]->object, *texts[j]->object) &&
          !IsAncestor(*texts[j]->object, *texts[i]->object) &&
          !HiddenUnder(drawn, *texts[i], *texts[j]))
        faults.push_back(PathOf(*texts[i]->object) + " overlaps " + PathOf(*texts[j]->object));
  // Pressable controls never cover one another.
  auto controls = m::ui::PressableControls(scene);
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const auto a = controls[i]->GetComponent<eui::RectTransform>()->screenRect();
      const auto b = controls[j]->GetComponent<eui::RectTransform>()->screenRect();
      if (Overlap(a, b, 1))
        faults.push_back(controls[i]->controlName + " overlaps " + controls[j]->controlName);
    }
  // Named widgets that must keep apart (the play screen's).
  std::vector<std::pair<std::string, eui::ScreenRect>> named;
  auto listed = [&apart](const engine::GameObject& go) {
    return std::find(apart.begin(), apart.end(), go.name) != apart.end();
  };
  for (auto* rt : apart.empty() ? std::vector<eui::RectTransform*>{}
                                : scene.FindObjectsOfType<eui::RectTransform>()) {
    const engine::GameObject& go = rt->gameObject();
    if (!go.activeInHierarchy() || !listed(go)) continue;
    bool inner = false;  // a part of a listed widget (the view button's camera picture)
    for (const engine::Transform* t = go.transform().parent(); t; t = t->parent())
      inner = inner || listed(t->gameObject());
    if (!inner) named.push_back({go.name, rt->screenRect()});
  }
  for (size_t i = 0; i < named.size(); ++i)
    for (size_t j = i + 1; j < named.size(); ++j)
      if (Overlap(named[i].second, named[j].second, 1))
        faults.push_back(named[i].first + " " + Describe(named[i].second) + " overlaps " +
                         named[j].first + " " + Describe(named[j].second));
  return faults;
}

void CheckEverySize(Layout& w, const std::string& screen,
                    const std::vector<std::string>& apart = {}) {
  for (const Size& size : kSizes) {
    w.Resize(size);
    for (const std::string& fault : Faults(w.world.scene(), apart))
      ADD_FAILURE() << screen << " at " << size.width << "x" << size.height << ": " << fault;
  }
}

const std::vector<std::string> kPlayWidgets = {
    "GameBar", "TurnMarker", "TurnClock", "ShootoutRow0", "ShootoutRow1",
    "Camera",  "Pause",      "Points",    "Coins",        "Replay"};

}  // namespace

// In each language: the longer Spanish and Portuguese texts must fit as the English do.
TEST(ScreenLayout, MenusFitEveryWindowSize) {
  struct Language {
    const char* code;
    const char* play;  // the menu's Play button, to see the screens speak it
  };
  for (const Language& language :
       {Language{"en", "Play"}, Language{"es", "Jugar"}, Language{"pt", "Jogar"}}) {
    Layout w(true);
    m::ui::LocaleManager::SwitchLanguage(language.code);
    for (const char* screen : {"title", "privacy", "whatsnew", "menu", "settings", "credits"}) {
      ASSERT_TRUE(w.s().Open(screen));
      w.world.RunFor(1.0f);  // the screen fades in
      CheckEverySize(w, std::string(language.code) + " " + screen);
    }
    ASSERT_TRUE(w.s().Open("menu"));
    w.world.RunFor(1.0f);
    auto* play = dynamic_cast<eui::Button*>(m::ui::FindControl(w.world.scene(), "Play"));
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(m::ui::ButtonLabel(play)->text, language.play);
  }
  m::ui::LocaleManager::SwitchLanguage("en");
}

TEST(ScreenLayout, PlayScreenFitsEveryWindowSize) {
  struct Case {
    const char* mode;
    m::MatchMode matchMode;
    const char* language;
  };
  for (const Case& c : {Case{"TwoPlayers", m::MatchMode::Match, "en"},
                        Case{"Shootout", m::MatchMode::Shootout, "es"},
                        Case{"TwoPlayers", m::MatchMode::Match, "pt"}}) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.language);
    Layout w;
    m::ui::LocaleManager::SwitchLanguage(c.language);
    // Long names of wide letters must not run into the scores.
    m::Setting::Set(m::Setting::PlayerOneName, std::string("Wolfgang Mawimmer"));
    m::Setting::Set(m::Setting::PlayerTwoName, std::string("Wilhelmina Woods"));
    ASSERT_TRUE(w.s().Open("menu"));
    w.world.RunFor(1.0f);
    w.Click(c.mode);
    w.Click("Play");
    ASSERT_EQ(w.game->match().Mode, c.matchMode);
    w.world.RunFor(2.5f);  // the kick-off's announcement has gone
    CheckEverySize(w, c.mode, kPlayWidgets);
    // The pause screen over the match, then the end of the match.
    w.Click("Pause");
    w.world.RunFor(1.0f);
    CheckEverySize(w, std::string(c.mode) + " paused");
    w.Click("EndMatch");
    ASSERT_TRUE(
        w.world.RunUntil([&] { return w.s().results->gameObject().activeInHierarchy(); }, 10.0f));
    w.world.RunFor(3.0f);  // the panel fades in and counts up
    CheckEverySize(w, std::string(c.mode) + " results");
  }
  m::ui::LocaleManager::SwitchLanguage("en");
}

TEST(ScreenLayout, ScreensOfOtherPartsFitEveryWindowSize) {
  // The local network's lobby and the customisation screens, opened from the menu as a player
  // does.
  m::ui::RegisterScreen("lan", [](const m::ui::ScreenContext& context) {
    return m::ui::BuildLobbyScreen(*context.scene, context.parent, context.back);
  });
  m::customise::CustomiseScreen::RegisterWithMenu();
  {
    Layout w;
    for (const char* entry : {"LocalNetwork", "Customise"}) {
      ASSERT_TRUE(w.s().Open("menu"));
      w.world.RunFor(1.0f);
      w.Click(entry);
      w.world.RunFor(1.0f);
      CheckEverySize(w, entry);
      w.world.input().KeyPress(engine::Key::Escape);
      w.world.RunFor(1.0f);
    }
  }
  m::ui::ClearRegisteredScreens();
}

TEST(ScreenLayout, ChallengeScreensFitEveryWindowSize) {
  // Reached as a player does: the menu's entry, then the challenges in the game scene's place
  // after that frame (as the program switches scenes).
  bool asked = false;
  m::ui::RegisterMenuAction("challenge", [&asked] { asked = true; });
  Layout w;
  ASSERT_TRUE(w.s().Open("menu"));
  w.world.RunFor(1.0f);
  w.Click("Challenge");
  ASSERT_TRUE(asked);
  w.game.reset();
  auto challenges = std::make_unique<m::scene::ChallengeGameScene>(w.world.engine());
  w.world.RunFor(1.0f);
  CheckEverySize(w, "challenge list");
  challenges->list.challenges.front().maxTime = 3;  // a short run, to reach its end screen
  challenges->Play(challenges->list.challenges.front());
  w.world.RunFor(1.0f);
  CheckEverySize(w, "challenge run");
  challenges->pause->PauseRun();
  w.world.RunFor(1.0f);
  ASSERT_TRUE(challenges->pause->IsShowing());
  CheckEverySize(w, "challenge paused");
  challenges->pause->ResumeRun();
  challenges->mode->challenge->CurrentChallenge()->Points = 12345;  // a new best, every line shown
  ASSERT_TRUE(w.world.RunUntil([&] { return challenges->end->IsShowing(); }, 10.0f));
  w.world.RunFor(1.5f);  // the points have rolled up
  EXPECT_TRUE(challenges->end->record->gameObject().activeSelf());
  CheckEverySize(w, "challenge end");
  challenges.reset();
  m::ui::ClearRegisteredScreens();
}
