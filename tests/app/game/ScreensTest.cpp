// The interim screens wired into the full game scene, headless: the start screen starts the mode
// of its button, the back key pauses, the pause screen resumes or ends the match, the end screen
// shows the score and goes back to the start screen.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"
#include "game/controller/PointerInputController.h"
#include "game/events/EventQueue.h"
#include "game/events/GameEvent.h"
#include "game/match/IMatchState.h"
#include "game/match/MatchController.h"
#include "game/scene/MainGameScene.h"
#include "game/scene/MatchScene.h"
#include "game/ui/EndScreen.h"
#include "game/ui/InterimMenu.h"
#include "game/ui/PauseScreen.h"
#include "support/World.h"

namespace m = com::quennerbolt::morvantis;
using engine::Time;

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
  explicit GameWorld(m::scene::MainGameSceneOptions options = {}) {
    raw = std::make_unique<RawFrame>(world.engine());
    ui = std::make_unique<engine::ui::UISystem>(world.engine(), false);
    game = std::make_unique<m::scene::MainGameScene>(world.engine(), options);
    world.Frames(2);
  }
  ~GameWorld() {
    game.reset();
    ui.reset();
    raw.reset();
  }
  m::MatchController& mc() { return game->match(); }
  bool Running() { return Time::timeScale() > 0 && !mc().IsPaused(); }
  // A click with the mouse in the middle of a button, as a person does it.
  void Click(engine::ui::Button* button) {
    auto rect = button->GetComponent<engine::ui::RectTransform>()->screenRect();
    engine::Vector2 at = rect.center();
    world.input().MouseMove(at);
    world.input().MouseDown(at);
    world.input().MouseUp(at);
    world.Frames(4);
  }

  testing_support::World world{0.02f};
  std::unique_ptr<RawFrame> raw;
  std::unique_ptr<engine::ui::UISystem> ui;
  std::unique_ptr<m::scene::MainGameScene> game;
};

struct StartCase {
  const char* name;
  int button;  // 0 one player, 1 two players, 2 shootout
  int playerCount;
  m::MatchMode mode;
  m::PlayerMode playerMode;
};

TEST(GameScreens, StartScreenButtonsStartTheirMode) {
  const StartCase cases[] = {
      {"one player", 0, 1, m::MatchMode::Match, m::PlayerMode::SinglePlayer},
      {"two players", 1, 2, m::MatchMode::Match, m::PlayerMode::TwoPlayers},
      {"penalty shootout", 2, 1, m::MatchMode::Shootout, m::PlayerMode::SinglePlayer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameWorld w;
    ASSERT_TRUE(w.game->menu->IsShowing());
    EXPECT_EQ(Time::timeScale(), 0.0f) << "nothing plays behind the start screen";
    engine::ui::Button* buttons[] = {w.game->menu->onePlayer, w.game->menu->twoPlayers,
                                     w.game->menu->shootout};
    w.Click(buttons[c.button]);
    EXPECT_FALSE(w.game->menu->IsShowing());
    EXPECT_EQ(w.mc().PlayerCount, c.playerCount);
    EXPECT_EQ(w.mc().Mode, c.mode);
    EXPECT_EQ(w.mc().PlayerMode(), c.playerMode);
    ASSERT_NE(w.mc().MatchState(), nullptr);
    EXPECT_EQ(w.mc().MatchState()->Mode(), c.mode);
    EXPECT_TRUE(w.Running());
  }
}

TEST(GameScreens, AQuickTapOnTheStartButtonIsNotTakenAsAnAim) {
  GameWorld w;
  auto rect = w.game->menu->onePlayer->GetComponent<engine::ui::RectTransform>()->screenRect();
  engine::RawInput tap;
  tap.mouse = rect.center();
  tap.presses[0] = 1;
  tap.releases[0] = 1;  // pressed and released between two frames; nothing held
  w.raw->next = tap;
  w.world.Frame();
  ASSERT_FALSE(w.game->menu->IsShowing()) << "the tap starts the match";
  w.world.RunFor(1.5f);
  auto* pointer = w.game->matchScene->pointer;
  ASSERT_NE(pointer, nullptr);
  EXPECT_TRUE(pointer->IsEnabled());
  EXPECT_EQ(pointer->State(), m::controller::PointerState::NotStarted)
      << "the tap that started the match left the pointer aiming with no button held";
}

TEST(GameScreens, BackKeyPausesAndThePauseScreenResumes) {
  GameWorld w;
  w.Click(w.game->menu->twoPlayers);
  w.world.RunFor(1);
  ASSERT_TRUE(w.Running());

  w.world.input().KeyPress(engine::Key::Escape);
  w.world.Frames(2);
  EXPECT_TRUE(w.game->pause->IsShowing());
  EXPECT_TRUE(w.mc().IsPaused());
  float clock = w.mc().MatchState()->RemainingTime();
  w.world.RunFor(1);
  EXPECT_EQ(w.mc().MatchState()->RemainingTime(), clock) << "the match clock stands while paused";

  // The back key while paused does nothing more.
  w.world.input().KeyPress(engine::Key::Escape);
  w.world.Frames(2);
  EXPECT_TRUE(w.game->pause->IsShowing());

  w.Click(w.game->pause->resume);
  EXPECT_FALSE(w.game->pause->IsShowing());
  EXPECT_TRUE(w.Running());
  w.world.RunFor(0.5f);
  EXPECT_LT(w.mc().MatchState()->RemainingTime(), clock);
}

TEST(GameScreens, EndingFromThePauseScreenShowsTheScoreThenTheStartScreen) {
  GameWorld w;
  w.Click(w.game->menu->onePlayer);
  w.world.RunFor(1);
  int matchEnded = 0;
  struct Counter : m::IEventSubscriber {
    int* n;
    void Listen(const m::GameEventPtr& e) override {
      auto evt = std::dynamic_pointer_cast<const m::MatchEvent>(e);
      if (evt && evt->EventType() == m::MatchEventType::MatchEnded && evt->Terminated) ++*n;
    }
  } counter;
  counter.n = &matchEnded;
  m::Q::Subscribe(&counter, {m::GameEventType::MatchEvent});

  w.game->FocusChanged(false);  // the window loses the focus: the match pauses
  ASSERT_TRUE(w.game->pause->IsShowing());
  w.Click(w.game->pause->endMatch);
  EXPECT_FALSE(w.game->pause->IsShowing());
  ASSERT_TRUE(w.world.RunUntil([&] { return w.game->end->IsShowing(); }, 5));
  m::Q::Unsubscribe(&counter);
  EXPECT_EQ(matchEnded, 1);
  EXPECT_EQ(w.game->end->scoreText->text, w.game->end->ScoreLine());
  auto score = w.mc().MatchState()->TotalScore();
  EXPECT_EQ(w.game->end->scoreText->text,
            std::to_string(score[0]) + " – " + std::to_string(score[1]));
  EXPECT_FALSE(w.game->end->winnerText->text.empty());
  EXPECT_FALSE(w.game->menu->IsShowing());

  w.Click(w.game->end->back);
  EXPECT_FALSE(w.game->end->IsShowing());
  EXPECT_TRUE(w.game->menu->IsShowing());
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_TRUE(w.mc().IsPaused());

  // The back key behind the start screen does not pause anything.
  w.world.input().KeyPress(engine::Key::Escape);
  w.world.Frames(2);
  EXPECT_FALSE(w.game->pause->IsShowing());
  // And a new match can start from it.
  w.Click(w.game->menu->shootout);
  EXPECT_EQ(w.mc().Mode, m::MatchMode::Shootout);
  EXPECT_TRUE(w.Running());
}

TEST(GameScreens, AttractModePlaysMatchAfterMatch) {
  m::scene::MainGameSceneOptions options;
  options.autoplay = true;
  options.autoplayPause = 0.5f;
  GameWorld w(options);
  EXPECT_FALSE(w.game->menu->IsShowing());
  EXPECT_TRUE(w.Running()) << "attract mode starts playing at once";
  auto first = w.mc().MatchState();
  w.mc().UserEndGame();
  ASSERT_TRUE(w.world.RunUntil([&] { return w.game->end->IsShowing(); }, 5));
  ASSERT_TRUE(w.world.RunUntil([&] { return !w.game->end->IsShowing(); }, 3))
      << "the end screen goes back by itself";
  w.world.Frames(2);
  EXPECT_FALSE(w.game->menu->IsShowing());
  EXPECT_NE(w.mc().MatchState(), first);
  EXPECT_TRUE(w.Running());
}

}  // namespace
