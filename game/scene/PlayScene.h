#pragma once
// What the match scene and the challenge scene both start with and end with, and the input
// controllers both build from the catalogue.
#include <memory>

#include "engine/loop/Engine.h"

namespace engine {
class PhysicsWorld;
class Scene;
}  // namespace engine

namespace com::quennerbolt::morvantis {
class Catalogue;
class CPUController;
class EventQueue;
class Invoker;
namespace controller {
class PointerInputController;
}
}  // namespace com::quennerbolt::morvantis

namespace com::quennerbolt::morvantis::scene {

// Builds into the engine's running scene: takes the current catalogue (loading and applying it
// when there is none), adds its physics world to the engine, then makes the bus and the Invoker,
// which come first because components subscribe to the bus at their creation. Its end clears the
// scene, then takes the physics world out of the engine.
class PlayScene {
 public:
  explicit PlayScene(engine::Engine& engine);
  ~PlayScene();
  PlayScene(const PlayScene&) = delete;
  PlayScene& operator=(const PlayScene&) = delete;

  engine::Engine& engine;
  std::shared_ptr<const Catalogue> catalogue;
  EventQueue* bus = nullptr;
  Invoker* invoker = nullptr;

 private:
  std::unique_ptr<engine::PhysicsWorld> physics_;
};

// The pointer input with the catalogue's shot tuning, on an object "PointerInput".
controller::PointerInputController* BuildPointerInput(engine::Scene& scene,
                                                      const Catalogue& catalogue);
// A computer opponent with the catalogue's shot strengths, at `level`, on an object `name`.
CPUController* BuildComputer(engine::Scene& scene, const Catalogue& catalogue, const char* name,
                             float level);

}  // namespace com::quennerbolt::morvantis::scene
