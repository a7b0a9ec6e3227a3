// morvantis-sim: headless runs of the game without a window.
#include "app/sim/MatchSim.h"

int main(int argc, char** argv) { return sim::RunMatchSimulation(argc, argv); }
