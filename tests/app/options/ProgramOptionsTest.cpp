// Every program's command line, run for real: --help prints every option to standard output and
// exits 0; a bad option or value names the option and the reason on standard error and exits 2 at
// once (values that used to be taken and then never let the program finish among them).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/World.h"

namespace {

// The status stays -1 unless the run ended in a normal exit, so -1 can't be mistaken for the 0 or
// 2 that the tests expect.
struct Ran {
  int status = -1;
  std::string out, err;
};

// Reads the whole file at once. A file that can't be opened gives an empty string, the same as a
// file with nothing in it.
std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a program of the build with a time limit: a program that does not stop exits 124.
Ran RunProgram(const std::string& program, const std::string& args) {
  // Both output files live in this folder, so it has to stay in scope until they have been read
  // back below.
  testing_support::TempDir dir;
  std::string out = dir.path() + "/out", err = dir.path() + "/err";
  // The line goes through the shell, which is why the tables can write '' to pass an empty
  // argument. The two streams go to separate files so that a test can tell which one a message
  // came out on. Input comes from /dev/null, so a program that reads it meets end of file instead
  // of waiting for a terminal.
  std::string command = "timeout 20 " + std::string(MORVANTIS_BIN_DIR) + "/" + program + " " +
                        args + " >" + out + " 2>" + err + " </dev/null";
  int status = std::system(command.c_str());
  Ran r;
  // std::system returns a wait status, not an exit code, so the code has to be unpacked. The 124
  // of a timeout comes through here as an ordinary exit code and fails the comparison with 0 or 2.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(out);
  r.err = Slurp(err);
  return r;
}

}  // namespace

TEST(ProgramOptions, HelpPrintsEveryOptionToStandardOutput) {
  struct Case {
    const char* program;
    std::vector<const char*> options;
  };
  const Case cases[] = {
      {"morvantis",
       {"--data-dir", "--windowed", "--fullscreen", "--autoplay", "--screenshot",
        "--screenshot-after", "--benchmark-frames", "--quality"}},
      {"morvantis-sim",
       {"--matches", "--seed", "--levels", "--match-time", "--turn-time", "--shootout", "--frame",
        "--cpu-force", "--formation", "--data-dir", "--physics-check", "--challenge", "--runs",
        "--level"}},
      {"morvantis-lan",
       {"--port", "--name", "--send-player", "--color", "--secondary", "--timeout", "--close-after",
        "--verbose", "--data-dir"}},
      {"morvantis-demo",
       {"--screenshot", "--screenshot-after", "--benchmark-frames", "--size", "--fullscreen",
        "--msaa", "--quality", "--headless", "--no-shadows", "--no-ui", "--camera"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    Ran r = RunProgram(c.program, "--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // rfind with position 0 can match only at the very start, so this is a prefix test: the usage
    // line has to come first, with nothing printed before it.
    EXPECT_EQ(r.out.rfind(std::string("usage: ") + c.program + " ", 0), 0u) << r.out;
    // The line break and two spaces before the name and the space after it make this a match of
    // the whole option at the start of its own help line. Without the trailing space, --screenshot
    // would be found in the line of --screenshot-after, and --level in that of --levels.
    for (const char* option : c.options)
      EXPECT_NE(r.out.find(std::string("\n  ") + option + " "), std::string::npos) << option;
    EXPECT_NE(r.out.find("\n  --help, -h "), std::string::npos);
  }
}

TEST(ProgramOptions, BadValuesAreRefusedAtOnceWithTheOptionAndTheReason) {
  struct Case {
    const char* program;
    const char* args;
    const char* says;  // a part of the first line on standard error
  };
  // Options that take several values say which one is wrong, counting from 1: 800x splits into 800
  // and an empty second part, so value 2 is named, while 9,1 fails at value 1. The pair 700,100 is
  // refused for its order, and 1,2,3 for its count.
  const Case cases[] = {
      {"morvantis", "--screenshot ''", "--screenshot \"\": needs a value that is not empty"},
      {"morvantis", "--data-dir ''", "--data-dir \"\": needs a value that is not empty"},
      {"morvantis", "--screenshot-after nan", "--screenshot-after \"nan\": is not a finite"},
      {"morvantis", "--windowed 100x100",
       "--windowed \"100x100\": is too small: needs at least 160x120"},
      {"morvantis", "--windowed 800x", "--windowed \"800x\": value 2 is not a whole number"},
      {"morvantis", "--benchmark-frames 0", "--benchmark-frames \"0\": is out of range"},
      {"morvantis", "--bogus", "unknown option \"--bogus\""},
      {"morvantis-sim", "--frame 1e-9", "--frame \"1e-9\": is out of range"},
      {"morvantis-sim", "--cpu-force 1e30,1e30", "--cpu-force \"1e30,1e30\": value 1 is out of"},
      {"morvantis-sim", "--cpu-force 700,100", "needs MIN <= MAX"},
      {"morvantis-sim", "--levels 9,1", "--levels \"9,1\": value 1 is out of range"},
      {"morvantis-sim", "--levels 3", "needs 2 values"},
      {"morvantis-sim", "--matches 0", "--matches \"0\": is out of range"},
      {"morvantis-sim", "--match-time x", "--match-time \"x\": is not a whole number"},
      {"morvantis-sim", "--data-dir ''", "--data-dir \"\": needs a value that is not empty"},
      {"morvantis-sim", "--formation tight", "--formation \"tight\": is not custom, random or a"},
      {"morvantis-sim", "--formation 99", "--formation \"99\": the catalogue has"},
      {"morvantis-demo", "--data-dir x", "unknown option \"--data-dir\""},
      {"morvantis-sim", "--challenge first", "needs a challenge number from 1 or all"},
      {"morvantis-sim", "--matches", "--matches needs a value (N)"},
      {"morvantis-demo", "--screenshot-after inf", "--screenshot-after \"inf\": is not a finite"},
      {"morvantis-demo", "--screenshot-after nan", "is not a finite"},
      {"morvantis-demo", "--camera 1,2,3", "--camera \"1,2,3\": needs 6 values"},
      {"morvantis-demo", "--msaa 17", "--msaa \"17\": is out of range"},
      {"morvantis-lan", "--name a --timeout -1", "--timeout \"-1\": is out of range"},
      {"morvantis-lan", "--name a --timeout nan", "--timeout \"nan\": is not a finite"},
      {"morvantis-lan", "--name a --timeout 1e308", "--timeout \"1e308\": is out of range"},
      {"morvantis-lan", "--name a --port 47111abc", "--port \"47111abc\": is not a whole number"},
      {"morvantis-lan", "--name a --port 47112.9", "--port \"47112.9\": is not a whole number"},
      {"morvantis-lan", "--name a --color 99", "--color \"99\": is out of range"},
      {"morvantis-lan", "--name a --secondary -5", "--secondary \"-5\": is out of range"},
      {"morvantis-lan", "--name a --data-dir ''", "--data-dir \"\": needs a value"},
      {"morvantis-lan", "--port 47113", "--name NAME is required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args);
    Ran r = RunProgram(c.program, c.args);
    // A program that accepted the value and ran on would end with another status, or with 124
    // after twenty seconds, so this line also catches a value that is wrongly taken.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // Only the first line has to carry the program's name and the reason. If there is no line
    // break, find returns npos and substr keeps the whole text.
    std::string first = r.err.substr(0, r.err.find('\n'));
    EXPECT_EQ(first.rfind(std::string(c.program) + ": ", 0), 0u) << r.err;
    EXPECT_NE(first.find(c.says), std::string::npos) << r.err;
    // The hint is looked for in the whole error text, since it may follow on a later line.
    EXPECT_NE(r.err.find(std::string("Try \"") + c.program + " --help\""), std::string::npos);
  }
}
