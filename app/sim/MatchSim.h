#pragma once
// Whole matches on the real board and the real loop, with no window, both sides played by the
// computer opponent. One JSON line per match, then a summary line.
namespace sim {

// Runs the match simulation with the program's arguments; returns the exit code.
int RunMatchSimulation(int argc, char** argv);

}  // namespace sim
