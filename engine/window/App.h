#pragma once
// The desktop program's frame loop: opens the window (or runs headless), the renderer, the
// interface and the audio, then runs frames until quit. It also serves the shared program options:
//   --screenshot FILE          save a frame as PNG, then quit (status 1 when it cannot be written)
//   --screenshot-after SECONDS when to take it (real seconds after the loop starts, default 1)
//   --benchmark-frames N       render N frames with vsync off, print one JSON line, quit
//   --size WxH  --fullscreen  --msaa N  --headless
//   --quality low|high|auto    the renderer's tier (auto: low on a software renderer)
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/loop/Engine.h"
#include "engine/platform/CommandLine.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"
#include "engine/window/Window.h"

namespace engine {

struct AppOptions {
  WindowOptions window;
  int msaaSamples = 4;
  RenderQuality quality = RenderQuality::Auto;
  std::string screenshot;
  float screenshotAfter = 1.0f;
  int benchmarkFrames = 0;
  bool headless = false;
  // Headless frames advance by this much real time each (the loop does not sleep).
  float headlessFrameSeconds = 1.0f / 60;
};

/// Declares the options above on a program's command line; parsing writes them into `options`.
void AddAppOptions(CommandLine& cli, AppOptions& options);

class App {
 public:
  // Throws std::runtime_error when the window or GL context cannot be opened.
  App(Engine& engine, AppOptions options);
  ~App();

  Window& window() { return *window_; }
  RenderSystem* renderer() { return renderer_.get(); }
  ui::UISystem& ui() { return *ui_; }
  AudioSystem& audio() { return *audio_; }

  // Called once per frame before the engine's tick (for program-level keys and the like).
  std::function<void()> beforeFrame;

  // Runs until the engine or the platform asks to quit; returns the process exit status.
  int Run();

 private:
  Engine& engine_;
  AppOptions options_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<RenderSystem> renderer_;
  std::unique_ptr<ui::UISystem> ui_;
  std::unique_ptr<AudioSystem> audio_;
};

}  // namespace engine
