#pragma once
// The frame loop shared by the window, the headless simulator and the tests:
//   input → fixed steps in scaled time (FixedUpdate, each subsystem's FixedStep: physics and its
//   contact callbacks) → Update → routines → LateUpdate → end-of-frame destruction → pre-render
//   and each subsystem's Render.
#include <memory>
#include <vector>

#include "engine/core/Scene.h"

namespace engine {

// A module that takes part in the loop (input, physics, rendering, audio).
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void BeginFrame() {}
  virtual void FixedStep(float dt) {}
  virtual void EndFrame() {}
  virtual void Render() {}
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine constructed last and still alive.
  static Engine* Current() { return current_; }

  Scene& scene() { return *scene_; }

  // Subsystems are called in the order added; the engine does not own them.
  void AddSubsystem(Subsystem* s);
  void RemoveSubsystem(Subsystem* s);

  // Runs one frame that took `realSeconds` of real time.
  void Tick(float realSeconds);
  // Runs frames of `frameSeconds` until `seconds` of real time have passed.
  void RunFor(float seconds, float frameSeconds = 0.02f);

  bool quitRequested() const { return quit_; }
  void RequestQuit() { quit_ = true; }

 private:
  static inline Engine* current_ = nullptr;
  Engine* previous_ = nullptr;
  std::unique_ptr<Scene> scene_;
  std::vector<Subsystem*> subsystems_;
  bool quit_ = false;
};

}  // namespace engine
