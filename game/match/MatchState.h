#pragma once
// The rules and the score of one timed match or one penalty shootout, apart from the scene. The
// match controller drives it (StartMatch, Move, Score, EndMatch, and the clock calls); everyone
// else reads it through IMatchState.
#include <array>
#include <memory>
#include <string>

#include "game/events/EventQueue.h"
#include "game/match/IMatchState.h"

namespace com::quennerbolt::morvantis {

class BaseMatchState : public IMatchState, public IEventSubscriber {
 public:
  // `players` given: the pair to play (a network match's); else the stored one.
  explicit BaseMatchState(bool isSinglePlayer, std::shared_ptr<MatchPlayers> players = nullptr);
  ~BaseMatchState() override;
  BaseMatchState(const BaseMatchState&) = delete;
  BaseMatchState& operator=(const BaseMatchState&) = delete;

  bool SinglePlayer() const override { return singlePlayer_; }
  int CpuLevel() const override { return cpuLevel_; }
  MatchMode Mode() const override { return mode_; }
  IMatchPlayers& Players() const override { return *players_; }
  std::array<const ui::ColorTemplate*, 2> PlayerColors() const override { return playerColors_; }
  std::array<std::string, 2> PlayerNames() const override { return playerNames_; }
  float RemainingTime() const override { return matchTimer_.Remaining(gameLenght); }
  StopWatch& TurnTimer() override { return turnTimer_; }
  StopWatch& MatchTimer() override { return matchTimer_; }
  PlayerIndex CurrentPlayer() const override { return currentPlayer_; }
  void StartMatch() override;
  void Move(int rebounds) override;
  void Score(PlayerIndex goal, int rebounds) override;
  bool Started() const override { return started_; }
  bool Ended() const override;
  bool Tie() const override { return tie_; }
  int Winner() const override { return winner_; }
  std::array<int, 2> TotalScore() const override { return totalScore_; }
  std::array<std::shared_ptr<IPlayerStats>, 2> PlayerStats() const override { return playerStats_; }
  void EndMatch() override;
  void StopTime() override;
  void ResumeTime() override;
  void Unsubscribe() override;
  void ResetTurn() override;
  void Dispose() override { Unsubscribe(); }

  // Bus worker: hands the record to player 0's tally, then to player 1's.
  void Listen(const GameEventPtr& data) override;

 protected:
  MatchMode mode_ = MatchMode::Match;
  bool singlePlayer_;
  std::shared_ptr<MatchPlayers> players_;
  StopWatch turnTimer_;
  StopWatch matchTimer_;
  PlayerIndex currentPlayer_ = 0;
  bool started_ = false;
  bool tie_ = true;
  int winner_ = -1;
  int cpuLevel_ = 0;
  std::array<int, 2> totalScore_{0, 0};
  std::array<std::shared_ptr<IPlayerStats>, 2> playerStats_;
  std::array<const ui::ColorTemplate*, 2> playerColors_{};
  std::array<std::string, 2> playerNames_;
  float gameLenght;  // match length in seconds, read once at construction
  bool ended = false;
};

// A timed match.
class MatchState : public BaseMatchState {
 public:
  explicit MatchState(bool isSinglePlayer, std::shared_ptr<MatchPlayers> players = nullptr);
};

// A penalty shootout, on its own or as the tie-breaker of a drawn match (`previous`), whose score
// it carries and whose players' names and colours it shows.
class PenaltyMatchState : public BaseMatchState {
 public:
  PenaltyMatchState(std::shared_ptr<IMatchState> previous, bool isSinglePlayer);

  std::array<const ui::ColorTemplate*, 2> PlayerColors() const override;
  std::array<std::string, 2> PlayerNames() const override;
  void StartMatch() override;
  void Move(int rebounds) override;
  void Score(PlayerIndex goal, int rebounds) override;
  bool Ended() const override { return penaltiesEnded; }

  // The decisive kicks have been reached.
  bool SuddenDeath() const { return suddenDeath_; }
  void SetSuddenDeath(bool value) { suddenDeath_ = value; }

  std::shared_ptr<IMatchState> matchState;
  std::array<int, 2> PenaltyScore{0, 0};

 private:
  void CheckShootout();
  bool suddenDeath_ = false;
  std::array<int, 2> moves{0, 0};
  bool penaltiesEnded = false;
};

}  // namespace com::quennerbolt::morvantis
