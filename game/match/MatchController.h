#pragma once
// The match controller of the game scene: kick-off, turns, shots, goals with their slow-motion
// celebration, throw-ins, turn time-outs, pause and resume, the final whistle and the shootout.
#include <memory>
#include <string>
#include <vector>

#include "game/match/BaseMatchController.h"
#include "game/match/PenaltyController.h"

namespace com::quennerbolt::morvantis {

namespace controller {
class IInputController;
}
class CPUController;
class Environment;
class MatchCameraController;
class TurnPanel;
class SoundSource;

class MatchController : public BaseMatchController {
 public:
  // Set in the scene.
  float turboSpeed = 1.35f;
  TurnPanel* turnPanel = nullptr;
  SoundSource* whistle = nullptr;
  SoundSource* commemoration = nullptr;
  // Sound clips are named; the audio module resolves the names.
  std::vector<std::string> goalCommemoration;
  std::string singleWhistle;
  std::string endGameWhistle;
  SoundSource* heartBeat = nullptr;
  CPUController* cpuController = nullptr;
  MatchCameraController* matchCamera = nullptr;
  // Demonstration play: when set, this controller plays player 0 in place of the pointer input
  // (a second computer opponent, for the title screen and the headless simulator).
  controller::IInputController* demoController = nullptr;
  // A match against a player on another copy of the game: when set, player 1 is this input
  // (the other copy's shots) in place of the computer, the match is a network match
  // (`PlayerMode::Multiplayer`) and its players are `remotePlayers` (the lobby's pair). Cleared
  // by ResetGame.
  controller::IInputController* remotePlayer = nullptr;
  std::shared_ptr<MatchPlayers> remotePlayers;

  // Set at run time.
  controller::IInputController* controllerEnabledOnPause = nullptr;
  TurnController turnController = TurnController::Ended;
  controller::IInputController* playerController = nullptr;
  controller::IInputController* playerOneController = nullptr;
  controller::IInputController* playerTwoController = nullptr;
  Environment* environment = nullptr;
  std::unique_ptr<PenaltyController> penaltyController;
  float delay = 0;
  float goalDelay = 0;
  // The listener volume set at creation from "Volume" (value ÷ 10).
  float listenerVolume = 1;
  int lastGoalIndex = -1;

  // The stalled-coin guard: a shot's coin that stays awake within `stallRadius` (world units) of
  // one spot for `stallGuard` seconds of game time while barely moving, or for `stallLimit`
  // seconds whatever it does there, is stuck and is stopped.
  float stallRadius = 0.1f;
  float stallGuard = 2.5f;
  float stallLimit = 10.0f;

  // Counters of the current controller's life, for the simulator and the tests.
  int turnTimeOuts = 0;
  int stalledCoins = 0;
  int settledCoins = 0;  // coins at rest to the eye that the guard put to sleep

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // BaseMatchController.
  morvantis::PlayerMode PlayerMode() const override { return playerMode; }
  void SetPlayerMode(morvantis::PlayerMode mode) override { playerMode = mode; }
  engine::Vector3 GoalPosition() const override;
  void StartGame(bool continueToShootout) override;
  void EndGame() override;
  void UserEndGame() override;
  void Pause() override;
  void Resume() override;
  void Score(int goal, engine::GameObject* coin) override;
  void Outside(engine::GameObject* coin) override;
  void Shot() override;
  bool Terminated() const override { return terminated; }
  void SetTerminated(bool value) override { terminated = value; }
  bool IsPaused() const override;

  // Scene buttons.
  void ResetGame();
  void CloseEndPanel();
  void RestartCoin();
  void StopHeartBeat();

  // The input of the player in charge.
  controller::IInputController* CurrentInput() const;
  // Scaled time at which the current turn (or the shot again after a throw-in) began; the
  // simulator reports the longest turn from it.
  double TurnBeganAt() const { return turnBeganAt; }

 private:
  void ResetGameState();
  void CreateMatchSate(bool tiebreaker);
  void GameStart(bool tieBreaker);
  void NextPlayer();
  void ChangeTurn();
  void EnableColliders();
  void DisableColliders();
  void RecordMove();
  void CheckForSuddenDeath();
  void GoalDelay();
  void WaitForRest();
  void GuardStalledCoin();
  void SuddenDeath();
  void PlayShortWhistle();
  void DisableInputs();
  int TurnTime() const;

  morvantis::PlayerMode playerMode = morvantis::PlayerMode::SinglePlayer;
  bool terminated = false;
  int outsideHandler = 0;
  double turnBeganAt = 0;
  // The stalled-coin guard's spot and how long (game seconds) the coin has stayed near it.
  engine::Vector3 stallSpot{0, 0, 0};
  float stillSeconds = 0;
  // The time scale in force when play was paused (a slow motion carries on after a resume).
  float timeScaleOnPause = -1;
  // Lets deferred actions see whether this controller still exists.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace com::quennerbolt::morvantis
