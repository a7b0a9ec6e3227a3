/*
 * Starts one thread per piece of work and keeps its handle until it is joined or detached. A
 * thread ends by moving its own id from running_ to finished_, which tells the next Spawn which
 * handles to join. mutex_ guards these lists and is released before a join, since an ending thread
 * needs it.
 */
#include "engine/tasks/Workers.h"

#include <algorithm>

namespace engine {

bool Workers::Spawn(std::function<void()> work) {
  JoinFinished();
  // Held until the handle is stored: a thread that ends at once must wait for this lock, so its id
  // enters running_ before it is erased.
  std::lock_guard<std::mutex> guard(mutex_);
  if (stopped_) return false;
  std::thread t([this, work = std::move(work)] {
    work();
    std::lock_guard<std::mutex> g(mutex_);
    running_.erase(std::this_thread::get_id());
    finished_.push_back(std::this_thread::get_id());
  });
  running_.insert(t.get_id());
  threads_.push_back(std::move(t));
  return true;
}

void Workers::JoinFinished() {
  std::vector<std::thread> done;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (finished_.empty()) return;
    auto self = std::this_thread::get_id();
    for (auto it = threads_.begin(); it != threads_.end();) {
      auto id = it->get_id();
      if (id != self && std::find(finished_.begin(), finished_.end(), id) != finished_.end()) {
        done.push_back(std::move(*it));
        it = threads_.erase(it);
      } else {
        ++it;
      }
    }
    // Ids whose handle has left threads_ are dropped, because an id may be reused after the join
    // and a new live thread would then look finished.
    finished_.erase(std::remove_if(finished_.begin(), finished_.end(),
                                   [&](std::thread::id id) {
                                     return std::none_of(threads_.begin(), threads_.end(),
                                                         [&](auto& t) { return t.get_id() == id; });
                                   }),
                    finished_.end());
  }
  // Each has only its last lock release left to run.
  for (auto& t : done) t.join();
}

void Workers::Stop() {
  std::lock_guard<std::mutex> guard(mutex_);
  stopped_ = true;
}

bool Workers::IsWorkerThread() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return running_.count(std::this_thread::get_id()) > 0;
}

int Workers::Running() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return static_cast<int>(running_.size());
}

void Workers::JoinAll() {
  auto self = std::this_thread::get_id();
  // A worker being joined may still Spawn, so the pass repeats until no thread but the caller's is
  // left.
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
      finished_.clear();
    }
    if (take.empty()) return;
    for (auto& t : take) t.join();
  }
}

void Workers::DetachAll() {
  std::lock_guard<std::mutex> guard(mutex_);
  // Destroying a joinable std::thread ends the program, so each is detached before the list is
  // cleared.
  for (auto& t : threads_) t.detach();
  threads_.clear();
  finished_.clear();
}

}  // namespace engine
