/*
 * Drives nested coroutines from a per-frame step. Start takes over a routine's frame, wraps it in
 * a task and resumes it to its first suspension; an awaitable records its wait on the innermost
 * promise, and Step resumes the tasks whose wait is over. Awaiting another routine moves the
 * task's current handle down to the child, and the child's end moves it back up. Stop and StopAll
 * only set a flag, and the sweep at the end of Step destroys the frames.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

struct RoutineTask {
  RoutineId id = 0;
  Component* owner = nullptr;
  Routine::Handle root;
  Routine::Handle current;  // innermost routine of the chain
  bool stopped = false;
  bool running = false;
  long startFrame = 0;
};

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.parent) {
    if (p.task) p.task->current = p.parent;
    // The awaited Routine object still owns the finished frame, so only the link is cleared here.
    p.parent.promise().child = {};
    return p.parent;  // the awaiting routine goes on at once
  }
  // A root has no parent to continue, so control returns to Impl::Resume, which can still read
  // done() and error from the suspended frame.
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  auto& child = handle_.promise();
  child.parent = parent;
  child.task = parent.promise().task;
  parent.promise().child = handle_;
  // The next resume must enter the innermost frame, not the parent that waits for it.
  if (child.task) child.task->current = handle_;
  return handle_;
}

// Runs in the parent as it continues. Rethrowing there lets the parent catch the child's failure
// or pass it up, level by level, to the root.
void Routine::await_resume() {
  if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

namespace {
void SetWait(Routine::Handle h, WaitKind kind, double target) {
  auto& p = h.promise();
  p.waitKind = kind;
  p.waitTarget = target;
  p.waitFrame = Time::frameCount();
}
}  // namespace

void Wait::await_suspend(Routine::Handle h) const noexcept {
  SetWait(h, WaitKind::Scaled, Time::timeAsDouble() + seconds);
}
void WaitRealtime::await_suspend(Routine::Handle h) const noexcept {
  SetWait(h, WaitKind::Realtime, Time::realtimeSinceStartup() + seconds);
}
void NextFrame::await_suspend(Routine::Handle h) const noexcept { SetWait(h, WaitKind::Frame, 0); }
void WaitUntil::await_suspend(Routine::Handle h) const noexcept {
  SetWait(h, WaitKind::Until, 0);
  h.promise().until = predicate;
}

struct RoutineRunner::Impl {
  std::vector<std::unique_ptr<RoutineTask>> tasks;
  RoutineId next = 1;
  int depth = 0;

  static bool Due(Routine::promise_type& p) {
    // A wait never ends in the frame it began: Wait(0.5f) at time 2.0 in frame 100 gets target 2.5
    // and is first checked in frame 101.
    if (Time::frameCount() <= p.waitFrame) return false;
    switch (p.waitKind) {
      case WaitKind::None:
      case WaitKind::Frame:
        return true;
      case WaitKind::Scaled:
        return Time::timeAsDouble() + 1e-6 >= p.waitTarget;
      case WaitKind::Realtime:
        return Time::realtimeSinceStartup() + 1e-6 >= p.waitTarget;
      case WaitKind::Until:
        return !p.until || p.until();
    }
    return true;
  }

  // Resumes the task's innermost routine; returns false once the task is finished.
  static bool Resume(RoutineTask& t) {
    t.running = true;
    t.current.promise().waitKind = WaitKind::None;
    t.current.resume();
    t.running = false;
    if (t.root.done()) {
      if (auto err = t.root.promise().error) {
        try {
          std::rethrow_exception(err);
        } catch (const std::exception& e) {
          Log::Error(std::string("Exception in routine: ") + e.what());
        } catch (...) {
          Log::Error("Exception in routine");
        }
      }
      return false;
    }
    // A child that failed hands its failure to the parent through await_resume; the parent is
    // resumed by the final awaiter, so nothing more to do here.
    return true;
  }

  void Destroy(RoutineTask& t) {
    // Destroying the root frame also destroys the Routine objects living in it, and through them
    // the frames of awaited children.
    if (t.root) t.root.destroy();
    t.root = {};
  }
};

RoutineRunner::RoutineRunner() : impl_(std::make_unique<Impl>()) {}
RoutineRunner::~RoutineRunner() { Clear(); }

RoutineId RoutineRunner::Start(Component* owner, Routine routine) {
  if (!routine.Valid()) return 0;
  auto task = std::make_unique<RoutineTask>();
  task->id = impl_->next++;
  task->owner = owner;
  // Release empties the Routine, so its destructor leaves the frame to the task.
  task->root = routine.Release();
  task->current = task->root;
  task->root.promise().task = task.get();
  task->startFrame = Time::frameCount();
  // Tasks are held by pointer, so this reference survives the vector growing when the routine
  // starts others.
  RoutineTask& t = *task;
  impl_->tasks.push_back(std::move(task));
  // Run at once up to the first suspension.
  if (!Impl::Resume(t)) t.stopped = true;
  return t.id;
}

// A routine may stop itself while it runs, so its frame has to outlive this call.
void RoutineRunner::Stop(RoutineId id) {
  for (auto& t : impl_->tasks)
    if (t->id == id) t->stopped = true;
}

void RoutineRunner::StopAll(const Component* owner) {
  for (auto& t : impl_->tasks)
    if (t->owner == owner) t->stopped = true;
}

void RoutineRunner::Step() {
  auto& tasks = impl_->tasks;
  // Tasks started during this pass are appended and visited too; they only run if due.
  for (size_t i = 0; i < tasks.size(); ++i) {
    RoutineTask* t = tasks[i].get();
    if (t->stopped || t->running) continue;
    if (!Impl::Due(t->current.promise())) continue;
    if (!Impl::Resume(*t)) t->stopped = true;
  }
  // Drop finished and stopped tasks (never while one of them runs).
  for (size_t i = 0; i < tasks.size();) {
    if (tasks[i]->stopped && !tasks[i]->running) {
      impl_->Destroy(*tasks[i]);
      tasks.erase(tasks.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

size_t RoutineRunner::Count() const {
  size_t n = 0;
  for (auto& t : impl_->tasks) n += !t->stopped;
  return n;
}

void RoutineRunner::Clear() {
  for (auto& t : impl_->tasks) impl_->Destroy(*t);
  impl_->tasks.clear();
}

}  // namespace engine
