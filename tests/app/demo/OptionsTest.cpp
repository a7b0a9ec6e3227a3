// The engine demo's command line, run for real (the shape every program shares:
// support/Program.h).
#include <gtest/gtest.h>

#include "support/Program.h"

using testing_support::ExpectHelpListsEveryOption;
using testing_support::ExpectRefused;

TEST(DemoOptions, HelpPrintsEveryOptionToStandardOutput) {
  // --data-dir is not in this list, in step with the next test, which expects it to be refused as
  // unknown.
  ExpectHelpListsEveryOption(
      "morvantis-demo",
      {"--screenshot", "--screenshot-after", "--benchmark-frames", "--size", "--fullscreen",
       "--msaa", "--quality", "--headless", "--no-shadows", "--no-ui", "--camera"});
}

TEST(DemoOptions, BadValuesAreRefusedAtOnceWithTheOptionAndTheReason) {
  // Each pair holds the arguments and a piece of the expected message. The inf and nan rows cover
  // values that standard float parsing accepts, so the refusal has to come from a finiteness
  // check.
  ExpectRefused("morvantis-demo",
                {{"--data-dir x", "unknown option \"--data-dir\""},
                 {"--screenshot-after inf", "--screenshot-after \"inf\": is not a finite"},
                 {"--screenshot-after nan", "is not a finite"},
                 {"--camera 1,2,3", "--camera \"1,2,3\": needs 6 values"},
                 {"--msaa 17", "--msaa \"17\": is out of range"}});
}
