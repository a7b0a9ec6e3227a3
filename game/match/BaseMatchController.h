#pragma once
// The component that runs a match in the game scene: the abstract part shared by every match
// controller, and the one the rest of the game reaches through Instance.
#include <memory>

#include "engine/core/GameObject.h"
#include "game/match/IBaseGameController.h"
#include "game/match/IMatchState.h"
#include "game/ui/ColorTemplate.h"

namespace com::quennerbolt::morvantis {

class CoinContainer;

class BaseMatchController : public engine::Behaviour, public IBaseGameController {
 public:
  BaseMatchController();
  ~BaseMatchController() override;

  // The match controller created last (cleared when it is destroyed).
  static BaseMatchController* Instance;

  // The player colour list used by the players of the match state.
  std::shared_ptr<const ui::ColorTemplateList> playerColors;
  // Match or shootout for the next start; set by the menu and the results panel.
  MatchMode Mode = MatchMode::Match;
  // The coin left the board and the next shot is a throw-in.
  bool isOutside = false;
  // Number of people playing, 1 or 2; set by the menu.
  int PlayerCount = 1;

  // IBaseGameController.
  CoinContainer* CurrentCoin() const override { return currentCoin.get(); }
  bool IsOutside() const override { return isOutside; }

  virtual morvantis::PlayerMode PlayerMode() const = 0;
  virtual void SetPlayerMode(morvantis::PlayerMode mode) = 0;
  virtual std::shared_ptr<IMatchState> MatchState() const { return matchState; }
  virtual void SetMatchState(std::shared_ptr<IMatchState> state) { matchState = std::move(state); }
  engine::Vector3 GoalPosition() const override = 0;
  virtual void StartGame(bool continueToShootout) = 0;
  virtual void EndGame() = 0;
  virtual void UserEndGame() = 0;
  void Pause() override = 0;
  void Resume() override = 0;
  void Score(int goal, engine::GameObject* coin) override = 0;
  virtual void Outside(engine::GameObject* coin) = 0;
  void Shot() override = 0;
  virtual bool Terminated() const = 0;
  virtual void SetTerminated(bool value) = 0;
  bool IsPaused() const override = 0;

 protected:
  // The coin in play.
  std::unique_ptr<CoinContainer> currentCoin;
  std::shared_ptr<IMatchState> matchState;
};

}  // namespace com::quennerbolt::morvantis
