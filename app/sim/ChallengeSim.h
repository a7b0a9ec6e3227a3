#pragma once
// Challenges played headless on the real board and the real loop, the computer opponent's aim
// playing the player. One JSON line per run, then a summary with the best per challenge; the best
// scores are those stored in the data folder.
#include <string>

#include "app/sim/MatchSim.h"
#include "engine/platform/CommandLine.h"

namespace sim {

struct ChallengeOptions {
  std::string challenge;  // an id or "all"; empty: no challenges (matches are played)
  int runs = 1;
  int level = 5;  // the computer's aim
};

// Declares --challenge, --runs and --level (--data-dir is the match options').
void AddChallengeOptions(engine::CommandLine& cli, ChallengeOptions& options);

// Plays the challenges (seed and frame from `sim`); returns the exit code.
int RunChallengeSimulation(const SimOptions& sim, const ChallengeOptions& options);

}  // namespace sim
