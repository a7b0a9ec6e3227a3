/*
 * Drives a headless window with hand-built SDL events and checks what the engine's static Input
 * and Platform classes and the engine itself report afterwards. The fixture's Frame method
 * brackets a batch of events with StartInputFrame and FinishInputFrame, so one call stands for one
 * input frame. Held buttons, touches and focus carry over from one Frame call to the next within a
 * test, which makes the order of the calls part of what is tested.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "engine/platform/Platform.h"
#include "engine/window/Window.h"
#include "support/World.h"

using namespace engine;

// The SDL input backend, fed with events directly (a headless window opens nothing).
namespace {
class WindowInput : public ::testing::Test {
 protected:
  WindowInput() : window(world.engine(), Headless()) {}
  // The screen size is static state that outlives the window, and the resize test leaves it at 800
  // by 600, so it is put back for the tests that follow.
  ~WindowInput() override { Platform::SetScreenSize(1280, 720); }
  static WindowOptions Headless() {
    WindowOptions o;
    o.headless = true;
    o.width = 1280;
    o.height = 720;
    return o;
  }
  // An empty list still runs a whole frame; the tests use that to see one-frame states such as
  // "button down" expire.
  void Frame(std::initializer_list<SDL_Event> events) {
    window.StartInputFrame();
    for (auto& e : events) window.HandleEvent(e);
    window.FinishInputFrame();
  }
  // SDL_Event is a union, so the type decides whether the motion or the button member is filled.
  // Passing SDL_TOUCH_MOUSEID as which marks an event SDL derived from a touch.
  static SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT,
                         Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.which = which;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.button = button;
      e.button.which = which;
    }
    return e;
  }
  // Finger positions are fractions of the window from 0 to 1, with y growing downwards, not
  // pixels.
  static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  static SDL_Event KeyEvent(Uint32 type, SDL_Keycode k, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    return e;
  }
  // For a size change, a and b carry the new width and height; the focus events leave them at 0.
  static SDL_Event WindowEvent(Uint8 what, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
  }
  // The world must be declared before the window: members are built in this order and the window's
  // constructor takes the world's engine.
  testing_support::World world;
  Window window;
};
}  // namespace

TEST_F(WindowInput, MouseUsesPixelsFromTheBottomLeft) {
  Frame({Mouse(SDL_MOUSEMOTION, 100, 50)});
  // SDL counts y from the top, so 50 becomes 720 - 50 = 670.
  EXPECT_EQ(Input::mousePosition(), Vector3(100, 670, 0));
  Frame({Mouse(SDL_MOUSEBUTTONDOWN, 200, 700)});
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), Vector3(200, 20, 0));
  Frame({});
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  // SDL numbers the right button 3, while Input knows it as button 1.
  Frame({Mouse(SDL_MOUSEBUTTONUP, 200, 700), Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT)});
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  // Mouse events that SDL makes up from touches are ignored: touches arrive as touches.
  Frame({Mouse(SDL_MOUSEBUTTONDOWN, 600, 600, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)});
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
}

TEST_F(WindowInput, TouchesGoThroughTheirPhases) {
  Frame({Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f), Finger(SDL_FINGERMOTION, 77, 0.5f, 0.3f)});
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase,
            TouchPhase::Began);  // moving in its first frame is still a beginning
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_TRUE(Input::touchSupported());
  // The motion to 0.3 in the same frame already counts for the position: 30% from the top is 70%
  // from the bottom, or 504 pixels.
  EXPECT_NEAR(Input::GetTouch(0).position.y, 720 * 0.7f, 1e-3f);
  Frame({});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  Frame({Finger(SDL_FINGERMOTION, 77, 0.6f, 0.3f), Finger(SDL_FINGERDOWN, 91, 0.1f, 0.1f)});
  ASSERT_EQ(Input::touchCount(), 2);
  // The order of the touches in the list is not relied on; they are told apart by finger id.
  Touch first = Input::GetTouch(0).fingerId == 0 ? Input::GetTouch(0) : Input::GetTouch(1);
  Touch second = Input::GetTouch(0).fingerId == 0 ? Input::GetTouch(1) : Input::GetTouch(0);
  EXPECT_EQ(first.phase, TouchPhase::Moved);
  // A move from 0.5 to 0.6 of a 1280 pixel width is 128 pixels.
  EXPECT_NEAR(first.deltaPosition.x, 128, 1e-3f);
  EXPECT_EQ(second.fingerId, 1);
  Frame({Finger(SDL_FINGERUP, 77, 0.6f, 0.3f)});
  // A lifted finger is still listed in the frame in which it ends.
  ASSERT_EQ(Input::touchCount(), 2);
  Frame({});
  ASSERT_EQ(Input::touchCount(), 1);  // the ended touch is gone, its id free again
  Frame({Finger(SDL_FINGERDOWN, 5, 0.9f, 0.9f)});
  int ids = 0;
  // Collects the ids as bits: the touch still held gives 1 << 1 and the new one takes the freed id
  // 0, giving 1 << 0, together 0b11.
  for (int i = 0; i < Input::touchCount(); ++i) ids |= 1 << Input::GetTouch(i).fingerId;
  EXPECT_EQ(ids, 0b11);
}

TEST_F(WindowInput, KeysTextFocusResizeAndQuit) {
  Frame({KeyEvent(SDL_KEYDOWN, SDLK_AC_BACK)});
  EXPECT_TRUE(Input::GetKeyDown(Key::Escape));  // the phone's back key
  Frame({KeyEvent(SDL_KEYUP, SDLK_AC_BACK), KeyEvent(SDL_KEYDOWN, SDLK_p, true),
         KeyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, true)});
  EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
  EXPECT_FALSE(Input::GetKeyDown(Key::P));         // held letters do not repeat
  EXPECT_TRUE(Input::GetKeyDown(Key::Backspace));  // editing keys do
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "ñ");
  Frame({text, text});
  EXPECT_EQ(Input::inputString(), "ññ");
  Frame({});
  EXPECT_EQ(Input::inputString(), "");

  std::vector<bool> focus;
  window.OnFocusChanged += [&](bool f) { focus.push_back(f); };
  // Losing focus twice must notify once, which is why the list below holds a single false.
  Frame({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
  EXPECT_FALSE(window.hasFocus());
  Frame({WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
  EXPECT_EQ(focus, (std::vector<bool>{false, true}));

  Frame({WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600)});
  EXPECT_EQ(Platform::ScreenWidth(), 800);
  EXPECT_EQ(Platform::ScreenHeight(), 600);
  // The top edge now maps to 600, so the flip of y follows the new height.
  Frame({Mouse(SDL_MOUSEMOTION, 0, 0)});
  EXPECT_EQ(Input::mousePosition(), Vector3(0, 600, 0));

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_FALSE(world.engine().quitRequested());
  Frame({quit});
  EXPECT_TRUE(world.engine().quitRequested());
}
