#pragma once
// The one counting semaphore of the engine: a count with a maximum, waits that an owner can
// interrupt for good, and two ways to release (one that reports a full count, one that fails).
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace engine {

class SemaphoreFull : public std::runtime_error {
 public:
  SemaphoreFull()
      : std::runtime_error(
            "Adding the specified count to the semaphore would cause it to exceed its maximum "
            "count") {}
};

class Semaphore {
 public:
  /// Starts with `initial` counts; the count never exceeds `maximum`.
  Semaphore(int initial, int maximum) : count_(initial), max_(maximum) {}
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  /// Adds one count unless the count is at its maximum; returns whether it did. O(1).
  bool TryRelease() {
    std::unique_lock lock(mutex_);
    if (count_ >= max_) return false;
    ++count_;
    bool wake = waiters_ > 0;
    lock.unlock();
    if (wake) cv_.notify_one();
    return true;
  }
  /// Adds one count; fails (SemaphoreFull) and adds nothing at the maximum.
  void Release() {
    if (!TryRelease()) throw SemaphoreFull();
  }
  /// Takes one count, waiting for it; false (and nothing taken) once interrupted.
  bool Wait() {
    std::unique_lock lock(mutex_);
    ++waiters_;
    cv_.wait(lock, [&] { return interrupted_ || count_ > 0; });
    --waiters_;
    if (interrupted_) return false;
    --count_;
    return true;
  }
  /// Ends every wait, now and later.
  void Interrupt() {
    {
      std::lock_guard lock(mutex_);
      interrupted_ = true;
    }
    cv_.notify_all();
  }
  /// The counts available now.
  int Count() const {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  int count_;
  int waiters_ = 0;
  const int max_;
  bool interrupted_ = false;
};

}  // namespace engine
