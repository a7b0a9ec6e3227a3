#pragma once
// Per-frame input state: mouse buttons (down / held / up this frame), pointer position in screen
// pixels (origin bottom-left, y up), touches with phases, keys. A backend (the window's SDL events,
// or ScriptedInput in tests and demos) feeds it; the engine latches it once per frame.
#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/loop/Engine.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position{0, 0};
  Vector2 deltaPosition{0, 0};
  TouchPhase phase = TouchPhase::Began;
};

// Keys the engine reports (Escape doubles as the phone's back key). New keys go before Count.
enum class Key {
  Escape,
  Space,
  Enter,
  Backspace,
  Tab,
  Left,
  Right,
  Up,
  Down,
  F11,
  C,
  V,
  P,
  R,
  Delete,
  Home,
  End,
  F12,
  F3,
  Shift,  // either shift key
  PageUp,
  PageDown,
  Count
};

// What a backend reports between two frames.
struct RawInput {
  Vector2 mouse{0, 0};
  std::array<bool, 3> buttons{};  // held now
  std::array<int, 3> presses{};   // presses since the last frame
  std::array<int, 3> releases{};  // releases since the last frame
  std::vector<Touch> touches;     // current touches with their phases
  std::vector<Key> keysDown;      // keys pressed since the last frame
  std::vector<Key> keysUp;
  std::string text;  // text typed since the last frame
  float scroll = 0;
};

class Input {
 public:
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  static Vector3 mousePosition();
  static int touchCount();
  static Touch GetTouch(int index);
  static bool touchSupported();
  static void SetTouchSupported(bool value);
  static bool GetKeyDown(Key key);
  static bool GetKey(Key key);
  static bool GetKeyUp(Key key);
  static const std::string& inputString();
  static float mouseScroll();

  // Backends: the state seen during the next frame.
  static void Latch(const RawInput& raw);
  static void Reset();
};

// Queues input frame by frame for tests and demos. Each queued frame is what the engine sees
// during one frame; with nothing queued the last pointer position and held state carry on.
class ScriptedInput : public Subsystem {
 public:
  explicit ScriptedInput(Engine& engine);
  ~ScriptedInput() override;

  // Primitive steps, each one frame.
  void MouseDown(Vector2 at, int button = 0);
  void MouseMove(Vector2 to);
  void MouseUp(Vector2 at, int button = 0);
  void Idle(int frames = 1);
  void KeyPress(Key key);
  void TouchFrame(std::vector<Touch> touches);
  void Type(std::string text);
  // The mouse at `at` and the wheel turned by `notches` (positive: away from the player) in one
  // frame.
  void Scroll(Vector2 at, float notches);
  // A press at `from`, a straight drag to `to` over `frames` frames, a release there.
  void Drag(Vector2 from, Vector2 to, int frames, int button = 0);
  bool Empty() const { return queue_.empty(); }
  size_t Pending() const { return queue_.size(); }

  void BeginFrame() override;

 private:
  Engine& engine_;
  std::deque<RawInput> queue_;
  RawInput last_;
};

}  // namespace engine
