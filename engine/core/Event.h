#pragma once
// Multicast callback list: every subscribed handler is called in subscription order.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  // Returns a handle for Unsubscribe.
  int Subscribe(Handler handler) {
    int id = next_++;
    handlers_.emplace_back(id, std::move(handler));
    return id;
  }
  Event& operator+=(Handler handler) {
    Subscribe(std::move(handler));
    return *this;
  }
  void Unsubscribe(int id) {
    handlers_.erase(
        std::remove_if(handlers_.begin(), handlers_.end(), [id](auto& h) { return h.first == id; }),
        handlers_.end());
  }
  void Clear() { handlers_.clear(); }
  bool Empty() const { return handlers_.empty(); }
  size_t Count() const { return handlers_.size(); }

  // Calls a copy of the list, so handlers may subscribe or unsubscribe while it runs.
  void Invoke(Args... args) const {
    auto copy = handlers_;
    for (auto& [id, handler] : copy) handler(args...);
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int next_ = 1;
};

}  // namespace engine
