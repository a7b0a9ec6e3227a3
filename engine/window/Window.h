#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context (through libepoxy), vsync, resizable,
// full-screen toggle (F11 or Alt+Enter), focus events, and the SDL input backend that latches
// mouse, touches, keys and typed text into engine::Input at the start of every frame. A headless
// window opens nothing and only keeps the screen size, for tests and the simulator.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/window/Png.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

struct WindowOptions {
  std::string title = "Morvantis";
  int width = 1280;
  int height = 720;
  bool vsync = true;
  bool resizable = true;
  bool fullscreen = false;
  bool headless = false;
};

class Window : public Subsystem {
 public:
  // Opens the window (or a headless stand-in) and adds itself to the engine as its first input
  // source. Throws std::runtime_error when SDL or the GL context cannot be set up.
  Window(Engine& engine, WindowOptions options);
  ~Window() override;

  static Window* Current() { return current_; }

  bool headless() const { return options_.headless; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool hasFocus() const { return focus_; }
  bool fullscreen() const { return fullscreen_; }
  void SetFullscreen(bool on);
  void SetVsync(bool on);
  std::string glRenderer() const;

  // Focus lost (false) or gained (true): the game pauses on focus loss.
  Event<bool> OnFocusChanged;
  // Full screen switched on (true) or off, by F11, Alt+Enter or SetFullscreen.
  Event<bool> OnFullscreenChanged;

  // Reads the current frame (the back buffer, before it is shown) as an image.
  png::Image ReadPixels() const;
  // Saves the next finished frame to a PNG file (written at the end of that frame).
  void RequestScreenshot(std::string path,
                         std::function<void(bool ok, const std::string& error)> done = nullptr);
  /// Hands the next finished frame to `take` at the end of that frame (no file).
  void RequestFrame(std::function<void(const png::Image& frame)> take);

  // The input backend, in three steps (BeginFrame runs them over SDL's event queue; tests and
  // programs with their own event loop may call them directly, also on a headless window):
  // start a frame, hand over each event, latch the result into engine::Input.
  void StartInputFrame();
  void HandleEvent(const SDL_Event& e);
  void FinishInputFrame();

  void BeginFrame() override;
  void EndFrame() override;

 private:
  static inline Window* current_ = nullptr;
  Engine& engine_;
  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int width_ = 0, height_ = 0;
  bool focus_ = true;
  bool fullscreen_ = false;
  struct Pending;
  std::unique_ptr<Pending> pending_;
  std::function<void(const png::Image&)> frameTaker_;
  bool redraw_ = false;  // the window's picture must be drawn again
  std::chrono::steady_clock::time_point lastSwap_ = std::chrono::steady_clock::now();
  void WaitForNextFrame();
  struct InputState;
  std::unique_ptr<InputState> input_;
};

}  // namespace engine
