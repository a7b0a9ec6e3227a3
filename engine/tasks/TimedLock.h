#pragma once
// A plain (not re-entrant) lock that can be waited for with a time-out. Built on a condition
// variable so thread checkers see every hand-over (std::timed_mutex uses a clock call they miss).
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace engine {

class TimedLock {
 public:
  void lock() {
    std::unique_lock<std::mutex> l(mutex_);
    cv_.wait(l, [&] { return !held_; });
    held_ = true;
  }
  bool try_lock() {
    std::lock_guard<std::mutex> l(mutex_);
    if (held_) return false;
    held_ = true;
    return true;
  }
  template <typename Rep, typename Period>
  bool try_lock_for(const std::chrono::duration<Rep, Period>& timeout) {
    std::unique_lock<std::mutex> l(mutex_);
    if (!cv_.wait_for(l, timeout, [&] { return !held_; })) return false;
    held_ = true;
    return true;
  }
  void unlock() {
    {
      std::lock_guard<std::mutex> l(mutex_);
      held_ = false;
    }
    cv_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool held_ = false;
};

}  // namespace engine
