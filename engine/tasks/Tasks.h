#pragma once
// Background tasks on a small shared pool of worker threads.
//   auto t = engine::Task::Run([] { ... });   t.Wait();   t.ContinueWith([] { ... });
// A failure inside a task is logged as an error ("Exception in task: ...") and marks it faulted.
#include <functional>
#include <memory>

namespace engine {

class Task {
 public:
  static Task Run(std::function<void()> work);
  Task() = default;
  bool Valid() const { return static_cast<bool>(state_); }
  bool IsCompleted() const;
  void Wait() const;
  // Waits at most `seconds`; returns whether the task completed.
  bool WaitFor(float seconds) const;

  // Waits for every task queued so far (tests and shutdown).
  static void WaitAll();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace engine
