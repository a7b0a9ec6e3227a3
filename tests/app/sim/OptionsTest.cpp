// The simulator's command line, run for real (the shape every program shares: support/Program.h).
// Values that used to be taken and then never let the run finish are among the refused ones.
#include <gtest/gtest.h>

#include "support/Program.h"

using testing_support::ExpectHelpListsEveryOption;
using testing_support::ExpectRefused;

TEST(SimulatorOptions, HelpPrintsEveryOptionToStandardOutput) {
  ExpectHelpListsEveryOption("morvantis-sim",
                             {"--matches", "--seed", "--levels", "--match-time", "--turn-time",
                              "--shootout", "--frame", "--cpu-force", "--formation", "--data-dir",
                              "--physics-check", "--challenge", "--runs", "--level"});
}

TEST(SimulatorOptions, BadValuesAreRefusedAtOnceWithTheOptionAndTheReason) {
  ExpectRefused("morvantis-sim",
                {{"--frame 1e-9", "--frame \"1e-9\": is out of range"},
                 {"--cpu-force 1e30,1e30", "--cpu-force \"1e30,1e30\": value 1 is out of"},
                 {"--cpu-force 700,100", "needs MIN <= MAX"},
                 {"--levels 9,1", "--levels \"9,1\": value 1 is out of range"},
                 {"--levels 3", "needs 2 values"},
                 {"--matches 0", "--matches \"0\": is out of range"},
                 {"--match-time x", "--match-time \"x\": is not a whole number"},
                 {"--data-dir ''", "--data-dir \"\": needs a value that is not empty"},
                 {"--formation tight", "--formation \"tight\": is not custom, random or a"},
                 {"--formation 99", "--formation \"99\": the catalogue has"},
                 {"--challenge first", "needs a challenge number from 1 or all"},
                 {"--matches", "--matches needs a value (N)"}});
}
