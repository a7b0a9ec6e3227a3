/*
 * Runs built programs through the shell and checks how they answer on the command line. RunProgram
 * reads standard output from a pipe and splits it into lines. The help and refusal checks go
 * through RunWithOutputs instead, which sends the two outputs to separate files so each can be
 * judged on its own.
 */
#include "support/Program.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/World.h"

namespace testing_support {

ProgramRun RunProgram(const std::string& command) {
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  std::string out;
  while (fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
  int status = pclose(pipe);
  // A program ended by a signal has no exit code of its own, so it counts as -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) run.lines.push_back(line);
  return run;
}

namespace {

struct Ran {
  int status = -1;
  std::string out, err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a program of the build with a time limit: a program that does not stop exits 124.
Ran RunWithOutputs(const std::string& program, const std::string& args) {
  // The folder must outlive both Slurp calls below, since its destructor deletes the output files.
  TempDir dir;
  std::string out = dir.path() + "/out", err = dir.path() + "/err";
  std::string command = "timeout 20 " + std::string(PROGRAMS_DIR) + "/" + program + " " + args +
                        " >" + out + " 2>" + err + " </dev/null";
  int status = std::system(command.c_str());
  Ran r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(out);
  r.err = Slurp(err);
  return r;
}

}  // namespace

void ExpectHelpListsEveryOption(const std::string& program,
                                const std::vector<const char*>& options) {
  Ran r = RunWithOutputs(program, "--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(r.out.rfind("usage: " + program + " ", 0), 0u) << r.out;
  // The line break and two spaces before the name, and the space after it, keep --size from being
  // satisfied by --size-max or by a mention inside a description.
  for (const char* option : options)
    EXPECT_NE(r.out.find(std::string("\n  ") + option + " "), std::string::npos) << option;
  EXPECT_NE(r.out.find("\n  --help, -h "), std::string::npos);
}

void ExpectRefused(const std::string& program, const std::vector<RefusedOption>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(program + " " + c.args);
    Ran r = RunWithOutputs(program, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // With no line break, find gives npos and substr keeps the whole text.
    std::string first = r.err.substr(0, r.err.find('\n'));
    EXPECT_EQ(first.rfind(program + ": ", 0), 0u) << r.err;
    EXPECT_NE(first.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Try \"" + program + " --help\""), std::string::npos);
  }
}

}  // namespace testing_support
