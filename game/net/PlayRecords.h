#pragma once
// The records of a match played between two copies over the connection, our own extension of the
// lobby's protocol: they travel in the play message (EthPlay), in the same framing, library and
// identifier scheme as the lobby's messages. Every float is finite (the reader refuses others).
//
// Units: metres, seconds, newtons and newton-seconds, as the physics world uses them.
#include <cstdint>

namespace com::quennerbolt::morvantis::net {

// The shooter's copy to the authority: the push its input gave the resting coin.
struct Shot {
  std::int32_t turn = 0;  // the authority's turn count the shot belongs to
  bool impulse = true;    // a blow (power in N·s) or a push over the next fixed step (power in N)
  float directionX = 0, directionY = 0, directionZ = 0;  // unit; the throw-in's lift included
  float power = 0;
  float spinX = 0, spinY = 0, spinZ = 0;  // the turning part: (strike point − centre) × push
  bool operator==(const Shot&) const = default;
};

// The authority to the other copy, once per physics step: where the coin is.
struct CoinPose {
  std::int32_t step = 0;  // the authority's physics step (0.02 s of game time each)
  float x = 0, y = 0, z = 0;
  float qx = 0, qy = 0, qz = 0, qw = 1;
  bool operator==(const CoinPose&) const = default;
};

// The authority to the other copy: the match as it stands, after every change and once a second.
struct MatchNews {
  enum Kind : std::int32_t { State = 0, Goal = 1, Outside = 2, Ended = 3 };
  std::int32_t kind = State;
  std::int32_t turn = 0;    // turns taken so far
  std::int32_t player = 0;  // whose turn it is
  std::int32_t score0 = 0, score1 = 0;
  std::int32_t winner = -1;  // with Ended: the winner's index, −1 for a draw
  bool waiting = false;      // a shot is in play (the shooter may not shoot)
  bool outside = false;      // the next shot is a throw-in
  float timeLeft = 0;        // seconds of match time left
  float turnLeft = 0;        // seconds left in the turn
  bool operator==(const MatchNews&) const = default;
};

// The authority to the other copy, at kick-off before any other record: the board, nails and coin
// it drew (each copy's own settings may differ, and a random choice is drawn anew by each) and
// the clocks of the match, so that both play and show the same match. An index is one of the
// catalogue's lists; −1 keeps what the other copy has.
struct MatchSetup {
  std::int32_t board = -1, formation = -1, pins = -1, coin = -1;
  std::int32_t matchSeconds = 180;  // the match's length
  std::int32_t turnSeconds = 15;    // one turn's length
  bool operator==(const MatchSetup&) const = default;
};

}  // namespace com::quennerbolt::morvantis::net
