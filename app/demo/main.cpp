// morvantis-demo: a small scene that shows what the engine draws — a lit wooden board with soft
// shadows, metal nails, a coin with an embossed face, goals with nets, and an interface with
// outlined text and a button.
//   --screenshot FILE --screenshot-after SECONDS   save a frame as PNG and quit
//   --benchmark-frames N                           render N frames, print one JSON line, quit
//   --headless                                     no window (runs the loop only)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/demo/DemoScene.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"
#include "engine/window/Window.h"

using namespace engine;

int main(int argc, char** argv) {
  Platform::ApplyCommonArguments(argc, argv);
  std::string screenshot;
  float screenshotAfter = 1.0f;
  int benchmarkFrames = 0;
  bool headless = false;
  int width = 1280, height = 720;
  int msaa = 4;
  bool noUi = false, noShadows = false;
  float camPos[3] = {0, 0, 0}, camTarget[3] = {0, 0, 0};
  bool customCamera = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&](const char* what) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "morvantis-demo: %s needs a value\n", what);
        std::exit(2);
      }
      return argv[++i];
    };
    try {
      if (a == "--screenshot") screenshot = next("--screenshot");
      else if (a == "--screenshot-after") screenshotAfter = std::stof(next("--screenshot-after"));
      else if (a == "--benchmark-frames") benchmarkFrames = std::stoi(next("--benchmark-frames"));
      else if (a == "--headless") headless = true;
      else if (a == "--msaa") msaa = std::stoi(next("--msaa"));
      else if (a == "--no-ui") noUi = true;
      else if (a == "--no-shadows") noShadows = true;
      else if (a == "--camera") {
        std::string v = next("--camera");
        if (std::sscanf(v.c_str(), "%f,%f,%f,%f,%f,%f", &camPos[0], &camPos[1], &camPos[2], &camTarget[0], &camTarget[1],
                        &camTarget[2]) != 6)
          throw std::invalid_argument(v);
        customCamera = true;
      }
      else if (a == "--size") {
        std::string s = next("--size");
        if (std::sscanf(s.c_str(), "%dx%d", &width, &height) != 2 || width < 64 || height < 64) throw std::invalid_argument(s);
      } else {
        std::fprintf(stderr,
                     "usage: morvantis-demo [--screenshot FILE] [--screenshot-after SECONDS] "
                     "[--benchmark-frames N] [--size WxH] [--msaa N] [--camera X,Y,Z,TX,TY,TZ] [--no-shadows] [--no-ui] [--headless] "
                     "[--data-dir DIR]\n");
        return a == "--help" ? 0 : 2;
      }
    } catch (const std::exception&) {
      std::fprintf(stderr, "morvantis-demo: bad value for %s\n", a.c_str());
      return 2;
    }
  }
  if (benchmarkFrames < 0) {
    std::fprintf(stderr, "morvantis-demo: --benchmark-frames must be positive\n");
    return 2;
  }

  Log::SetConsole(true, false);
  Engine engine;
  WindowOptions wo;
  wo.title = "Morvantis — engine demo";
  wo.width = width;
  wo.height = height;
  wo.headless = headless;
  wo.vsync = benchmarkFrames == 0;
  std::unique_ptr<Window> window;
  try {
    window = std::make_unique<Window>(engine, wo);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "morvantis-demo: %s\n", e.what());
    return 1;
  }
  std::unique_ptr<RenderSystem> renderer;
  if (!headless) {
    RenderSystem::Options ro;
    ro.msaaSamples = msaa;
    renderer = std::make_unique<RenderSystem>(engine, ro);
  }
  ui::UISystem uiSystem(engine, !headless && !noUi);
  AudioSystem audio(engine, headless ? AudioBackendKind::Silent : AudioBackendKind::Device);

  demo::BuildScene(engine.scene());
  if (customCamera)
    if (Camera* cam = Camera::main()) {
      cam->transform().SetPosition({camPos[0], camPos[1], camPos[2]});
      cam->transform().LookAt({camTarget[0], camTarget[1], camTarget[2]});
    }
  if (noShadows)
    for (auto* l : engine.scene().FindObjectsOfType<Light>()) l->shadows = LightShadows::None;

  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  auto last = start;
  std::vector<double> frameMs;
  bool shotRequested = false;
  int frames = 0;
  while (!engine.quitRequested()) {
    auto now = Clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (frames == 0) dt = 1.0f / 60;
    if (!screenshot.empty() && !shotRequested &&
        std::chrono::duration<float>(now - start).count() >= screenshotAfter) {
      shotRequested = true;
      window->RequestScreenshot(screenshot, [&](bool ok, const std::string&) {
        if (!ok) std::exit(1);
        engine.RequestQuit();
      });
    }
    auto t0 = Clock::now();
    engine.Tick(dt);
    auto t1 = Clock::now();
    ++frames;
    if (benchmarkFrames > 0) {
      if (frames > 1) frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      if (frames >= benchmarkFrames + 1) break;
    }
    if (Platform::QuitRequested()) break;
  }
  if (benchmarkFrames > 0) {
    std::sort(frameMs.begin(), frameMs.end());
    auto pct = [&](double p) {
      if (frameMs.empty()) return 0.0;
      size_t i = static_cast<size_t>(p * (frameMs.size() - 1) + 0.5);
      return frameMs[std::min(i, frameMs.size() - 1)];
    };
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf(
        "{\"frames\":%zu,\"median_ms\":%.3f,\"p95_ms\":%.3f,\"peak_rss_mb\":%.1f,\"width\":%d,\"height\":%d,"
        "\"msaa\":%d,\"renderer\":\"%s\"}\n",
        frameMs.size(), pct(0.5), pct(0.95), ru.ru_maxrss / 1024.0, window->width(), window->height(),
        renderer ? renderer->msaaSamples() : 0, window->glRenderer().c_str());
    std::fflush(stdout);
  }
  return 0;
}
