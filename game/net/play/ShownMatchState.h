#pragma once
// The match as the copy that follows another copy's match shows it: the authority's score, turn,
// clocks and result, taken from its news, in the form every display of the match reads. The
// goals go through the ordinary tallies, so the score bar, the points and the end-of-match panel
// show them as in a match played here.
//
// Must: never decide anything itself (no clock of its own runs out, no winner of its own);
// between two news the match clock runs on only while it ran between the last two, and at most
// one second past the last news.
// Main loop only (Take); the displays read it on the main loop.
#include <memory>

#include "game/match/MatchState.h"
#include "game/net/PlayRecords.h"

namespace com::quennerbolt::morvantis::net {

class ShownMatchState : public MatchState {
 public:
  ShownMatchState(std::shared_ptr<MatchPlayers> players, float matchSeconds);

  // The authority's news. Returns what changed, for the records the follower publishes.
  struct Change {
    bool turn = false;      // another turn began (or another player's)
    int goals[2] = {0, 0};  // new goals of each player
    bool ended = false;     // the match has just ended
  };
  Change Take(const MatchNews& news);

  float RemainingTime() const override;
  bool Ended() const override { return ended; }

 private:
  MatchNews last_;
  bool any_ = false;
  bool ticking_ = false;  // the match clock ran between the last two news
  float at_ = 0;          // unscaled time of the last news
};

}  // namespace com::quennerbolt::morvantis::net
