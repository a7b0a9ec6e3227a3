#pragma once
// Whole matches on the real board and the real loop, with no window, both sides played by the
// computer opponent. One JSON line per match, then a summary line.
#include <cstdint>
#include <string>

#include "engine/platform/CommandLine.h"

namespace sim {

struct SimOptions {
  int matches = 1;
  std::int64_t seed = 1;
  int levelA = 5;     // player 0
  int levelB = 1;     // player 1
  int matchTime = 3;  // minutes
  int turnTime = 15;  // seconds
  bool shootout = false;
  float frame = 0.1f;  // seconds of game time per frame
  // Shot strengths of both computers in place of the authored ones (for fitting them).
  float minForce = -1, maxForce = -1;
  // "random" (drawn every match), "custom" (the one saved in the data folder) or an index.
  std::string formation = "random";
  std::string dataDir;
  // Side 0 is the person signed in to the local game service (played by the computer).
  bool localPlayer = false;
  std::string user;  // the signed-in user's name in place of this computer's account
};

// Declares the simulation's options on the program's command line.
void AddSimOptions(engine::CommandLine& cli, SimOptions& options);

// Runs the match simulation; returns the exit code.
int RunMatchSimulation(const SimOptions& options);

}  // namespace sim
