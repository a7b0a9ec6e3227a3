#pragma once
// Drives the game from a script (`morvantis --script FILE`): JSON lines, each run when its time
// `at` (seconds of real time since launch) has come:
//   {"at":t,"press":"NAME"}      presses the named control when it is on screen and pressable
//   {"at":t,"key":"Escape"}      a key (Escape, Enter, Space, Tab, Left, Right, Up, Down,
//                                Backspace, F3, F11, C)
//   {"at":t,"tap":[x,y]}         a tap (press and release) at window pixels, origin top-left
//   {"at":t,"drag":[[x1,y1],[x2,y2]],"seconds":s}   a press, a straight drag, a release
//   {"at":t,"text":"Ana"}        types into the text field being edited
//   {"at":t,"screenshot":"FILE"} saves the window as PNG
//   {"at":t,"quit":true}         ends the program (after the screenshots asked for)
// A step that cannot run (no such control on screen, no field being edited) is logged and skipped.
// A press or a text step with "wait":s waits up to s seconds more for its control or field (a
// loaded machine may take seconds to show a screen); the steps after it keep their spacing, moved
// later by the time it waited. A screenshot step with "when":"play" and "wait":s waits up to s
// seconds for play to be under way (a match on the play screen, its turn clock running, no
// announcement over the board): a picture of play that does not depend on the machine's speed.
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"

namespace engine {
class Window;
}

struct ScriptStep {
  enum class Kind { Press, Key, Tap, Drag, Text, Screenshot, Quit };
  double at = 0;
  Kind kind = Kind::Quit;
  std::string name;  // control, key, text or file
  engine::Key key = engine::Key::Escape;
  engine::Vector2 from{0, 0}, to{0, 0};
  double seconds = 0.3;
  double wait = 0;   // seconds a press, a text or a screenshot may wait for what it needs
  std::string when;  // a screenshot's state to wait for ("play"), or empty
};

class ScriptDriver : public engine::Subsystem {
 public:
  using Clock = std::chrono::steady_clock;
  // Reads a script; a bad line throws std::runtime_error "FILE:LINE: PROBLEM".
  static std::vector<ScriptStep> Load(const std::string& file);

  ScriptDriver(engine::Engine& engine, engine::Window& window, std::vector<ScriptStep> steps,
               Clock::time_point launched);
  ~ScriptDriver() override;
  void BeginFrame() override;
  // Screenshots that failed.
  int failures() const { return failures_; }
  // Tells whether the game is in a state a screenshot may wait for ("play").
  std::function<bool(const std::string& state)> inState;

 private:
  void Run(const ScriptStep& step);
  bool CanRun(const ScriptStep& step) const;
  engine::Vector2 ToEngine(engine::Vector2 window) const;
  engine::Engine& engine_;
  engine::Window& window_;
  std::deque<ScriptStep> steps_;
  Clock::time_point launched_;
  double late_ = 0;  // seconds the script was held back by steps that waited
  // Input still to come from earlier steps (a tap's release, a drag's frames).
  struct Drag {
    engine::Vector2 from, to;
    double start = 0, seconds = 0;
    bool pressed = false;
  };
  std::vector<Drag> drags_;
  std::vector<engine::Vector2> releases_;
  std::vector<engine::Key> keys_;
  std::string text_;
  int pendingShots_ = 0;
  bool quit_ = false;
  int failures_ = 0;
};
