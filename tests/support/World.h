#pragma once
// A headless world for tests: a fresh engine with the real loop at a fixed frame time, an in-memory
// preference store, scripted input and a capture of the log.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/prefs/Prefs.h"

namespace testing_support {

class World {
 public:
  explicit World(float frameSeconds = 0.02f);
  ~World();

  engine::Engine& engine() { return *engine_; }
  engine::Scene& scene() { return engine_->scene(); }
  engine::ScriptedInput& input() { return *input_; }
  engine::LogCapture& log() { return *log_; }

  void Frame() { engine_->Tick(frame_); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Runs frames until `seconds` of real time passed.
  void RunFor(float seconds);
  // Runs frames until `done` holds or `maxSeconds` of real time passed; returns whether it held.
  bool RunUntil(const std::function<bool()>& done, float maxSeconds);
  float frameSeconds() const { return frame_; }

 private:
  float frame_;
  std::unique_ptr<engine::LogCapture> log_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::ScriptedInput> input_;
};

// A fresh temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace testing_support
