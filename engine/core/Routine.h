#pragma once
// Routines: C++20 coroutines run by the engine once per frame, after Update.
//
//   engine::Routine Blink(Widget* w) {
//     for (;;) { w->Toggle(); co_await engine::Wait(0.5f); }
//   }
//   behaviour->StartCoroutine(Blink(w));
//
// A routine runs at once up to its first co_await. `co_await Wait(s)` resumes at the first later
// frame at which s seconds of scaled time have passed since the call (WaitRealtime: unscaled time);
// `co_await NextFrame()` resumes next frame; `co_await WaitUntil(pred)` resumes at the first later
// frame at which pred() holds; `co_await OtherRoutine()` runs it to its end as part of this one.
// A routine belongs to the behaviour that started it and stops, without running further, when that
// behaviour's object is deactivated or destroyed. A failure that escapes a routine is logged as an
// error and ends the routine.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

namespace engine {

class Component;
struct RoutineTask;

enum class WaitKind { None, Scaled, Realtime, Frame, Until };

class Routine {
 public:
  struct promise_type {
    WaitKind waitKind = WaitKind::None;
    double waitTarget = 0;
    long waitFrame = 0;
    std::function<bool()> until;
    RoutineTask* task = nullptr;
    std::coroutine_handle<promise_type> parent;
    std::coroutine_handle<promise_type> child;
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = o.handle_;
      o.handle_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  bool Valid() const { return static_cast<bool>(handle_); }
  Handle Release() {
    auto h = handle_;
    handle_ = {};
    return h;
  }

  // Awaiting a routine runs it to its end inside the awaiting one.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume();

 private:
  Handle handle_;
};

// Awaitables.
struct Wait {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// A handle to a started routine, for StopCoroutine.
using RoutineId = long;

// Runs the routines of one scene. Owned by the scene.
class RoutineRunner {
 public:
  RoutineRunner();
  ~RoutineRunner();
  RoutineId Start(Component* owner, Routine routine);
  void Stop(RoutineId id);
  void StopAll(const Component* owner);
  // Resumes every routine whose wait is over. Called once per frame by the engine.
  void Step();
  size_t Count() const;
  void Clear();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
