// morvantis-floor: the least a frame of the game's low tier can cost on its own stack (an SDL2
// window, an OpenGL 3.3 core context through libepoxy, Dear ImGui's SDL2 and OpenGL 3 backends):
// one lit, textured quad drawn into a half-size buffer, scaled up to the window with a bilinear
// blit, and a few lines of text over it. Frames are timed as `morvantis --benchmark-frames` times
// its own (input, drawing and the buffer swap; the first frame not counted) and reported with the
// same JSON names, so tools/floor-compare.sh can put the two side by side.
//   --size WxH     window size (1280x720)
//   --frames N     frames to time (600)
//   --scale S      scene buffer size relative to the window (0.5; 1 draws straight to the window)
#include <epoxy/gl.h>
#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_impl_opengl3.h"
#include "imgui_impl_sdl.h"

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double ProcessorSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The vertex stage passes a quad in clip space through; the fragment stage lights the texture
// with one directional light and a constant ambient term, in linear light, encoded by a square
// root (the cheapest gamma the low tier could use).
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
out vec3 vNormal;
out vec2 vUV;
void main() {
  vNormal = aNormal;
  vUV = aUV;
  gl_Position = vec4(aPos, 0.5, 1.0);
})";
const char* kFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUV;
uniform sampler2D uTexture;
uniform vec3 uLight;
out vec4 outColor;
void main() {
  vec3 albedo = texture(uTexture, vUV).rgb;
  albedo *= albedo;
  vec3 lit = albedo * (0.25 + 0.9 * max(dot(normalize(vNormal), uLight), 0.0));
  outColor = vec4(sqrt(lit), 1.0);
})";

GLuint Stage(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    std::fprintf(stderr, "morvantis-floor: %s\n", log);
    std::exit(1);
  }
  return s;
}

// A 512² board-like texture (planks with grain), mipmapped and sampled as the low tier samples.
GLuint PlankTexture() {
  const int n = 512;
  std::vector<unsigned char> rgba(static_cast<size_t>(n) * n * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      int plank = x / 64;
      float grain = 0.5f + 0.5f * std::sin(0.09f * x + 2.5f * std::sin(0.017f * y + plank));
      float edge = x % 64 < 2 ? 0.65f : 1.0f;
      unsigned char* p = &rgba[(static_cast<size_t>(y) * n + x) * 4];
      p[0] = static_cast<unsigned char>(edge * (195 + 45 * grain));
      p[1] = static_cast<unsigned char>(edge * (155 + 40 * grain));
      p[2] = static_cast<unsigned char>(edge * (105 + 30 * grain));
      p[3] = 255;
    }
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return t;
}

struct Scene {
  GLuint program = 0, vao = 0, buffer = 0, texture = 0;
  GLint light = -1;
  void Build() {
    program = glCreateProgram();
    glAttachShader(program, Stage(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program, Stage(GL_FRAGMENT_SHADER, kFragment));
    glLinkProgram(program);
    light = glGetUniformLocation(program, "uLight");
    // Corners: position, a normal leaning outwards (so the light varies), uv repeating the planks.
    const float k = 0.3f;
    const float quad[] = {-1, -1, -k, -k, 1, 0, 0, 1, -1, k, -k, 1, 4, 0,
                          -1, 1,  -k, k,  1, 0, 3, 1, 1,  k, k,  1, 4, 3};
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    const GLsizei stride = 7 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(20));
    texture = PlankTexture();
  }
  void Draw(float seconds) {
    glUseProgram(program);
    float x = 0.4f * std::sin(seconds), y = 0.5f, z = 0.75f, l = std::sqrt(x * x + y * y + z * z);
    glUniform3f(light, x / l, y / l, z / l);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
};

// Score, clock and a counter: about what the match display shows in text.
void TextOverlay(long frame, int width) {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(width * 0.5f, 12), ImGuiCond_Always, ImVec2(0.5f, 0));
  ImGui::SetNextWindowSize(ImVec2(210, 64), ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.6f);
  ImGui::Begin(
      "overlay", nullptr,
      ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoSavedSettings);
  long left = 1800 - frame % 1800;
  ImGui::Text("Blue %ld - %ld Red", frame / 600 % 10, frame / 900 % 10);
  ImGui::Text("%02ld:%02ld", left / 600, left / 10 % 60);
  ImGui::Text("Shots %ld", 11 - frame / 120 % 12);
  ImGui::End();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

int Usage() {
  std::fprintf(stderr, "usage: morvantis-floor [--size WxH] [--frames N] [--scale S]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  const auto launched = Clock::now();
  int width = 1280, height = 720;
  long frames = 600;
  float scale = 0.5f;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return Usage();
    const char* v = argv[++i];
    if (a == "--size" && std::sscanf(v, "%dx%d", &width, &height) == 2) continue;
    if (a == "--frames" && (frames = std::atol(v)) > 0) continue;
    if (a == "--scale" && (scale = std::strtof(v, nullptr)) > 0 && scale <= 1) continue;
    return Usage();
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow("morvantis-floor", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_OPENGL);
  if (!window) return 1;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) return 1;
  SDL_GL_SetSwapInterval(0);
  SDL_GL_GetDrawableSize(window, &width, &height);
  const int sw = std::max(1, static_cast<int>(std::lround(width * scale)));
  const int sh = std::max(1, static_cast<int>(std::lround(height * scale)));

  Scene scene;
  scene.Build();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui_ImplSDL2_InitForOpenGL(window, context);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  GLuint fbo = 0, colour = 0, depth = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, sw, sh);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, sw, sh);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);

  std::vector<double> times;
  double firstFrameMs = 0, processorAtStart = 0;
  for (long f = 0; static_cast<long>(times.size()) < frames; ++f) {
    const auto t0 = Clock::now();
    for (SDL_Event e; SDL_PollEvent(&e);) ImGui_ImplSDL2_ProcessEvent(&e);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, sw, sh);
    glClearColor(0.04f, 0.05f, 0.04f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    scene.Draw(f / 60.0f);
    glDisable(GL_DEPTH_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      sw == width ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    TextOverlay(f, width);
    SDL_GL_SwapWindow(window);
    const auto t1 = Clock::now();
    if (f == 0) {
      firstFrameMs = Ms(launched, t1);
      processorAtStart = ProcessorSeconds();
    } else {
      times.push_back(Ms(t0, t1));
    }
  }
  const double processorMs = (ProcessorSeconds() - processorAtStart) * 1000.0 / times.size();
  std::sort(times.begin(), times.end());
  auto at = [&](double q) { return times[static_cast<size_t>(q * (times.size() - 1) + 0.5)]; };
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  std::printf(
      "{\"frames\":%zu,\"median_ms\":%.3f,\"p95_ms\":%.3f,\"max_ms\":%.3f,"
      "\"cpu_ms_per_frame\":%.3f,\"first_frame_ms\":%.1f,\"peak_rss_mib\":%.1f,\"width\":%d,"
      "\"height\":%d,\"renderer\":\"%s\"}\n",
      times.size(), at(0.5), at(0.95), times.back(), processorMs, firstFrameMs,
      u.ru_maxrss / 1024.0, width, height, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
