#pragma once
// A program of the build run to its end through the shell, its standard output read as lines.
#include <string>
#include <vector>

namespace testing_support {

struct ProgramRun {
  int exitCode = -1;               // -1 when it could not be started or did not exit
  std::vector<std::string> lines;  // its output lines, empty ones dropped
};

ProgramRun RunProgram(const std::string& command);

// Every program's command line has one shape: --help prints a usage line and one line per option
// to standard output and exits 0; a bad option or value is refused at once on standard error
// ("PROGRAM: what and why", then a hint to --help) with exit code 2, without starting the program.
// These run a program of the build (with a time limit: one that does not stop fails).
void ExpectHelpListsEveryOption(const std::string& program,
                                const std::vector<const char*>& options);
struct RefusedOption {
  const char* args;
  const char* says;  // a part of the first line on standard error
};
void ExpectRefused(const std::string& program, const std::vector<RefusedOption>& cases);

}  // namespace testing_support
