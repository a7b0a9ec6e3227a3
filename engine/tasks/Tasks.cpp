/*
 * Runs queued functions on a few shared threads. Run wraps the function in a State shared by the
 * Task handle and the queue; a worker executes it, sets completion under the State's mutex, then
 * wakes the waiters and queues the continuations. The pool's own mutex guards the queue and
 * pending_, the count of tasks queued or running.
 */
#include "engine/tasks/Tasks.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

struct Task::State {
  std::mutex mutex;
  std::condition_variable done;
  bool completed = false;
  bool faulted = false;
  std::function<void()> work;
  std::vector<std::shared_ptr<State>> continuations;
};

namespace {
class Pool {
 public:
  Pool() {
    // hardware_concurrency may return 0, and the clamp then gives 2 threads; a result of 16 gives
    // 4.
    int n = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 2, 4);
    for (int i = 0; i < n; ++i) workers_.emplace_back([this] { Loop(); });
  }
  ~Pool() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    for (auto& w : workers_) w.join();
  }
  void Post(std::shared_ptr<Task::State> s) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(s));
      ++pending_;
    }
    cv_.notify_one();
  }
  void WaitAll() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return pending_ == 0; });
  }

 private:
  void Loop() {
    for (;;) {
      std::shared_ptr<Task::State> s;
      {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        // Stopping alone does not end a worker: it leaves only when the queue is empty, so the
        // destructor still runs what was queued.
        if (queue_.empty()) return;
        s = std::move(queue_.front());
        queue_.pop_front();
      }
      Execute(*s);
      {
        std::lock_guard lock(mutex_);
        // Counted down only after Execute has posted the continuations: with one continuation
        // pending_ goes 1, 2, 1, so WaitAll does not see 0 between the two. A task must not call
        // WaitAll itself, as its own count is still included.
        if (--pending_ == 0) idle_.notify_all();
      }
    }
  }
  void Execute(Task::State& s) {
    bool faulted = false;
    try {
      if (s.work) s.work();
    } catch (const std::exception& e) {
      faulted = true;
      Log::Error(std::string("Exception in task: ") + e.what());
    } catch (...) {
      faulted = true;
      Log::Error("Exception in task");
    }
    std::vector<std::shared_ptr<Task::State>> next;
    {
      std::lock_guard lock(s.mutex);
      s.completed = true;
      s.faulted = faulted;
      // Dropping the function frees what it captured even while a Task handle lives on.
      s.work = nullptr;
      next.swap(s.continuations);
    }
    s.done.notify_all();
    for (auto& n : next) Post(n);
  }

  std::mutex mutex_;
  std::condition_variable cv_, idle_;
  std::deque<std::shared_ptr<Task::State>> queue_;
  std::vector<std::thread> workers_;
  int pending_ = 0;
  bool stop_ = false;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}
}  // namespace

Task Task::Run(std::function<void()> work) {
  Task t;
  t.state_ = std::make_shared<State>();
  t.state_->work = std::move(work);
  ThePool().Post(t.state_);
  return t;
}

bool Task::IsCompleted() const {
  if (!state_) return true;
  std::lock_guard lock(state_->mutex);
  return state_->completed;
}
void Task::Wait() const {
  if (!state_) return;
  std::unique_lock lock(state_->mutex);
  state_->done.wait(lock, [&] { return state_->completed; });
}
bool Task::WaitFor(float seconds) const {
  if (!state_) return true;
  std::unique_lock lock(state_->mutex);
  return state_->done.wait_for(lock, std::chrono::duration<float>(seconds),
                               [&] { return state_->completed; });
}
void Task::WaitAll() { ThePool().WaitAll(); }

}  // namespace engine
