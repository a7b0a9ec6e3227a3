/*
 * Builds a GL program in steps: each stage is compiled on its own, then both are linked. The first
 * step that fails ends the work, releases what the earlier steps created and leaves its log in the
 * error text, which stays untouched on success.
 */
#include "engine/render/GlProgram.h"

#include <epoxy/gl.h>

namespace engine::gl {
namespace {
GLuint Compile(GLenum type, const char* src, std::string& error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return s;
  // Zeroed, so it reads as an empty string if GL writes nothing; a longer log is cut at 4095
  // characters.
  char log[4096] = {};
  glGetShaderInfoLog(s, sizeof log, nullptr, log);
  error = std::string(type == GL_VERTEX_SHADER ? "vertex shader did not compile: "
                                               : "fragment shader did not compile: ") +
          log;
  glDeleteShader(s);
  return 0;
}
}  // namespace

unsigned LinkProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vertexSource, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // GL only flags a shader that is still attached and frees it with the program, so both results
  // below need no more cleanup.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok) return p;
  char log[4096] = {};
  glGetProgramInfoLog(p, sizeof log, nullptr, log);
  error = std::string("program did not link: ") + log;
  glDeleteProgram(p);
  return 0;
}

}  // namespace engine::gl
