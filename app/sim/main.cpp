// morvantis-sim: headless runs of the game's physics and play.
#include <cstring>

#include "app/sim/MatchSim.h"
#include "app/sim/PhysicsCheck.h"
#include "engine/platform/Platform.h"

int main(int argc, char** argv) {
  engine::Platform::SetApplication("morvantis", MORVANTIS_VERSION);
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--physics-check") == 0) return morvantis_sim::RunPhysicsCheck();
  return sim::RunMatchSimulation(argc, argv);
}
