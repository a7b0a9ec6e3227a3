// The screens wired into the full game scene, headless, through real frames and the real store:
// the start-up chain (title screen timing, privacy notice once, what's new once per level), the
// menu's entries and the match it starts, pause by the back key and resume from the pause screen,
// the end-of-match panel for a win, a draw played out (continued into a shootout) and a match ended
// early, the language switch, and the analytics file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"
#include "game/controller/PointerInputController.h"
#include "game/events/EventQueue.h"
#include "game/events/GameEvent.h"
#include "game/locale/LocaleManager.h"
#include "game/match/IMatchState.h"
#include "game/match/MatchController.h"
#include "game/match/Setting.h"
#include "game/scene/MainGameScene.h"
#include "game/scene/MatchScene.h"
#include "game/session/UserAnalytics.h"
#include "game/ui/GameUI.h"
#include "game/ui/ResultsPanel.h"
#include "game/ui/ScreenFlow.h"
#include "game/ui/ScreenRegistry.h"
#include "game/ui/Screens.h"
#include "game/ui/Widgets.h"
#include "support/World.h"

namespace m = com::quennerbolt::morvantis;
using engine::Time;
using m::Setting;

namespace {

// Latches one frame of raw input exactly as a backend reports it (a press and its release between
// two frames, for a quick tap), ahead of the interface.
class RawFrame : public engine::Subsystem {
 public:
  explicit RawFrame(engine::Engine& e) : engine_(e) { e.AddSubsystem(this); }
  ~RawFrame() override { engine_.RemoveSubsystem(this); }
  std::optional<engine::RawInput> next;
  void BeginFrame() override {
    if (!next) return;
    engine::Input::Latch(*next);
    next.reset();
  }

 private:
  engine::Engine& engine_;
};

struct GameWorld {
  explicit GameWorld(m::scene::MainGameSceneOptions options = {}, bool agreed = true) {
    engine::Platform::SetDataPath(dir.path());
    m::session::UserAnalytics::ResetForTests();
    if (agreed) Setting::Set(Setting::PrivacyPolicy, 1);
    raw = std::make_unique<RawFrame>(world.engine());
    ui = std::make_unique<engine::ui::UISystem>(world.engine(), false);
    game = std::make_unique<m::scene::MainGameScene>(world.engine(), options);
    world.Frames(2);
  }
  ~GameWorld() {
    game.reset();
    ui.reset();
    raw.reset();
    m::session::UserAnalytics::ResetForTests();
  }
  m::MatchController& mc() { return game->match(); }
  m::ui::GameScreens& s() { return *game->screens; }
  bool Running() { return Time::timeScale() > 0 && !mc().IsPaused(); }
  bool Pressable(const std::string& name) {
    return m::ui::FindControl(world.scene(), name) != nullptr;
  }
  // A click with the mouse in the middle of the named control, as a person does it.
  void Click(const std::string& name) {
    auto* control = m::ui::FindControl(world.scene(), name);
    ASSERT_NE(control, nullptr) << name << " is not on screen";
    engine::Vector2 at = control->GetComponent<engine::ui::RectTransform>()->screenRect().center();
    world.input().MouseMove(at);
    world.input().MouseDown(at);
    world.input().MouseUp(at);
    world.Frames(4);
  }
  void Key(engine::Key k) {
    world.input().KeyPress(k);
    world.Frames(2);
  }
  bool Showing(engine::GameObject* screen) { return screen && screen->activeInHierarchy(); }
  void ToMenu() {
    s().Open("menu");
    world.Frames(20);  // the menu fades in
  }
  // From the menu: one player against the computer.
  void StartOnePlayer() {
    ToMenu();
    Click("OnePlayer");
    Click("Play");
  }
  bool ResultsShown() { return s().results->gameObject().activeInHierarchy(); }

  testing_support::TempDir dir;
  testing_support::World world{0.02f};
  std::unique_ptr<RawFrame> raw;
  std::unique_ptr<engine::ui::UISystem> ui;
  std::unique_ptr<m::scene::MainGameScene> game;
};

}  // namespace

TEST(GameScreens, TitleScreenWaitsForTheServiceOrFiveSeconds) {
  {
    GameWorld w;
    EXPECT_TRUE(w.Showing(w.s().title));
    w.world.RunFor(4.8f);
    EXPECT_TRUE(w.Showing(w.s().title)) << "no answer: the title stays for 5 s";
    w.world.RunFor(1.0f);
    EXPECT_FALSE(w.Showing(w.s().title));
  }
  {
    GameWorld w;
    w.world.RunFor(1.0f);
    // The service answers: failed sign-in at 1 s, the title goes at 1.5 s (plus its fade).
    m::Q::Publish(std::make_shared<m::SessionEvent>(
        m::SessionEventType::SocialStatusChanged, static_cast<com::quennerbolt::social::State>(6)));
    // Delivered before the frames run on, however quickly they run.
    ASSERT_TRUE(m::EventQueue::Instance() && m::EventQueue::Instance()->WaitUntilIdle());
    w.world.RunFor(0.45f);
    EXPECT_TRUE(w.Showing(w.s().title)) << "not before outcome + 0.5 s";
    // The record reaches the screen through the bus worker: allow for its delivery.
    EXPECT_TRUE(w.world.RunUntil([&] { return !w.Showing(w.s().title); }, 2.0f))
        << "gone well before the 5 s";
  }
}

TEST(GameScreens, PrivacyNoticeUntilAgreedAndWhatsNewOncePerLevel) {
  {
    // First run: the notice shows; after Agree it is never shown again.
    GameWorld w({}, false);
    w.world.RunFor(5.8f);
    ASSERT_TRUE(w.Pressable("Agree"));
    EXPECT_FALSE(m::session::UserAnalytics::Instance().sink().Write({{"kind", "probe"}}))
        << "nothing is reported before the notice is agreed";
    w.Click("Agree");
    EXPECT_TRUE(Setting::IsOn(Setting::PrivacyPolicy));
    w.world.RunFor(0.6f);
    EXPECT_TRUE(w.Pressable("Continue")) << "what's new is next";
    w.Click("Continue");
    EXPECT_EQ(Setting::Get(Setting::WhatsNew), 1);
    w.world.RunFor(0.6f);
    EXPECT_TRUE(w.Showing(w.s().menuCanvas));
    EXPECT_TRUE(w.Pressable("Play"));
    // The analytics file has the privacy screen and the menu, as JSON lines.
    std::ifstream in(w.dir.path() + "/analytics.jsonl");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find(R"("kind":"screen","name":"MainMenu")"), std::string::npos) << all;
    EXPECT_EQ(all.find("probe"), std::string::npos);
  }
  {
    // A later run: agreed and level seen: straight to the menu after the title.
    GameWorld w;
    Setting::Set(Setting::WhatsNew, 1);
    const int starts = Setting::Get(Setting::GameStarts);
    w.world.RunFor(5.8f);
    EXPECT_FALSE(w.Pressable("Agree"));
    EXPECT_FALSE(w.Pressable("Continue"));
    EXPECT_TRUE(w.Pressable("Play"));
    EXPECT_EQ(Setting::Get(Setting::GameStarts), starts + 1) << "one more start of the menu";
  }
  {
    // A new content level shows what's new once more.
    GameWorld w;
    Setting::Set(Setting::WhatsNew, 0);
    w.world.RunFor(5.8f);
    EXPECT_TRUE(w.Pressable("Continue"));
  }
}

TEST(GameScreens, MenuEntriesStartTheirMatch) {
  struct Case {
    const char* mode;
    int level;
    int playerCount;
    m::MatchMode matchMode;
  };
  for (const Case& c :
       {Case{"OnePlayer", 3, 1, m::MatchMode::Match}, Case{"TwoPlayers", 0, 2, m::MatchMode::Match},
        Case{"Shootout", 5, 1, m::MatchMode::Shootout}}) {
    SCOPED_TRACE(c.mode);
    GameWorld w;
    w.ToMenu();
    EXPECT_EQ(Time::timeScale(), 0.0f) << "nothing plays behind the menu";
    w.Click(c.mode);
    if (c.level) {
      w.Click("Level/" + std::to_string(c.level));
      EXPECT_EQ(Setting::Get(Setting::AILevel), c.level);
      EXPECT_FALSE(w.Pressable("Level/" + std::to_string(c.level))) << "the chosen level";
    } else {
      EXPECT_FALSE(w.Pressable("Level/1")) << "two people: no computer level";
      EXPECT_TRUE(w.Pressable("Head2Head"));
    }
    w.Click("Play");
    EXPECT_FALSE(w.Showing(w.s().menuCanvas));
    EXPECT_EQ(w.mc().PlayerCount, c.playerCount);
    ASSERT_NE(w.mc().MatchState(), nullptr);
    EXPECT_EQ(w.mc().MatchState()->Mode(), c.matchMode);
    EXPECT_TRUE(w.Running());
    EXPECT_TRUE(w.Pressable("Pause"));
  }
}

TEST(GameScreens, EntriesOfOtherScreensAreDisabledUntilRegistered) {
  m::ui::ClearRegisteredScreens();
  {
    GameWorld w;
    w.ToMenu();
    for (const char* name : {"Challenge", "LocalNetwork", "Customise", "Achievements"})
      EXPECT_FALSE(w.Pressable(name)) << name;
    EXPECT_TRUE(w.Pressable("Settings"));
  }
  m::ui::RegisterScreen("challenge", [](const m::ui::ScreenContext& c) {
    engine::GameObject* root = m::ui::MakeScreen(*c.scene, "Mine", 30, c.parent);
    auto* back = m::ui::MakeButton(*c.scene, &root->transform(), "MyBack", "back",
                                   m::ui::Place::At({0, 0}, {300, 90}));
    auto leave = c.back;
    back->onClick += [leave] { leave(); };
    return root;
  });
  {
    GameWorld w;
    w.ToMenu();
    w.Click("Challenge");
    w.world.RunFor(0.6f);
    EXPECT_FALSE(w.Showing(w.s().menuCanvas));
    EXPECT_TRUE(w.Showing(w.s().extraScreens["challenge"]));
    w.Click("MyBack");
    w.world.RunFor(0.6f);
    EXPECT_TRUE(w.Showing(w.s().menuCanvas)) << "its fade-out brings the menu back";
  }
  m::ui::ClearRegisteredScreens();
}

TEST(GameScreens, ServiceEntriesFollowTheSignInState) {
  m::ui::ClearRegisteredScreens();
  int opened = 0;
  m::ui::RegisterMenuAction("achievements", [&] { ++opened; });
  {
    GameWorld w;
    w.ToMenu();
    // The record reaches the menu through the bus worker: wait for what it changes.
    auto state = [&](int value, bool pressable) {
      m::Q::Publish(
          std::make_shared<m::SessionEvent>(m::SessionEventType::SocialStatusChanged,
                                            static_cast<com::quennerbolt::social::State>(value)));
      return w.world.RunUntil([&] { return w.Pressable("Achievements") == pressable; }, 3);
    };
    EXPECT_FALSE(w.Pressable("Achievements")) << "not signed in at first";
    EXPECT_TRUE(state(4, true));  // Online
    state(3, false);              // Authenticated: changes nothing
    EXPECT_TRUE(w.Pressable("Achievements"));
    w.Click("Achievements");
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(w.Showing(w.s().menuCanvas)) << "an entry with an action opens no screen of ours";
    EXPECT_TRUE(state(2, false));  // Offline
    EXPECT_FALSE(w.Pressable("Leaderboards")) << "nothing registered for it";
  }
  m::ui::ClearRegisteredScreens();
}

TEST(GameScreens, AQuickTapOnPlayIsNotTakenAsAnAim) {
  GameWorld w;
  w.ToMenu();
  auto* play = m::ui::FindControl(w.world.scene(), "Play");
  ASSERT_NE(play, nullptr);
  engine::RawInput tap;
  tap.mouse = play->GetComponent<engine::ui::RectTransform>()->screenRect().center();
  tap.presses[0] = 1;
  tap.releases[0] = 1;  // pressed and released between two frames; nothing held
  w.raw->next = tap;
  w.world.Frame();
  ASSERT_FALSE(w.Showing(w.s().menuCanvas)) << "the tap starts the match";
  w.world.RunFor(1.5f);
  auto* pointer = w.game->matchScene->pointer;
  ASSERT_NE(pointer, nullptr);
  EXPECT_EQ(pointer->State(), m::controller::PointerState::NotStarted)
      << "the tap that started the match left the pointer aiming with no button held";
}

TEST(GameScreens, BackKeyPausesAndThePauseScreenResumes) {
  GameWorld w;
  w.StartOnePlayer();
  w.world.RunFor(1);
  ASSERT_TRUE(w.Running());
  w.Key(engine::Key::Escape);
  w.world.RunFor(0.4f);
  EXPECT_TRUE(w.s().gameEvents->IsPaused());
  EXPECT_TRUE(w.mc().IsPaused());
  EXPECT_TRUE(w.Pressable("Resume"));
  const float clock = w.mc().MatchState()->RemainingTime();
  w.world.RunFor(1);
  EXPECT_EQ(w.mc().MatchState()->RemainingTime(), clock) << "the match clock stands while paused";
  w.Key(engine::Key::Escape);
  EXPECT_TRUE(w.s().gameEvents->IsPaused()) << "the back key while paused does nothing";
  w.Click("Resume");
  w.world.RunFor(0.5f);
  EXPECT_FALSE(w.Showing(w.s().pauseScreen));
  EXPECT_TRUE(w.Running());
  w.world.RunFor(0.5f);
  EXPECT_LT(w.mc().MatchState()->RemainingTime(), clock);
}

TEST(GameScreens, ResultsPanelAfterAWinADrawAndAnEarlyEnd) {
  {
    // Ended early from the pause screen: a draw that cannot go on to penalties.
    GameWorld w;
    w.StartOnePlayer();
    w.world.RunFor(1);
    w.game->FocusChanged(false);  // the window loses the focus: the match pauses
    w.world.RunFor(0.4f);
    w.Click("EndMatch");
    ASSERT_TRUE(w.world.RunUntil([&] { return w.Pressable("MainMenu"); }, 5));
    EXPECT_EQ(w.s().results->victoryText->text, m::ui::LocaleManager::Localized("label-draw"));
    EXPECT_FALSE(w.Pressable("ContinueShootout"));
    EXPECT_TRUE(w.Pressable("PlayAgain"));
    w.Click("MainMenu");
    w.world.RunFor(0.5f);
    EXPECT_TRUE(w.Showing(w.s().menuCanvas));
    EXPECT_EQ(Time::timeScale(), 0.0f);
    w.Key(engine::Key::Escape);
    EXPECT_FALSE(w.Showing(w.s().pauseScreen)) << "no pause behind the menu";
  }
  {
    // A draw played to the end: on to a shootout that continues the match.
    GameWorld w;
    w.StartOnePlayer();
    w.world.RunFor(1);
    w.mc().EndGame();
    ASSERT_TRUE(w.world.RunUntil([&] { return w.Pressable("ContinueShootout"); }, 5));
    auto* banner = w.s().results->victoryImage;
    EXPECT_EQ(banner->color.r, 1.0f);
    EXPECT_EQ(w.s().results->victoryText->color.r, 0.0f) << "black on white";
    w.Click("ContinueShootout");
    EXPECT_FALSE(w.ResultsShown());
    EXPECT_EQ(w.mc().MatchState()->Mode(), m::MatchMode::Shootout);
    EXPECT_TRUE(w.Running());
    // After the tie-breaker, play again starts the kind of match before it.
    w.mc().UserEndGame();
    ASSERT_TRUE(w.world.RunUntil([&] { return w.Pressable("PlayAgain"); }, 5));
    w.Click("PlayAgain");
    EXPECT_EQ(w.mc().MatchState()->Mode(), m::MatchMode::Match);
  }
  {
    // A win of player two: its name in its colours.
    GameWorld w;
    w.StartOnePlayer();
    w.world.RunFor(1);
    w.mc().Score(0, nullptr);  // a goal into player one's goal: player two scores
    w.world.RunFor(3);
    w.mc().EndGame();
    ASSERT_TRUE(w.world.RunUntil([&] { return w.Pressable("PlayAgain"); }, 8));
    auto state = w.mc().MatchState();
    ASSERT_EQ(state->Winner(), 1);
    EXPECT_EQ(w.s().results->victoryText->text,
              m::ui::LocaleManager::Localized("label-playerWin", {state->PlayerNames()[1]}));
    EXPECT_EQ(w.s().results->victoryImage->color.r, state->PlayerColors()[1]->imageColor.r);
    EXPECT_FALSE(w.Pressable("ContinueShootout"));
  }
}

TEST(GameScreens, LanguageSwitchRelabelsEveryScreenAtOnce) {
  GameWorld w;
  m::ui::LocaleManager::SwitchLanguage("en");
  w.ToMenu();
  auto label = [&](const std::string& control) {
    auto* c = m::ui::FindControl(w.world.scene(), control);
    return c ? m::ui::ButtonLabel(dynamic_cast<engine::ui::Button*>(c))->text : std::string();
  };
  EXPECT_EQ(label("Play"), "Play");
  w.Click("Settings");
  w.world.RunFor(0.6f);
  w.Click("Language");  // the language list opens
  w.Click("Language/es");
  EXPECT_EQ(m::ui::LocaleManager::GetCurrentLanguage(), "es");
  EXPECT_EQ(label("Back"), m::ui::LocaleManager::Localized("button-back"));
  EXPECT_NE(label("Back"), "Back");
  w.Key(engine::Key::Escape);
  w.world.RunFor(0.6f);
  EXPECT_EQ(label("Play"), "Jugar") << "the menu built before the switch re-labels too";
  m::ui::LocaleManager::SwitchLanguage("en");
  w.world.Frames(1);
  EXPECT_EQ(label("Play"), "Play");
}

TEST(GameScreens, AttractModePlaysMatchAfterMatch) {
  m::scene::MainGameSceneOptions options;
  options.autoplay = true;
  options.autoplayPause = 0.5f;
  GameWorld w(options);
  EXPECT_FALSE(w.Showing(w.s().menuCanvas));
  EXPECT_TRUE(w.Running()) << "attract mode starts playing at once";
  auto first = w.mc().MatchState();
  w.mc().UserEndGame();
  ASSERT_TRUE(w.world.RunUntil([&] { return w.ResultsShown(); }, 5));
  ASSERT_TRUE(w.world.RunUntil([&] { return !w.ResultsShown(); }, 5))
      << "the end-of-match panel goes by itself";
  w.world.Frames(2);
  EXPECT_NE(w.mc().MatchState(), first);
  EXPECT_TRUE(w.Running());
}
