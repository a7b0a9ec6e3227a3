/*
 * Turns each piece of the authority's news into changes of the local match state and reports what
 * is new. Take compares the news with last_, replays missing goals through Score, restarts the
 * turn timer when the turn or player differs, and closes the match on an Ended record.
 * RemainingTime then estimates the clock from the last news.
 */
#include "game/net/play/ShownMatchState.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace com::quennerbolt::morvantis::net {

ShownMatchState::ShownMatchState(std::shared_ptr<MatchPlayers> players, float matchSeconds)
    : MatchState(true, std::move(players)) {
  gameLenght = matchSeconds;
  last_.timeLeft = matchSeconds;
}

ShownMatchState::Change ShownMatchState::Take(const MatchNews& news) {
  Change change;
  if (ended) return change;
  const int score[2] = {news.score0, news.score1};
  for (int p = 0; p < 2; ++p) {
    // Each new goal through the tallies, credited to its scorer.
    while (totalScore_[static_cast<size_t>(p)] < score[p]) {
      // Score works for the current player, so the scorer is set first; the real player follows
      // after the loop.
      currentPlayer_ = p;
      Score(PlayerIndex(p).Opponent(), 0);
      ++change.goals[p];
    }
  }
  if (!any_ || news.turn != last_.turn || news.player != last_.player) {
    change.turn = true;
    turnTimer_.Reset();
    turnTimer_.Start();
  }
  currentPlayer_ = news.player == 1 ? 1 : 0;
  // Compared before last_ is overwritten: 60 then 59.5 means running, 60 twice means standing.
  ticking_ = any_ && news.timeLeft < last_.timeLeft;
  last_ = news;
  any_ = true;
  at_ = engine::Time::unscaledTime();
  if (news.kind == MatchNews::Ended) {
    winner_ = news.winner == 0 || news.winner == 1 ? news.winner : -1;
    tie_ = winner_ < 0;
    EndMatch();
    change.ended = true;
  }
  return change;
}

float ShownMatchState::RemainingTime() const {
  if (ended) return std::max(0.0f, last_.timeLeft);
  // With 59.5 left, 0.4 seconds later shows 59.1; after 3 seconds without news it holds at 58.5.
  const float since = std::clamp(engine::Time::unscaledTime() - at_, 0.0f, 1.0f);
  return ticking_ ? last_.timeLeft - since : last_.timeLeft;
}

}  // namespace com::quennerbolt::morvantis::net
