#pragma once
// Runs the challenge mode: a fresh ChallengeState for each run, the coins it asks for put on the
// board, one of them the current coin (the one the player plays and the camera follows), goals,
// departures and rests reported to the state, the player's input enabled and disabled, and the
// state's notices passed on to the display.
//
// Must: count a coin once (the first goal or departure), remove it 1 s later; after a shot keep
// the input off until the current coin rests; leave the input as it was across pause and resume.
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "game/challenge/ChallengeDescription.h"
#include "game/events/EventQueue.h"
#include "game/match/IBaseGameController.h"

class ChallengeCameraController;

namespace com::quennerbolt::morvantis {

namespace controller {
class IInputController;
}
class ChallengeState;
class CoinContainer;
class Environment;

// The puff of smoke where a coin scored: shown, played, hidden again.
class SmokeExplosion : public engine::Behaviour {
 public:
  // Seconds the puff shows.
  float duration = 0.8f;
  // Seconds of the current puff left (0: hidden).
  float remaining = 0;
  // Called when the puff starts (the look binds its animation here).
  std::function<void()> onExplode;

  void Awake() override;
  void Update() override;
  void Explode();
  void EndExplosion();
};

class ChallengeController : public engine::Behaviour,
                            public IBaseGameController,
                            public IEventSubscriber {
 public:
  enum class StateMachine : int32_t {
    Moving = 0,
    Waiting = 1,
    Score = 2,
    Ended = 3,
    Started = 4,
    Outside = 5
  };
  using CoinFactory = std::function<engine::GameObject*(engine::Scene&, engine::Transform*)>;

  // Set in the scene.
  controller::IInputController* player = nullptr;
  // Builds the coin copied for each spawn; `coinHeight` is the template's own height (metres
  // above the board's origin), used for every spawn.
  CoinFactory coinTemplate;
  float coinHeight = 0.5f;
  float sleepingMagnitude = 0.5f;
  ChallengeDescription challengeTemplate;
  SmokeExplosion* smokeAnimation = nullptr;

  // Found at creation.
  Environment* environment = nullptr;
  ::ChallengeCameraController* coinCamera = nullptr;

  // Run time.
  std::mt19937 random;
  StateMachine state = StateMachine::Ended;
  std::vector<std::unique_ptr<CoinContainer>> coins;
  std::vector<engine::GameObject*> ignoredCoins;
  bool enabledOnPause = false;

  engine::Event<int32_t> OnPointsScored, OnTimeBonus, OnIncreateMultiplier, OnBonus;
  engine::Event<> OnResetMultiplier;
  // Raised when a run has ended (its final points fixed), after the coins are removed.
  engine::Event<> OnChallengeEnded;
  // Raised when a coin has been put on the board (the window gives it its voice).
  engine::Event<CoinContainer*> OnCoinSpawned;

  ChallengeController();
  ~ChallengeController() override;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // IBaseGameController.
  CoinContainer* CurrentCoin() const override { return current; }
  void SetCurrentCoin(CoinContainer* coin);
  bool IsOutside() const override { return false; }
  engine::Vector3 GoalPosition() const override;
  void Score(int goal, engine::GameObject* coin) override;
  void Pause() override;
  void Resume() override;
  // The shot is under way: the input waits for the current coin to rest (WaitAction).
  void Shot() override;
  bool IsPaused() const override { return paused; }

  engine::Vector3 CoinPosition() const;
  ChallengeState* CurrentChallenge() const { return currentChallenge; }
  void StartChallenge();
  void EndGame();
  void Outside(engine::GameObject* coin);
  void SpawnCoin(int32_t coinId);
  void ChallengeEnded();
  void SetCoin();
  void WaitAction();
  void Listen(const GameEventPtr& record) override;

 private:
  void DestroyAllCoins();
  engine::Routine RemoveCoin(engine::GameObject* coin);
  bool Ignored(engine::GameObject* coin) const;
  bool CurrentAtRest() const;

  CoinContainer* current = nullptr;
  ChallengeState* currentChallenge = nullptr;
  mutable bool coinChanged = true;
  mutable engine::Vector3 goalPosition{0};
  bool paused = false;
  // Game time of the last WaitAction: a coin counts as resting only once it has had a step to
  // start moving.
  double waitSince = 0;
  int outsideHandler = 0;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace com::quennerbolt::morvantis
