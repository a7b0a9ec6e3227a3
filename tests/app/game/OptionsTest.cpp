// The game's command line, run for real (the shape every program shares: support/Program.h).
#include <gtest/gtest.h>

#include "support/Program.h"

using testing_support::ExpectHelpListsEveryOption;
using testing_support::ExpectRefused;

TEST(GameOptions, HelpPrintsEveryOptionToStandardOutput) {
  // These names are written out by hand, so renaming one of these options means changing its entry
  // here too.
  ExpectHelpListsEveryOption(
      "morvantis", {"--data-dir", "--windowed", "--fullscreen", "--autoplay", "--screenshot",
                    "--screenshot-after", "--benchmark-frames", "--quality"});
}

TEST(GameOptions, BadValuesAreRefusedAtOnceWithTheOptionAndTheReason) {
  // Each pair holds the arguments, quoted as for a shell, and the message expected for them. The
  // size cases fail at different stages: "800x" has nothing after the x, so its second value is no
  // number, while "100x100" gives two whole numbers and falls below the 160x120 minimum.
  ExpectRefused(
      "morvantis",
      {{"--screenshot ''", "--screenshot \"\": needs a value that is not empty"},
       {"--data-dir ''", "--data-dir \"\": needs a value that is not empty"},
       {"--screenshot-after nan", "--screenshot-after \"nan\": is not a finite"},
       {"--windowed 100x100", "--windowed \"100x100\": is too small: needs at least 160x120"},
       {"--windowed 800x", "--windowed \"800x\": value 2 is not a whole number"},
       {"--benchmark-frames 0", "--benchmark-frames \"0\": is out of range"},
       {"--bogus", "unknown option \"--bogus\""}});
}
