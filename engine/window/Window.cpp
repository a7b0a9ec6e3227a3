/*
 * Owns the SDL window and its OpenGL context and handles the start and end of a frame. BeginFrame
 * drains the SDL events into the raw input, latches it for Input and asks the renderer for a full
 * redraw when one is needed. EndFrame answers waiting read-backs and then swaps, or waits out the
 * display interval when nothing was drawn. Requests for a screenshot or a frame are only stored,
 * and their callbacks run inside EndFrame. Headless there is no SDL window or context, and
 * read-backs give black pixels.
 */
#include "engine/window/Window.h"

// epoxy must come before any SDL GL header.
#include <epoxy/gl.h>
#include <SDL.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderSystem.h"

namespace engine {

// A screenshot waiting for EndFrame; `done` may be empty.
struct Window::Pending {
  std::string path;
  std::function<void(bool, const std::string&)> done;
};

// Input kept between frames. A touch stays in `touches` from finger down until the frame after it
// ended, under SDL's finger id. `beganThisFrame` keeps a motion in the same frame from replacing
// the Began phase.
struct Window::InputState {
  RawInput raw;
  std::map<SDL_FingerID, Touch> touches;
  std::map<SDL_FingerID, bool> beganThisFrame;
};

namespace {
// Returns false and leaves `out` untouched for keys the engine has no name for. Several SDL keys
// may share one Key: both shifts, both enters, and the Android back button with Escape.
bool MapKey(SDL_Keycode k, Key& out) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      out = Key::Escape;
      return true;
    case SDLK_SPACE:
      out = Key::Space;
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      out = Key::Enter;
      return true;
    case SDLK_BACKSPACE:
      out = Key::Backspace;
      return true;
    case SDLK_TAB:
      out = Key::Tab;
      return true;
    case SDLK_LEFT:
      out = Key::Left;
      return true;
    case SDLK_RIGHT:
      out = Key::Right;
      return true;
    case SDLK_UP:
      out = Key::Up;
      return true;
    case SDLK_DOWN:
      out = Key::Down;
      return true;
    case SDLK_F11:
      out = Key::F11;
      return true;
    case SDLK_F12:
      out = Key::F12;
      return true;
    case SDLK_F3:
      out = Key::F3;
      return true;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      out = Key::Shift;
      return true;
    case SDLK_c:
      out = Key::C;
      return true;
    case SDLK_v:
      out = Key::V;
      return true;
    case SDLK_p:
      out = Key::P;
      return true;
    case SDLK_r:
      out = Key::R;
      return true;
    case SDLK_DELETE:
      out = Key::Delete;
      return true;
    case SDLK_HOME:
      out = Key::Home;
      return true;
    case SDLK_END:
      out = Key::End;
      return true;
    case SDLK_PAGEUP:
      out = Key::PageUp;
      return true;
    case SDLK_PAGEDOWN:
      out = Key::PageDown;
      return true;
    default:
      return false;
  }
}
// Index into the presses, releases and buttons of RawInput; -1 makes HandleEvent ignore the extra
// mouse buttons.
int ButtonIndex(uint8_t b) {
  if (b == SDL_BUTTON_LEFT) return 0;
  if (b == SDL_BUTTON_RIGHT) return 1;
  if (b == SDL_BUTTON_MIDDLE) return 2;
  return -1;
}
}  // namespace

Window::Window(Engine& engine, WindowOptions options)
    : engine_(engine),
      options_(std::move(options)),
      pending_(nullptr),
      input_(std::make_unique<InputState>()) {
  width_ = options_.width;
  height_ = options_.height;
  // Headless skips SDL altogether but still sets the screen size and registers with the engine.
  if (options_.headless) {
    Platform::SetScreenSize(width_, height_);
    current_ = this;
    engine_.AddSubsystem(this);
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw std::runtime_error(std::string("Cannot start the video system: ") + SDL_GetError());
  // SDL also sends touches as mouse events; HandleEvent recognises those by SDL_TOUCH_MOUSEID and
  // drops them, so a tap is not counted twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  // SDL reads these attributes when the window and context are created, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The scene is drawn into the renderer's own frame buffer (with its depth buffer) and only its
  // colour is copied into the window, with the interface over it: the window's frame buffer
  // needs no depth or stencil (on a software renderer they would take four bytes a pixel).
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  // Multisampling is done in the renderer's own frame buffer, so the window needs none.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.resizable) flags |= SDL_WINDOW_RESIZABLE;
  // Desktop full screen keeps the display's current mode instead of switching it.
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options_.width, options_.height, flags);
  if (!window_) throw std::runtime_error(std::string("Cannot open the window: ") + SDL_GetError());
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    // The message is copied first, because destroying the window may change SDL's last error.
    std::string err = SDL_GetError();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    throw std::runtime_error("Cannot create an OpenGL 3.3 core context: " + err);
  }
  SDL_GL_MakeCurrent(window_, context_);
  // The swap interval belongs to the current context, so this has to follow SDL_GL_MakeCurrent.
  SetVsync(options_.vsync);
  fullscreen_ = options_.fullscreen;
  // On a high-DPI display the drawable has more pixels than the size asked for; width_ and height_
  // hold pixels from here on.
  SDL_GL_GetDrawableSize(window_, &width_, &height_);
  Platform::SetScreenSize(width_, height_);
  Input::SetTouchSupported(SDL_GetNumTouchDevices() > 0);
  // SDL sends SDL_TEXTINPUT events only while text input is on.
  SDL_StartTextInput();
  Log::Info(std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) +
            " on " + glRenderer());
  // Published last, so a constructor that throws leaves neither current_ nor the engine pointing
  // at this window.
  current_ = this;
  engine_.AddSubsystem(this);
}

Window::~Window() {
  // Undone in reverse: first the engine stops using this object, then the context goes before its
  // window, and SDL's video system last.
  engine_.RemoveSubsystem(this);
  // Another window may have become current since, and then its pointer stays.
  if (current_ == this) current_ = nullptr;
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  if (!options_.headless) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::string Window::glRenderer() const {
  if (!context_) return "none";
  const GLubyte* r = glGetString(GL_RENDERER);
  return r ? reinterpret_cast<const char*>(r) : "unknown";
}

void Window::SetFullscreen(bool on) {
  // Does nothing headless or when the state already matches, so the event fires only on a real
  // change.
  if (!window_ || on == fullscreen_) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
    // Updated only once SDL has accepted the switch; after a failure the flag still tells the
    // actual state.
    fullscreen_ = on;
    OnFullscreenChanged.Invoke(on);
  } else
    Log::Warning(std::string("Full screen switch failed: ") + SDL_GetError());
}

void Window::SetVsync(bool on) {
  // Remembered even without a window; EndFrame also reads it to decide whether to wait.
  options_.vsync = on;
  if (!window_) return;
  // Adaptive vsync first, then plain vsync.
  if (on) {
    // -1 asks for adaptive vsync, which swaps at once when a frame is late. Drivers without it
    // return an error, and then plain vsync is used.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  } else {
    SDL_GL_SetSwapInterval(0);
  }
}

namespace {
// Window size in points (SDL's mouse coordinates); the drawable size is in pixels.
void WindowPoints(SDL_Window* w, int fallbackW, int fallbackH, int& pw, int& ph) {
  pw = fallbackW;
  ph = fallbackH;
  if (w) SDL_GetWindowSize(w, &pw, &ph);
  // At least 1, because HandleEvent divides by these.
  pw = std::max(1, pw);
  ph = std::max(1, ph);
}
}  // namespace

// Clears what belongs to a single frame: press and release counts, keys, text and scroll. The
// mouse position and held buttons stay, since SDL reports only their changes.
void Window::StartInputFrame() {
  auto& st = *input_;
  RawInput& raw = st.raw;
  raw.presses = {};
  raw.releases = {};
  raw.keysDown.clear();
  raw.keysUp.clear();
  raw.text.clear();
  raw.scroll = 0;
  for (auto it = st.touches.begin(); it != st.touches.end();) {
    // Ended touches are removed here rather than on finger up, so that the frame in which they
    // ended still shows them.
    if (it->second.phase == TouchPhase::Ended || it->second.phase == TouchPhase::Canceled) {
      it = st.touches.erase(it);
    } else {
      // The others count as resting until a motion event says otherwise.
      it->second.phase = TouchPhase::Stationary;
      it->second.deltaPosition = {0, 0};
      ++it;
    }
  }
  st.beganThisFrame.clear();
}

// Whole: one switch over the kinds of SDL event, each case short and read beside the others.
void Window::HandleEvent(const SDL_Event& e) {
  auto& st = *input_;
  RawInput& raw = st.raw;
  int winW, winH;
  WindowPoints(window_, width_, height_, winW, winH);
  // Pixels per point, for mouse positions. With 800x600 points on 1600x1200 pixels both factors
  // are 2, so the point (100, 50) becomes (200, 1100): y is flipped to grow upwards from the
  // bottom edge.
  float sx = static_cast<float>(width_) / winW, sy = static_cast<float>(height_) / winH;
  auto toPixels = [&](int x, int y) { return Vector2(x * sx, height_ - y * sy); };
  // SDL gives finger positions as fractions of the window, so they are scaled by the pixel size
  // directly.
  auto fingerPixels = [&](float nx, float ny) {
    return Vector2(nx * width_, height_ - ny * height_);
  };
  // Smallest number no listed touch uses: with 0 and 2 taken it gives 1. Touches that ended this
  // frame are still listed, so their numbers are not handed out again until the next.
  auto freeFingerId = [&] {
    for (int id = 0;; ++id) {
      bool used = false;
      for (auto& [k, t] : st.touches) used |= t.fingerId == id;
      if (!used) return id;
    }
  };
  switch (e.type) {
    case SDL_QUIT:
      engine_.RequestQuit();
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
    case SDL_APP_DIDENTERFOREGROUND:
      redraw_ = true;
      break;
    case SDL_WINDOWEVENT:
      // Shown, exposed, resized, restored...: the window's picture may be gone.
      redraw_ = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
          e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        bool f = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        // Listeners hear only of real changes, not of a repeated event for the same state.
        if (f != focus_) {
          focus_ = f;
          OnFocusChanged.Invoke(f);
        }
      } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        if (window_)
          SDL_GL_GetDrawableSize(window_, &width_, &height_);
        else {
          width_ = e.window.data1;
          height_ = e.window.data2;
        }
        // Passed on at once, so events later in the same poll are converted with the new size.
        Platform::SetScreenSize(width_, height_);
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      raw.mouse = toPixels(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as touches
      int b = ButtonIndex(e.button.button);
      if (b < 0) break;
      // The position comes with the click, so it is right even if no motion event came before it.
      raw.mouse = toPixels(e.button.x, e.button.y);
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        // Counted as well as stored as a state: a press and release within one frame leaves
        // buttons[b] false, but both counts show it happened.
        raw.presses[b]++;
        raw.buttons[b] = true;
      } else {
        raw.releases[b]++;
        raw.buttons[b] = false;
      }
      break;
    }
    case SDL_MOUSEWHEEL:
      raw.scroll += static_cast<float>(e.wheel.y);
      break;
    case SDL_FINGERDOWN: {
      // Set here too, in case no touch device was listed when the window opened.
      Input::SetTouchSupported(true);
      Touch t;
      t.fingerId = freeFingerId();
      t.position = fingerPixels(e.tfinger.x, e.tfinger.y);
      t.phase = TouchPhase::Began;
      st.touches[e.tfinger.fingerId] = t;
      st.beganThisFrame[e.tfinger.fingerId] = true;
      break;
    }
    case SDL_FINGERMOTION: {
      auto it = st.touches.find(e.tfinger.fingerId);
      if (it == st.touches.end()) break;
      Vector2 p = fingerPixels(e.tfinger.x, e.tfinger.y);
      // Summed, as several motions can arrive in one frame; StartInputFrame sets it back to zero.
      it->second.deltaPosition += p - it->second.position;
      it->second.position = p;
      if (!st.beganThisFrame.count(e.tfinger.fingerId)) it->second.phase = TouchPhase::Moved;
      break;
    }
    case SDL_FINGERUP: {
      auto it = st.touches.find(e.tfinger.fingerId);
      // A finger whose start was not seen is ignored.
      if (it == st.touches.end()) break;
      it->second.position = fingerPixels(e.tfinger.x, e.tfinger.y);
      it->second.phase = TouchPhase::Ended;
      break;
    }
    case SDL_KEYDOWN: {
      SDL_Keycode k = e.key.keysym.sym;
      // F11 and Alt+Enter switch the screen mode and stop here, so their presses do not reach
      // keysDown. Repeats are left out, or holding the key would flip the mode back and forth.
      if ((k == SDLK_F11 || (k == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) && !e.key.repeat) {
        SetFullscreen(!fullscreen_);
        break;
      }
      Key key;
      if (!MapKey(k, key)) break;
      // Held keys repeat only where editing wants it.
      bool repeatable =
          key == Key::Backspace || key == Key::Delete || key == Key::Left || key == Key::Right;
      if (e.key.repeat && !repeatable) break;
      raw.keysDown.push_back(key);
      break;
    }
    case SDL_KEYUP: {
      Key key;
      if (MapKey(e.key.keysym.sym, key)) raw.keysUp.push_back(key);
      break;
    }
    case SDL_TEXTINPUT:
      // Typed text comes separately from the key presses and is appended, since one frame can
      // bring several pieces.
      raw.text += e.text.text;
      break;
    default:
      break;
  }
}

void Window::FinishInputFrame() {
  auto& st = *input_;
  // Rebuilt from the map each frame, since `touches` is the lasting record and raw.touches just a
  // copy of it.
  st.raw.touches.clear();
  for (auto& [id, t] : st.touches) st.raw.touches.push_back(t);
  Input::Latch(st.raw);
}

void Window::BeginFrame() {
  if (!window_) return;  // headless: scripted input (or nothing) drives engine::Input
  // Order matters: last frame's data is cleared, the events fill it in, and only then is the
  // result latched.
  StartInputFrame();
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  FinishInputFrame();
  // A picture is read back this frame, or the window's was lost: draw the frame in full.
  if (redraw_ || pending_ || frameTaker_)
    if (auto* renderer = RenderSystem::Current()) renderer->RedrawWindow();
  // Cleared after the request; later window events set it again.
  redraw_ = false;
}

// Must run before the swap, because the back buffer's content is undefined after it.
png::Image Window::ReadPixels() const {
  png::Image img;
  img.width = width_;
  img.height = height_;
  img.channels = 3;
  if (!window_) {
    img.pixels.assign(static_cast<size_t>(width_) * height_ * 3, 0);
    return img;
  }
  std::vector<uint8_t> rgba(static_cast<size_t>(width_) * height_ * 4);
  // 0 is the window's own frame buffer; the renderer may have left another one bound.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  // Rows without padding, to match the tightly packed buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  img.pixels.resize(static_cast<size_t>(width_) * height_ * 3);
  for (int y = 0; y < height_; ++y) {
    // OpenGL returns the bottom row first and the image wants the top one first: with height 3,
    // row 0 comes from row 2. The alpha byte is dropped on the way.
    const uint8_t* src = &rgba[static_cast<size_t>(height_ - 1 - y) * width_ * 4];
    uint8_t* dst = &img.pixels[static_cast<size_t>(y) * width_ * 3];
    for (int x = 0; x < width_; ++x) {
      dst[x * 3] = src[x * 4];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  return img;
}

void Window::RequestScreenshot(std::string path,
                               std::function<void(bool, const std::string&)> done) {
  // There is one slot, so a new request replaces one still waiting.
  pending_ = std::make_unique<Pending>(Pending{std::move(path), std::move(done)});
}

void Window::RequestFrame(std::function<void(const png::Image&)> take) {
  frameTaker_ = std::move(take);
}

void Window::EndFrame() {
  auto* renderer = RenderSystem::Current();
  // A renderer that presented nothing left no fresh picture in the back buffer, so neither a
  // read-back nor a swap may happen. Without a window or renderer the requests are answered below.
  if (window_ && renderer && !renderer->framePresented()) {
    // The window keeps its picture: nothing was drawn (a read-back asked for during the frame
    // waits for the next, drawn in full). With vsync, wait for the display's next frame as the
    // swap would have.
    if (pending_ || frameTaker_) renderer->RedrawWindow();
    if (options_.vsync) WaitForNextFrame();
    return;
  }
  if (frameTaker_) {
    // Taken out and cleared before the call, so the callback can ask for another frame without
    // that request being wiped afterwards.
    auto take = std::move(frameTaker_);
    frameTaker_ = nullptr;
    take(ReadPixels());
  }
  if (pending_) {
    // Moving empties the slot, so `done` may request the next screenshot from inside its call.
    auto p = std::move(pending_);
    std::string error;
    bool ok = png::Write(p->path, ReadPixels(), &error);
    if (ok)
      Log::Info("Screenshot written to " + p->path);
    else
      Log::Error("Screenshot failed: " + error);
    if (p->done) p->done(ok, error);
  }
  if (window_) SDL_GL_SwapWindow(window_);
  // Gives WaitForNextFrame its starting point for frames that are not swapped.
  lastSwap_ = std::chrono::steady_clock::now();
}

void Window::WaitForNextFrame() {
  SDL_DisplayMode mode{};
  // Used when SDL cannot tell the refresh rate or reports 0, which would otherwise be a division
  // by zero.
  int hz = 60;
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
    hz = mode.refresh_rate;
  const auto interval = std::chrono::nanoseconds(1'000'000'000 / hz);
  const auto now = std::chrono::steady_clock::now();
  auto next = lastSwap_ + interval;
  // When the next beat has passed, moves on to the first one still ahead. With a 10 ms interval
  // and 34 ms since lastSwap_, the remainder is 4, so it waits 6 ms, until 40.
  if (next <= now) next = now + interval - (now - lastSwap_) % interval;
  std::this_thread::sleep_until(next);
  // Stores the planned time, not the time of waking, so late wake-ups do not add up to a drift.
  lastSwap_ = next;
}

}  // namespace engine
