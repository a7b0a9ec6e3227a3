// The shared command-line reader: values read whole and in range, errors that name the option and
// the reason, the same help for every declaration.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/CommandLine.h"

using engine::CommandLine;
using Kind = CommandLine::Outcome::Kind;

namespace {

// Where the parsed options land. The initial values double as the defaults that the help prints,
// so the help test fails when 45575, 0.5 or "auto" changes here.
struct Values {
  bool flag = false;
  std::string text;
  int port = 45575;
  double seconds = 0;
  float fraction = 0.5f;
  std::string tier = "auto";
  std::vector<double> pair;
};

// The declarations keep addresses inside `v`, and the custom reader captures it by reference, so
// `v` has to outlive the returned parser. Each test therefore creates its `Values` first.
CommandLine Declare(Values& v) {
  CommandLine cli("prog", "Does a thing.");
  cli.Flag("--flag", "a flag", &v.flag)
      .Text("--text", "WORD", "a text", &v.text)
      .Integer("--port", "P", "a port", 1, 65535, &v.port)
      .Real("--seconds", "S", "a time", 0, 86400, &v.seconds)
      .Real("--fraction", "F", "a part", 0.001, 1, &v.fraction)
      .Choice("--tier", {"low", "high", "auto"}, "a tier", &v.tier)
      .Custom("--pair", "A,B", "two numbers", [&v](std::string_view s) {
        // Exactly two numbers from -10 to 10, parted by a comma. "1,1e30" splits into two, but the
        // second is beyond 10, which is why the expected error speaks of value 2.
        return CommandLine::ReadReals(s, ',', 2, -10, 10, v.pair);
      });
  return cli;
}

CommandLine::Outcome ParseArgs(CommandLine& cli, std::vector<const char*> args) {
  // `Parse` takes its arguments as `main` gets them, with the program name at index 0. `args` is a
  // copy, so the caller's list stays as it was.
  args.insert(args.begin(), "prog");
  return cli.Parse(static_cast<int>(args.size()), args.data());
}

}  // namespace

TEST(CommandLine, RefusesValuesThatAreNotWholeOrInRange) {
  struct Case {
    std::vector<const char*> args;
    const char* reason;  // a part of the error line
  };
  // Near misses have to fail rather than be cut down: "47112.9" must not become 47112. "1e308"
  // fits a double but passes 86400, while "1e999" fits no double; both count as out of range,
  // unlike "inf". In the last row the raw escape byte must come back as the four printable
  // characters \x1b, so that an error line cannot control the terminal.
  const Case cases[] = {
      {{"--port", "47111abc"}, "--port \"47111abc\": is not a whole number from 1 to 65535"},
      {{"--port", "47112.9"}, "is not a whole number"},
      {{"--port", ""}, "is not a whole number"},
      {{"--port", " 5"}, "is not a whole number"},
      {{"--port", "0"}, "is out of range"},
      {{"--port", "99999999999999999999999"}, "is out of range"},
      {{"--seconds", "-1"}, "--seconds \"-1\": is out of range: needs a number from 0 to 86400"},
      {{"--seconds", "nan"}, "is not a finite number"},
      {{"--seconds", "inf"}, "is not a finite number"},
      {{"--seconds", "1e308"}, "is out of range"},
      {{"--seconds", "1e999"}, "is out of range"},
      {{"--seconds", "2s"}, "is not a number"},
      {{"--fraction", "1e-9"}, "is out of range"},
      {{"--text", ""}, "--text \"\": needs a value that is not empty"},
      {{"--text"}, "--text needs a value (WORD)"},
      {{"--tier", "medium"}, "must be low, high or auto"},
      {{"--pair", "1"}, "needs 2 values separated by \",\""},
      {{"--pair", "1,2,3"}, "needs 2 values"},
      {{"--pair", "1,1e30"}, "value 2 is out of range"},
      {{"--flag=yes"}, "--flag takes no value"},
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"bogus"}, "unknown option \"bogus\""},
      {{"--\x1b[2J"}, "unknown option \"--\\x1b[2J\""},
  };
  for (const auto& c : cases) {
    // Fresh targets and a fresh parser for each row, so no row can see what an earlier one stored.
    Values v;
    CommandLine cli = Declare(v);
    auto outcome = ParseArgs(cli, c.args);
    // Rows such as "--text" and "--flag=yes" hold a single argument, hence the size check before
    // the second is read.
    SCOPED_TRACE(c.args[0] + std::string(" ") + (c.args.size() > 1 ? c.args[1] : ""));
    EXPECT_EQ(outcome.kind, Kind::Error);
    // With start position 0, `rfind` can match only at the beginning, so a result of 0 means the
    // message starts with the program name.
    EXPECT_EQ(outcome.message.rfind("prog: ", 0), 0u) << outcome.message;
    EXPECT_NE(outcome.message.find(c.reason), std::string::npos) << outcome.message;
  }
}

TEST(CommandLine, ReadsEveryKindOfValueInBothSpellings) {
  Values v;
  CommandLine cli = Declare(v);
  // Only the first "=" parts name and value: "--text=a=b" stores "a=b". 65535 is the upper bound
  // itself, which shows that ranges include their ends.
  auto outcome = ParseArgs(cli, {"--flag", "--text=a=b", "--port", "65535", "--seconds=1e3",
                                 "--fraction", "0.25", "--tier", "high", "--pair=-1.5,2"});
  ASSERT_EQ(outcome.kind, Kind::Run) << outcome.message;
  EXPECT_TRUE(v.flag);
  EXPECT_EQ(v.text, "a=b");
  EXPECT_EQ(v.port, 65535);
  EXPECT_EQ(v.seconds, 1000);
  EXPECT_FLOAT_EQ(v.fraction, 0.25f);
  EXPECT_EQ(v.tier, "high");
  EXPECT_EQ(v.pair, (std::vector<double>{-1.5, 2}));
}

TEST(CommandLine, HelpListsEveryOptionWithItsRangeAndDefault) {
  Values v;
  CommandLine cli = Declare(v);
  // `Required` applies to the option declared just before it, which moves "--name NAME" out of
  // "[options]" into the usage line.
  cli.Text("--name", "NAME", "who", &v.text).Required();
  // The help wins over anything else on the line: the person asked for it.
  auto outcome = ParseArgs(cli, {"--port", "x", "--help"});
  ASSERT_EQ(outcome.kind, Kind::Help);
  const std::string& help = outcome.message;
  EXPECT_EQ(help.rfind("usage: prog --name NAME [options]\nDoes a thing.\n", 0), 0u) << help;
  for (const char* line :
       {"  --flag ", "  --port P ", "a port (1 to 65535, default 45575)",
        "a part (0.001 to 1, default 0.5)", "  --tier low|high|auto ",
        "a tier (low, high or auto, default auto)", "who (required)", "  --help, -h "})
    EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
  // Measures each line without its newline: `start` jumps past the newline just found, and the
  // loop ends when there is no further one.
  for (size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 100u) << help.substr(start, end - start);

  EXPECT_EQ(ParseArgs(cli, {}).kind, Kind::Error) << "a required option was left out";
  EXPECT_NE(ParseArgs(cli, {}).message.find("--name NAME is required"), std::string::npos);
}

TEST(CommandLine, AnOptionDeclaredTwiceIsAProgrammingError) {
  bool a = false;
  CommandLine cli("prog", "");
  cli.Flag("--a", "", &a);
  // The name is already taken by the line above. The next two calls fail for other reasons:
  // "--help" belongs to the parser itself, and "a" lacks the leading dashes.
  EXPECT_THROW(cli.Flag("--a", "", &a), std::logic_error);
  EXPECT_THROW(cli.Flag("--help", "", &a), std::logic_error);
  EXPECT_THROW(cli.Flag("a", "", &a), std::logic_error);
}
