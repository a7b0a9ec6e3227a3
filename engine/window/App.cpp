#include "engine/window/App.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace engine {

bool ParseAppArguments(int& argc, char** argv, AppOptions& o, std::string& error) {
  std::vector<char*> rest;
  rest.push_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    try {
      if (a == "--screenshot") {
        if (!value(o.screenshot)) return false;
      } else if (a == "--screenshot-after") {
        if (!value(v)) return false;
        o.screenshotAfter = std::stof(v);
        if (o.screenshotAfter < 0) throw std::invalid_argument(v);
      } else if (a == "--benchmark-frames") {
        if (!value(v)) return false;
        o.benchmarkFrames = std::stoi(v);
        if (o.benchmarkFrames <= 0) throw std::invalid_argument(v);
      } else if (a == "--msaa") {
        if (!value(v)) return false;
        o.msaaSamples = std::stoi(v);
        if (o.msaaSamples < 0 || o.msaaSamples > 16) throw std::invalid_argument(v);
      } else if (a == "--quality") {
        if (!value(v)) return false;
        if (!RenderSystem::ParseQuality(v, o.quality)) throw std::invalid_argument(v);
      } else if (a == "--size") {
        if (!value(v)) return false;
        int w = 0, h = 0;
        if (std::sscanf(v.c_str(), "%dx%d", &w, &h) != 2 || w < 64 || h < 64 || w > 16384 ||
            h > 16384)
          throw std::invalid_argument(v);
        o.window.width = w;
        o.window.height = h;
      } else if (a == "--fullscreen") {
        o.window.fullscreen = true;
      } else if (a == "--headless") {
        o.headless = true;
      } else {
        rest.push_back(argv[i]);
      }
    } catch (const std::exception&) {
      error = "bad value for " + a + ": " + v;
      return false;
    }
  }
  for (size_t i = 0; i < rest.size(); ++i) argv[i] = rest[i];
  argc = static_cast<int>(rest.size());
  argv[argc] = nullptr;
  return true;
}

App::App(Engine& engine, AppOptions options) : engine_(engine), options_(std::move(options)) {
  options_.window.headless = options_.headless;
  if (options_.benchmarkFrames > 0) options_.window.vsync = false;
  window_ = std::make_unique<Window>(engine_, options_.window);
  if (!options_.headless) {
    RenderSystem::Options ro;
    ro.msaaSamples = options_.msaaSamples;
    ro.quality = options_.quality;
    renderer_ = std::make_unique<RenderSystem>(engine_, ro);
  }
  ui_ = std::make_unique<ui::UISystem>(engine_, !options_.headless);
  audio_ = std::make_unique<AudioSystem>(
      engine_, options_.headless ? AudioBackendKind::Silent : AudioBackendKind::Device);
}

App::~App() {
  audio_.reset();
  ui_.reset();
  renderer_.reset();
  window_.reset();
}

int App::Run() {
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  auto last = start;
  std::vector<double> frameMs;
  bool shotRequested = false;
  int status = 0;
  long frames = 0;
  if (!options_.screenshot.empty() && options_.headless) {
    Log::Error("Screenshot needs a window (not --headless)");
    return 2;
  }
  while (!engine_.quitRequested() && !Platform::QuitRequested()) {
    auto now = Clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (frames == 0 || options_.headless)
      dt = frames == 0 ? 1.0f / 60 : options_.headlessFrameSeconds;
    if (!options_.screenshot.empty() && !shotRequested &&
        std::chrono::duration<float>(now - start).count() >= options_.screenshotAfter) {
      shotRequested = true;
      window_->RequestScreenshot(options_.screenshot, [&](bool ok, const std::string&) {
        if (!ok) status = 1;
        engine_.RequestQuit();
      });
    }
    if (beforeFrame) beforeFrame();
    auto t0 = Clock::now();
    engine_.Tick(dt);
    auto t1 = Clock::now();
    ++frames;
    if (options_.benchmarkFrames > 0) {
      // The first frame (uploads, shader compiles) is not counted.
      if (frames > 1) frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      if (frames >= options_.benchmarkFrames + 1) break;
    }
  }
  if (options_.benchmarkFrames > 0) {
    std::sort(frameMs.begin(), frameMs.end());
    auto pct = [&](double p) {
      if (frameMs.empty()) return 0.0;
      size_t i = static_cast<size_t>(p * (frameMs.size() - 1) + 0.5);
      return frameMs[std::min(i, frameMs.size() - 1)];
    };
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf(
        "{\"frames\":%zu,\"median_ms\":%.3f,\"p95_ms\":%.3f,\"peak_rss_mb\":%.1f,\"width\":%d,"
        "\"height\":%d,"
        "\"msaa\":%d,\"quality\":\"%s\",\"renderer\":\"%s\"}\n",
        frameMs.size(), pct(0.5), pct(0.95), ru.ru_maxrss / 1024.0, window_->width(),
        window_->height(), renderer_ ? renderer_->msaaSamples() : 0,
        renderer_ && renderer_->quality() == RenderQuality::Low ? "low" : "high",
        window_->glRenderer().c_str());
    std::fflush(stdout);
  }
  return status;
}

}  // namespace engine
