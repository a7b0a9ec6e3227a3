#pragma once
// The worker threads one object owns (the pool of Tasks.h is shared; these belong to their owner
// and may block for as long as it needs). Threads are started only until Stop; joining never joins
// the calling thread itself, so an object's own worker may close it. When the last owner of the
// object is one of its workers, that worker's handle is given up as the object goes (it is ending).
// Finished threads are joined at the next Spawn, so a long-lived object keeps only live ones.
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace engine {

class Workers {
 public:
  Workers() = default;
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  ~Workers() {
    JoinAll();
    DetachAll();  // only the calling thread can be left
  }

  /// Starts `work` on a new thread; false (and nothing started) once stopped.
  bool Spawn(std::function<void()> work);
  /// Starts no more threads from now on.
  void Stop();
  /// Whether the calling thread is one of these workers, still running.
  bool IsWorkerThread() const;
  /// Workers started and not yet ended.
  int Running() const;
  /// Joins every thread but the calling one.
  void JoinAll();
  /// Gives up every remaining handle (the threads end on their own).
  void DetachAll();

 private:
  void JoinFinished();  // mutex_ held by the caller is released while joining

  mutable std::mutex mutex_;
  std::vector<std::thread> threads_;
  std::set<std::thread::id> running_;
  std::vector<std::thread::id> finished_;
  bool stopped_ = false;
};

}  // namespace engine
