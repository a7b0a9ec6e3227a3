/*
 * Sets up the desktop program from its command line options and runs its frame loop. AddAppOptions
 * binds the options to the parser, the constructor turns them into a window, renderer, interface
 * and audio, and Run ticks the engine until something asks to quit. Headless mode leaves out the
 * renderer, uses silent audio and replaces measured time with a fixed step. Screenshot and
 * benchmark runs use the same loop and end it themselves.
 */
#include "engine/window/App.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace engine {

// The parser keeps pointers and a reference into `o`, so `o` must outlive parsing. The default
// size in the help text is whatever `o` holds at this call.
void AddAppOptions(CommandLine& cli, AppOptions& o) {
  cli.Text("--screenshot", "FILE", "save a frame as PNG, then quit", &o.screenshot)
      .Real("--screenshot-after", "SECONDS",
            "when to take it, in real seconds after the loop starts", 0, 3600, &o.screenshotAfter)
      .Integer("--benchmark-frames", "N",
               "render N frames with vsync off, print one JSON line, quit", 1, 10000000,
               &o.benchmarkFrames)
      .Custom("--size", "WxH",
              fmt::format("the window's size (64x64 to 16384x16384, default {}x{})", o.window.width,
                          o.window.height),
              [&o](std::string_view v) -> std::optional<std::string> {
                std::vector<std::int64_t> wh;
                // "1280x720" gives wh = {1280, 720}. On an error the text is returned before
                // either field is written, so the old size stays whole.
                if (auto e = CommandLine::ReadIntegers(v, 'x', 2, 64, 16384, wh)) return e;
                o.window.width = static_cast<int>(wh[0]);
                o.window.height = static_cast<int>(wh[1]);
                return std::nullopt;
              })
      .Flag("--fullscreen", "open full screen", &o.window.fullscreen)
      .Integer("--msaa", "N", "multisampling samples (0: none)", 0, 16, &o.msaaSamples)
      .Custom("--quality", "low|high|auto",
              "the renderer's tier (auto, the default: low on a software renderer)",
              [&o](std::string_view v) -> std::optional<std::string> {
                if (!RenderSystem::ParseQuality(std::string(v), o.quality))
                  return "must be low, high or auto";
                return std::nullopt;
              })
      .Flag("--headless", "run without a window (frames advance by 1/60 s)", &o.headless);
}

App::App(Engine& engine, AppOptions options) : engine_(engine), options_(std::move(options)) {
  options_.window.headless = options_.headless;
  if (options_.benchmarkFrames > 0) options_.window.vsync = false;
  // The window comes first because the renderer and the interface need its GL context.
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
  // Reverse of construction: the interface's destructor still talks to the render system and
  // releases GL objects, so the renderer and then the window must outlast it.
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
    // The first frame has no earlier one to measure, so it gets 1/60 s, headless or not; later
    // headless frames take the configured step whatever the real time.
    if (frames == 0 || options_.headless)
      dt = frames == 0 ? 1.0f / 60 : options_.headlessFrameSeconds;
    if (!options_.screenshot.empty() && !shotRequested &&
        std::chrono::duration<float>(now - start).count() >= options_.screenshotAfter) {
      // Set at once so the request is made a single time. The loop keeps running until the
      // callback reports the result and asks to quit, with status 1 if saving failed.
      shotRequested = true;
      window_->RequestScreenshot(options_.screenshot, [&](bool ok, const std::string&) {
        if (!ok) status = 1;
        engine_.RequestQuit();
      });
    }
    if (beforeFrame) beforeFrame();
    // Timing starts after beforeFrame, so the samples cover the engine's tick alone.
    auto t0 = Clock::now();
    engine_.Tick(dt);
    auto t1 = Clock::now();
    ++frames;
    if (options_.benchmarkFrames > 0) {
      // The first frame (uploads, shader compiles) is not counted.
      if (frames > 1) frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      // One extra frame makes up for the uncounted first: N = 100 runs 101 ticks and keeps 100
      // samples.
      if (frames >= options_.benchmarkFrames + 1) break;
    }
  }
  if (options_.benchmarkFrames > 0) {
    std::sort(frameMs.begin(), frameMs.end());
    // Picks the nearest sample in the sorted list without interpolating. For 100 samples, p = 0.95
    // gives 0.95 * 99 + 0.5 = 94.55, so index 94. No samples, as when the program quits during the
    // first frame, gives 0.
    auto pct = [&](double p) {
      if (frameMs.empty()) return 0.0;
      size_t i = static_cast<size_t>(p * (frameMs.size() - 1) + 0.5);
      return frameMs[std::min(i, frameMs.size() - 1)];
    };
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // Linux reports ru_maxrss in kilobytes, hence the division by 1024. "frames" is the number of
    // samples, not of ticks, and msaa is 0 when there is no renderer.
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
