#pragma once
// The thread-safe multicast callback list (engine::Event is the single-thread one): subscribing and
// unsubscribing replace the list atomically, so they may happen on any thread while it is being
// called; Invoke calls the list as it stood, in subscription order.
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

template <typename... Args>
class CallbackList {
 public:
  using Handler = std::function<void(Args...)>;

  /// Adds a handler; returns its handle for Unsubscribe. Copies the list.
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
  /// Removes the handler with this handle (no effect for an unknown one). Copies the list.
  void Unsubscribe(int id) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!list_) return;
    auto next = std::make_shared<List>();
    for (auto& h : *list_)
      if (h.first != id) next->push_back(h);
    list_ = std::move(next);
  }
  /// Calls every handler of the list as it stood when the call began.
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

}  // namespace engine
