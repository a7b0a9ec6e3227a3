// morvantis-sim: headless runs of the game's physics and play. The options: `morvantis-sim --help`.
#include "app/sim/ChallengeSim.h"
#include "app/sim/MatchSim.h"
#include "app/sim/PhysicsCheck.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/Platform.h"

// Whatever the parser fills in must exist before ParseOrExit, so the options are declared and
// registered first. Just one run follows, and its result is the exit status. The physics check
// wins over a challenge, and a challenge over plain matches.
int main(int argc, char** argv) {
  engine::Platform::SetApplication("morvantis", MORVANTIS_VERSION);
  sim::SimOptions options;
  sim::ChallengeOptions challenges;
  bool physicsCheck = false;
  engine::CommandLine cli("morvantis-sim",
                          "Plays whole matches headless, computer against computer, as fast as the "
                          "machine allows: one JSON line per match, then a summary.");
  sim::AddSimOptions(cli, options);
  sim::AddChallengeOptions(cli, challenges);
  cli.Flag("--physics-check",
           "instead of matches, check the board's physics: one JSON line per check, status 1 "
           "when one fails",
           &physicsCheck);
  cli.ParseOrExit(argc, argv);
  if (physicsCheck) return morvantis_sim::RunPhysicsCheck();
  // A non-empty challenge picks the challenge run, which takes the general options as well as its
  // own.
  if (!challenges.challenge.empty()) return sim::RunChallengeSimulation(options, challenges);
  return sim::RunMatchSimulation(options);
}
