/*
 * Answers input queries from one latched snapshot and plays scripted input back as such snapshots.
 * Latch replaces the snapshot whole and derives the held keys from its key events, so queries
 * agree with each other until the next Latch. ScriptedInput queues one RawInput per frame;
 * Engine::Tick calls its BeginFrame, which takes the front entry, or carries the last one on, and
 * latches it before the scene runs. The state is shared by the whole process, so constructing a
 * ScriptedInput clears it.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {
namespace {
struct State {
  RawInput raw;
  std::array<bool, static_cast<size_t>(Key::Count)> held{};
  bool touchSupported = false;
};
State& S() {
  static State s;
  return s;
}
bool Valid(int b) { return b >= 0 && b < 3; }
}  // namespace

bool Input::GetMouseButtonDown(int b) { return Valid(b) && S().raw.presses[b] > 0; }
bool Input::GetMouseButton(int b) {
  // A click pressed and released between two frames leaves buttons[b] false, yet still counts as
  // held for that one frame.
  return Valid(b) && (S().raw.buttons[b] || S().raw.presses[b] > 0);
}
bool Input::GetMouseButtonUp(int b) { return Valid(b) && S().raw.releases[b] > 0; }
Vector3 Input::mousePosition() { return {S().raw.mouse.x, S().raw.mouse.y, 0}; }
int Input::touchCount() { return static_cast<int>(S().raw.touches.size()); }
// at() throws std::out_of_range for a bad index; a negative one converts to a huge size_t and
// throws too.
Touch Input::GetTouch(int i) { return S().raw.touches.at(static_cast<size_t>(i)); }
bool Input::touchSupported() { return S().touchSupported; }
void Input::SetTouchSupported(bool v) { S().touchSupported = v; }
bool Input::GetKeyDown(Key k) {
  auto& d = S().raw.keysDown;
  return std::find(d.begin(), d.end(), k) != d.end();
}
bool Input::GetKey(Key k) { return S().held[static_cast<size_t>(k)] || GetKeyDown(k); }
bool Input::GetKeyUp(Key k) {
  auto& u = S().raw.keysUp;
  return std::find(u.begin(), u.end(), k) != u.end();
}
const std::string& Input::inputString() { return S().raw.text; }
float Input::mouseScroll() { return S().raw.scroll; }

void Input::Latch(const RawInput& raw) {
  auto& s = S();
  s.raw = raw;
  // Presses go first, so a key in both lists ends up not held; GetKey still reports it this frame
  // through GetKeyDown.
  for (auto k : raw.keysDown) s.held[static_cast<size_t>(k)] = true;
  for (auto k : raw.keysUp) s.held[static_cast<size_t>(k)] = false;
}
void Input::Reset() {
  auto& s = S();
  s.raw = RawInput{};
  s.held.fill(false);
}

ScriptedInput::ScriptedInput(Engine& engine) : engine_(engine) {
  Input::Reset();
  engine_.AddSubsystem(this);
}
// The engine keeps a raw pointer to this subsystem, so it must outlive it.
ScriptedInput::~ScriptedInput() { engine_.RemoveSubsystem(this); }

void ScriptedInput::MouseDown(Vector2 at, int button) {
  RawInput r;
  r.mouse = at;
  r.buttons[button] = true;
  r.presses[button] = 1;
  queue_.push_back(r);
}
void ScriptedInput::MouseMove(Vector2 to) {
  // Builds on the newest queued frame, or on the last one played, so a held button stays held; the
  // one-frame events are cleared below.
  RawInput r = queue_.empty() ? last_ : queue_.back();
  r.mouse = to;
  r.presses = {};
  r.releases = {};
  r.scroll = 0;
  r.keysDown.clear();
  r.keysUp.clear();
  r.text.clear();
  queue_.push_back(r);
}
void ScriptedInput::MouseUp(Vector2 at, int button) {
  RawInput r = queue_.empty() ? last_ : queue_.back();
  r.mouse = at;
  r.presses = {};
  r.releases = {};
  r.buttons[button] = false;
  r.releases[button] = 1;
  r.scroll = 0;
  r.keysDown.clear();
  r.keysUp.clear();
  r.text.clear();
  queue_.push_back(r);
}
void ScriptedInput::Idle(int frames) {
  for (int i = 0; i < frames; ++i) MouseMove(queue_.empty() ? last_.mouse : queue_.back().mouse);
}
void ScriptedInput::KeyPress(Key key) {
  // Idle appends a frame, so back() exists: the key goes down in one frame and up in the next.
  Idle();
  queue_.back().keysDown.push_back(key);
  Idle();
  queue_.back().keysUp.push_back(key);
}
void ScriptedInput::TouchFrame(std::vector<Touch> touches) {
  RawInput r;
  r.mouse = queue_.empty() ? last_.mouse : queue_.back().mouse;
  r.touches = std::move(touches);
  queue_.push_back(r);
}
void ScriptedInput::Type(std::string text) {
  Idle();
  queue_.back().text = std::move(text);
}
void ScriptedInput::Scroll(Vector2 at, float notches) {
  MouseMove(at);
  queue_.back().scroll = notches;
}
void ScriptedInput::Drag(Vector2 from, Vector2 to, int frames, int button) {
  // With 4 frames from x = 0 to 100 the moves land on 25, 50, 75 and 100; press and release make
  // it 6 frames.
  MouseDown(from, button);
  for (int i = 1; i <= frames; ++i)
    MouseMove(from + (to - from) * (static_cast<float>(i) / frames));
  MouseUp(to, button);
}

void ScriptedInput::BeginFrame() {
  RawInput r;
  if (!queue_.empty()) {
    r = queue_.front();
    queue_.pop_front();
  } else {
    r = last_;
    r.presses = {};
    r.releases = {};
    r.scroll = 0;
    r.keysDown.clear();
    r.keysUp.clear();
    r.text.clear();
    // Touches that ended do not carry on; the others become stationary.
    std::vector<Touch> carried;
    for (auto t : r.touches)
      if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
        carried.push_back(t);
      }
    r.touches = carried;
  }
  last_ = r;
  Input::Latch(r);
}

}  // namespace engine
