#pragma once
// Small thread tools of the local-network objects: a callback list whose subscriptions may change
// on any thread, a bounded counting semaphore, and the set of worker threads an object owns.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace com::quennerbolt::morvantis::net {

// Multicast callbacks: subscribing and unsubscribing replace the list atomically, so they may
// happen on any thread; Invoke calls the list as it stood, in subscription order.
template <typename... Args>
class CallbackList {
 public:
  using Handler = std::function<void(Args...)>;

  int Subscribe(Handler handler) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto next = std::make_shared<List>(list_ ? *list_ : List{});
    int id = nextId_++;
    next->emplace_back(id, std::move(handler));
    list_ = std::move(next);
    return id;
  }
  CallbackList& operator+=(Handler handler) {
    Subscribe(std::move(handler));
    return *this;
  }
  void Unsubscribe(int id) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!list_) return;
    auto next = std::make_shared<List>();
    for (auto& h : *list_)
      if (h.first != id) next->push_back(h);
    list_ = std::move(next);
  }
  void Invoke(Args... args) const {
    std::shared_ptr<const List> current;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      current = list_;
    }
    if (current)
      for (auto& h : *current) h.second(args...);
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  using List = std::vector<std::pair<int, Handler>>;
  mutable std::mutex mutex_;
  std::shared_ptr<const List> list_;
  int nextId_ = 1;
};

// A plain (not re-entrant) lock that can be waited for with a time-out. Built on a condition
// variable so thread checkers see every hand-over.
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

class SemaphoreFull : public std::runtime_error {
 public:
  SemaphoreFull()
      : std::runtime_error(
            "Adding the specified count to the semaphore would cause it to exceed its maximum "
            "count") {}
};

// A counting semaphore with a maximum count; Release beyond it fails and adds nothing. Interrupt
// ends every wait, now and later.
class Semaphore {
 public:
  explicit Semaphore(int initial, int maximum) : count_(initial), max_(maximum) {}
  void Release() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (count_ >= max_) throw SemaphoreFull();
      ++count_;
    }
    cv_.notify_one();
  }
  // Takes one count; false when interrupted.
  bool Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [&] { return interrupted_ || count_ > 0; });
    if (interrupted_) return false;
    --count_;
    return true;
  }
  void Interrupt() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      interrupted_ = true;
    }
    cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int count_;
  int max_;
  bool interrupted_ = false;
};

// The worker threads of one object. Threads are started only until Stop; joining never joins the
// calling thread itself, so an object's own worker may close it. When the last owner of the object
// is one of its workers, that worker's handle is given up as the object goes (it is ending).
class Workers {
 public:
  Workers() = default;
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  ~Workers() {
    JoinAll();
    DetachAll();  // only the calling thread can be left
  }

  // Starts `work` on a new thread; false (and nothing started) once stopped.
  bool Spawn(std::function<void()> work) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (stopped_) return false;
    std::thread t([this, work = std::move(work)] {
      work();
      std::lock_guard<std::mutex> g(mutex_);
      running_.erase(std::this_thread::get_id());
    });
    running_.insert(t.get_id());
    threads_.push_back(std::move(t));
    return true;
  }
  void Stop() {
    std::lock_guard<std::mutex> guard(mutex_);
    stopped_ = true;
  }
  bool IsWorkerThread() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return running_.count(std::this_thread::get_id()) > 0;
  }
  // Joins every thread but the calling one.
  void JoinAll() {
    auto self = std::this_thread::get_id();
    for (;;) {
      std::vector<std::thread> take;
      {
        std::lock_guard<std::mutex> guard(mutex_);
        for (auto it = threads_.begin(); it != threads_.end();) {
          if (it->get_id() != self) {
            take.push_back(std::move(*it));
            it = threads_.erase(it);
          } else {
            ++it;
          }
        }
      }
      if (take.empty()) return;
      for (auto& t : take) t.join();
    }
  }
  // Gives up every remaining handle (the threads end on their own).
  void DetachAll() {
    std::lock_guard<std::mutex> guard(mutex_);
    for (auto& t : threads_) t.detach();
    threads_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::thread> threads_;
  std::set<std::thread::id> running_;
  bool stopped_ = false;
};

}  // namespace com::quennerbolt::morvantis::net
