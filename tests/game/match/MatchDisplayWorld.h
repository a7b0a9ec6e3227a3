#pragma once
// A headless play screen for the display and camera tests: the bus and the Invoker first, a small
// match controller holding a real match state, the player colours, and helpers that publish match
// records and run the frames that bring them to the widgets.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "game/board/CoinContainer.h"
#include "game/events/EventQueue.h"
#include "game/events/Invoker.h"
#include "game/match/BaseMatchController.h"
#include "game/match/MatchState.h"
#include "game/match/Setting.h"
#include "game/ui/ColorTemplate.h"
#include "support/World.h"

namespace display_test {

using namespace com::quennerbolt::morvantis;
using engine::Color;
using engine::Vector3;

// Plays no match itself: the tests drive its state directly.
class TestMatchController : public BaseMatchController {
 public:
  ::com::quennerbolt::morvantis::PlayerMode playerMode =
      ::com::quennerbolt::morvantis::PlayerMode::TwoPlayers;
  Vector3 goal{0, 0, 10};
  bool terminated = false;

  void Awake() override { Instance = this; }
  ::com::quennerbolt::morvantis::PlayerMode PlayerMode() const override { return playerMode; }
  void SetPlayerMode(::com::quennerbolt::morvantis::PlayerMode mode) override { playerMode = mode; }
  Vector3 GoalPosition() const override { return goal; }
  void StartGame(bool) override {}
  void EndGame() override {}
  void UserEndGame() override {}
  void Pause() override {}
  void Resume() override {}
  void Score(int, engine::GameObject*) override {}
  void Outside(engine::GameObject*) override {}
  void Shot() override {}
  bool Terminated() const override { return terminated; }
  void SetTerminated(bool value) override { terminated = value; }
  bool IsPaused() const override { return false; }

  void SetCoin(engine::GameObject* coin) { currentCoin = std::make_unique<CoinContainer>(coin); }
};

// Three colour schemes: every field different, so a test sees which one a widget took.
inline std::shared_ptr<const ui::ColorTemplateList> TestColors() {
  return std::make_shared<const ui::ColorTemplateList>(std::vector<ui::ColorTemplate>{
      {Color(1, 1, 0.9f, 1), Color(0, 0, 0, 1), Color(0.8f, 0.2f, 0.2f, 1)},
      {Color(0.1f, 0.1f, 0.3f, 1), Color(1, 1, 1, 1), Color(0.2f, 0.4f, 0.8f, 1)},
      {Color(0.2f, 0.2f, 0.2f, 1), Color(1, 1, 1, 1), Color(0.3f, 0.8f, 0.3f, 1)},
  });
}

class MatchDisplayWorld {
 public:
  explicit MatchDisplayWorld(float frame = 0.02f) : world(frame) {
    ui::ColorTemplateList::SetPlayerColors(TestColors());
    Setting::Set(Setting::PlayerOneName, "Ana");
    Setting::Set(Setting::PlayerTwoName, "Bruno");
    Setting::Set(Setting::PlayerTwoColor, 2);
    bus = world.scene().CreateObject("EventQueue")->AddComponent<EventQueue>();
    invoker = world.scene().CreateObject("Invoker")->AddComponent<Invoker>();
    controller = world.scene().CreateObject("MatchController")->AddComponent<TestMatchController>();
    controller->playerColors = ui::ColorTemplateList::PlayerColors();
  }
  ~MatchDisplayWorld() {
    if (auto state = controller->MatchState()) state->Unsubscribe();
    ui::ColorTemplateList::SetPlayerColors(nullptr);
  }

  // A fresh two-person match (or shootout) set on the controller and kicked off.
  std::shared_ptr<IMatchState> StartMatch(MatchMode mode = MatchMode::Match,
                                          std::shared_ptr<IMatchState> previous = nullptr) {
    if (auto old = controller->MatchState()) old->Unsubscribe();
    std::shared_ptr<IMatchState> state;
    if (mode == MatchMode::Shootout)
      state = std::make_shared<PenaltyMatchState>(previous, false);
    else
      state = std::make_shared<MatchState>(false);
    controller->SetMatchState(state);
    state->StartMatch();
    return state;
  }

  // Publishes a record and runs the frames that hand it to the widgets (delivered on the bus
  // worker, stamped by the Invoker in the next frame, run in the one after).
  void Publish(MatchEventType kind, const std::function<void(MatchEvent&)>& fill = {}) {
    auto e = std::make_shared<MatchEvent>();
    e->SetEventType(kind);
    if (fill) fill(*e);
    Q::Publish(e);
    Deliver();
  }
  void Deliver() {
    bus->WaitUntilIdle(10);
    world.Frames(3);
  }

  // One frame that lets `seconds` of game time pass at once.
  void Advance(float seconds) {
    engine::Time::SetMaximumDeltaTime(seconds + 1);
    world.engine().Tick(seconds / (engine::Time::timeScale() > 0 ? engine::Time::timeScale() : 1));
  }

  testing_support::World world;
  EventQueue* bus = nullptr;
  Invoker* invoker = nullptr;
  TestMatchController* controller = nullptr;
};

}  // namespace display_test
