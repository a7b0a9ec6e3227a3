#pragma once
// The per-player tally of one match as the match state uses it.
#include <memory>
#include <vector>

#include "game/events/EventQueue.h"
#include "game/achievements/Stats.h"
#include "game/match/Player.h"

namespace com::quennerbolt::morvantis {

class MatchPoints;

class IPlayerStats : public IEventSubscriber {
 public:
  virtual const std::shared_ptr<morvantis::Player>& Player() const = 0;
  // One entry per recorded shot: Move and Score each append one, FreeScore none.
  virtual std::vector<Stats> Moves() const = 0;
  // The points of this player in this match (nullptr while no points model is attached).
  virtual morvantis::MatchPoints* MatchPoints() const = 0;
  // Grows with each Score and each FreeScore.
  virtual int32_t Goals() const = 0;
  virtual void Move(int rebounds, float time) = 0;
  virtual void Score(int rebounds, float time) = 0;
  // A goal credited because the opponent scored an own goal.
  virtual void FreeScore(float time) = 0;
};

}  // namespace com::quennerbolt::morvantis
