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

}  // namespace testing_support
