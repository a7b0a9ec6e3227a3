#pragma once
// Compiling and linking a GL program from vertex and fragment sources (a current GL context is
// needed). On failure the driver's log is put in `error` and 0 returned; nothing is left behind.
#include <string>

namespace engine::gl {

unsigned LinkProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace engine::gl
