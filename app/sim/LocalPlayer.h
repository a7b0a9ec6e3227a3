#pragma once
// The simulator's local player: side 0 is the person signed in to the local game service, played
// by the computer, with the session manager, the achievement rules and the leaderboards running
// as in the game, and the scores posted at the end of each match as the results panel posts them.
#include <vector>

#include "engine/loop/Engine.h"

namespace com::quennerbolt::morvantis::scene {
class MatchScene;
}

namespace sim {

class LocalPlayer {
 public:
  // Opens the preference store of the data folder (the rules keep their counters there).
  LocalPlayer();
  // Runs frames until the service is online, the totals are loaded and the rules validated.
  // False when that did not happen in time.
  bool WaitUntilOnline(engine::Engine& engine, com::quennerbolt::morvantis::scene::MatchScene& s,
                       float frame);
  // After the match: lets the rules finish, posts the totals and waits until the service has
  // answered every write. Returns side 0's points as the leaderboards counted them.
  long long Finish(engine::Engine& engine, com::quennerbolt::morvantis::scene::MatchScene& s,
                   float frame);
};

}  // namespace sim
