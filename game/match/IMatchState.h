#pragma once
// What everyone but the match controller reads of a match or shootout.
#include <array>
#include <memory>
#include <string>

#include "game/match/IPlayerStats.h"
#include "game/match/MatchMode.h"
#include "game/match/MatchPlayers.h"
#include "game/match/PlayerIndex.h"
#include "game/match/StopWatch.h"

namespace com::quennerbolt::morvantis {

class IMatchState {
 public:
  virtual ~IMatchState() = default;

  virtual bool SinglePlayer() const = 0;
  virtual int CpuLevel() const = 0;
  virtual MatchMode Mode() const = 0;
  virtual IMatchPlayers& Players() const = 0;
  // Colours and names to show for each player.
  virtual std::array<const ui::ColorTemplate*, 2> PlayerColors() const = 0;
  virtual std::array<std::string, 2> PlayerNames() const = 0;
  // Match time left in seconds; negative once it is up.
  virtual float RemainingTime() const = 0;
  virtual StopWatch& TurnTimer() = 0;
  virtual StopWatch& MatchTimer() = 0;
  virtual PlayerIndex CurrentPlayer() const = 0;
  virtual void StartMatch() = 0;
  // A shot ended without a goal.
  virtual void Move(int rebounds) = 0;
  // The coin entered goal `goal` (the defender's index, see PlayerIndex.h).
  virtual void Score(PlayerIndex goal, int rebounds) = 0;
  virtual bool Started() const = 0;
  // The match or shootout is decided.
  virtual bool Ended() const = 0;
  virtual bool Tie() const = 0;
  // The leading player, −1 when level.
  virtual int Winner() const = 0;
  virtual std::array<int, 2> TotalScore() const = 0;
  virtual std::array<std::shared_ptr<IPlayerStats>, 2> PlayerStats() const = 0;
  virtual void EndMatch() = 0;
  virtual void StopTime() = 0;
  virtual void ResumeTime() = 0;
  // Leaves the event bus.
  virtual void Unsubscribe() = 0;
  // Restarts the turn clock.
  virtual void ResetTurn() = 0;
  // Releases the bus subscription.
  virtual void Dispose() = 0;
};

}  // namespace com::quennerbolt::morvantis
