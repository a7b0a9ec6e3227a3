/*
 * Sets up a board on which a test can place the coin, shoot it and let it come to rest. Goals end
 * up in FakeController, exits from the playing area in outs, and coin events in CoinRecorder,
 * which hears of them through the event bus. The usual order is EmptyBoard, PlaceAt, Shoot and
 * Settle, then a look at these lists; the records also need Drain first, since the bus may still
 * hold events.
 */
#pragma once
// A headless world with the real catalogue, physics, bus, board and coin.
#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "game/board/CoinConstructor.h"
#include "game/board/CoinContainer.h"
#include "game/board/CoinController.h"
#include "game/board/Environment.h"
#include "game/events/EventQueue.h"
#include "game/match/IBaseGameController.h"
#include "game/match/Setting.h"
#include "game/scene/BoardScene.h"
#include "support/World.h"

namespace board_test {

using namespace com::quennerbolt::morvantis;
using engine::Vector3;

// Stands in for the match controller: records every goal.
class FakeController : public engine::Behaviour, public IBaseGameController {
 public:
  struct Goal {
    int goal;
    engine::GameObject* coin;
  };
  std::vector<Goal> goals;
  // Not owned: it points at the container held by BoardWorld, whose constructor sets it.
  CoinContainer* coin = nullptr;
  CoinContainer* CurrentCoin() const override { return coin; }
  bool IsOutside() const override { return false; }
  Vector3 GoalPosition() const override { return {}; }
  // Like the match controller, a goal switches the goal triggers off until the next turn.
  void Score(int goal, engine::GameObject* c) override {
    // The goal is recorded before the triggers are switched off, so a coin rolling on inside the
    // goal box does not score again. Nothing here switches them back on.
    goals.push_back({goal, c});
    if (auto* env = gameObject().scene().FindObjectOfType<Environment>())
      for (auto* g : env->Field->GoalColliders) g->DisableColliders();
  }
  void Pause() override {}
  void Resume() override {}
  void Shot() override {}
  bool IsPaused() const override { return false; }
};

// Every coin record, in order.
class CoinRecorder : public IEventSubscriber {
 public:
  // Events of other types are passed over. The lock keeps the list consistent should the bus
  // deliver on a different thread from the one reading it.
  void Listen(const GameEventPtr& e) override {
    if (auto* c = dynamic_cast<const CoinEvent*>(e.get())) {
      std::lock_guard lock(mutex_);
      types_.push_back(c->EventType());
    }
  }
  std::vector<CoinEventType> Types() const {
    std::lock_guard lock(mutex_);
    return types_;
  }
  // Counts on the copy from Types and takes no lock itself; std::mutex is not recursive, so
  // locking here as well would deadlock.
  int Count(CoinEventType t) const {
    auto v = Types();
    return static_cast<int>(std::count(v.begin(), v.end(), t));
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    types_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<CoinEventType> types_;
};

struct BoardWorld {
  // Declared first and so destroyed last: the subscriber outlives the world that holds the bus.
  CoinRecorder records;
  testing_support::World world;
  EventQueue* bus = nullptr;
  std::shared_ptr<const Catalogue> cat;
  std::unique_ptr<engine::PhysicsWorld> physics;
  FakeController* controller = nullptr;
  BoardScene board;
  std::unique_ptr<CoinContainer> coin;
  std::vector<engine::GameObject*> outs;

  explicit BoardWorld(int boardIndex = -1) {
    bus = world.scene().CreateObject("EventQueue")->AddComponent<EventQueue>();
    Q::Subscribe(&records, {GameEventType::CoinEvent});
    cat = Catalogue::LoadAndApply();
    physics = CreatePhysicsWorld(*cat);
    // Stored before the scene is built, because the build takes the board from this setting; -1
    // asks for a random one.
    Setting::Set(Setting::BoardIndex, boardIndex);
    controller = world.scene().CreateObject("Controller")->AddComponent<FakeController>();
    board = BuildBoardScene(world.scene(), cat);
    coin = std::make_unique<CoinContainer>(board.coin);
    controller->coin = coin.get();
    // The handler captures this, so a BoardWorld has to stay at its address.
    board.environment->OnOutside.Subscribe([this](engine::GameObject* g) { outs.push_back(g); });
    world.Frame();
  }
  ~BoardWorld() { Q::Unsubscribe(&records, {}); }

  Environment& env() { return *board.environment; }
  CoinController& ctl() { return *coin->Controller; }
  engine::Rigidbody& body() { return *coin->Body; }

  void EmptyBoard() {
    env().SetFormation(nullptr, nullptr);
    // Removed nails go at the end of a frame, so one must pass before the board is really empty.
    world.Frame();
  }
  // Puts the coin flat at (x, z) and waits until it rests; clears the records.
  void PlaceAt(float x, float z) {
    ctl().SetPosition({x, 0.05f, z});
    Settle();
    // Placing the coin may itself cause events; they must arrive before Clear or they would show
    // up in the test's records.
    Drain();
    records.Clear();
  }
  // Returns false if the coin is still moving, or still marked as thrown, after the given seconds.
  bool Settle(float seconds = 10) {
    return world.RunUntil([&] { return body().IsSleeping() && !ctl().thrown; }, seconds);
  }
  void Shoot(const Vector3& impulse) { body().AddForce(impulse, engine::ForceMode::Impulse); }
  void Drain() { bus->WaitUntilIdle(10); }
};

}  // namespace board_test
