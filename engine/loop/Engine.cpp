/*
 * Drives the frames: Tick advances the shared clock, lets subsystems take in input, runs the fixed
 * steps that are due, then updates, destroys and renders. The clock moves first because the later
 * stages read it. Subsystems are held as raw pointers, so one that dies before the engine must be
 * removed first.
 */
#include "engine/loop/Engine.h"

#include "engine/core/FrameProfile.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace engine {

Engine::Engine() : scene_(std::make_unique<Scene>("Scene")) {
  previous_ = current_;
  current_ = this;
  Time::Reset();
  Scene::SetActive(scene_.get());
}

Engine::~Engine() {
  scene_->Clear();
  if (Scene::Active() == scene_.get()) Scene::SetActive(nullptr);
  scene_.reset();
  if (current_ == this) current_ = previous_;
}

void Engine::AddSubsystem(Subsystem* s) {
  if (std::find(subsystems_.begin(), subsystems_.end(), s) == subsystems_.end())
    subsystems_.push_back(s);
}
void Engine::RemoveSubsystem(Subsystem* s) {
  subsystems_.erase(std::remove(subsystems_.begin(), subsystems_.end(), s), subsystems_.end());
}

void Engine::Tick(float realSeconds) {
  if (realSeconds < 0) realSeconds = 0;
  Time::frameCount_++;
  Time::unscaledDeltaTime_ = realSeconds;
  Time::unscaledTime_ += realSeconds;
  // By default a 2 s stall adds 2 to unscaled time but 0.3333333 to scaled time.
  double counted = std::min<double>(realSeconds, Time::maximumDeltaTime_);
  Time::deltaTime_ = counted * Time::timeScale_;
  Time::time_ += Time::deltaTime_;

  FrameProfile::BeginFrame();
  for (auto* s : subsystems_) s->BeginFrame();
  FrameProfile::Mark("input");
  Scene& sc = *scene_;
  sc.RunStarts();

  // Fixed steps catch up with scaled time; none run while the time scale is 0.
  const double eps = 1e-5;  // frame times arrive as floats
  // With a 0.02 step, a first frame of 0.05 runs steps at 0.02 and 0.04 and leaves 0.01 over.
  // Without eps a first frame of 0.02f, slightly below 0.02 as a double, would run none.
  while (Time::fixedTime_ + Time::fixedDeltaTime_ <= Time::time_ + eps) {
    Time::fixedTime_ += Time::fixedDeltaTime_;
    Time::inFixed_ = true;
    sc.RunFixedUpdate();
    for (auto* s : subsystems_) s->FixedStep(static_cast<float>(Time::fixedDeltaTime_));
    Time::inFixed_ = false;
    sc.RunStarts();
  }

  sc.RunUpdate();
  sc.routines().Step();
  sc.RunLateUpdate();
  sc.ProcessDestroyQueue();
  sc.RunPreRender();
  FrameProfile::Mark("logic");
  for (auto* s : subsystems_) s->Render();
  for (auto* s : subsystems_) s->EndFrame();
  FrameProfile::Mark("swap");
}

void Engine::RunFor(float seconds, float frameSeconds) {
  // Rounds to whole frames: 0.1 s at 0.03 gives 3.
  int frames = static_cast<int>(seconds / frameSeconds + 0.5f);
  for (int i = 0; i < frames; ++i) Tick(frameSeconds);
}

}  // namespace engine
