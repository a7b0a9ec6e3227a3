// The network tool's command line, run for real (the shape every program shares:
// support/Program.h).
#include <gtest/gtest.h>

#include "support/Program.h"

using testing_support::ExpectHelpListsEveryOption;
using testing_support::ExpectRefused;

TEST(LanToolOptions, HelpPrintsEveryOptionToStandardOutput) {
  ExpectHelpListsEveryOption(
      "morvantis-lan", {"--port", "--name", "--send-player", "--color", "--secondary", "--timeout",
                        "--close-after", "--verbose", "--data-dir"});
}

TEST(LanToolOptions, BadValuesAreRefusedAtOnceWithTheOptionAndTheReason) {
  // Each row pairs the arguments with the text the refusal has to contain. Rows about another
  // option also pass --name a, because a missing name is an error of its own, which the last row
  // provokes by giving only a port. A number has to be used up to its last character: 47111abc and
  // 47112.9 are both refused rather than read as 47111 and 47112.
  ExpectRefused("morvantis-lan",
                {{"--name a --timeout -1", "--timeout \"-1\": is out of range"},
                 {"--name a --timeout nan", "--timeout \"nan\": is not a finite"},
                 {"--name a --timeout 1e308", "--timeout \"1e308\": is out of range"},
                 {"--name a --port 47111abc", "--port \"47111abc\": is not a whole number"},
                 {"--name a --port 47112.9", "--port \"47112.9\": is not a whole number"},
                 {"--name a --color 99", "--color \"99\": is out of range"},
                 {"--name a --secondary -5", "--secondary \"-5\": is out of range"},
                 {"--name a --data-dir ''", "--data-dir \"\": needs a value"},
                 {"--port 47113", "--name NAME is required"}});
}
