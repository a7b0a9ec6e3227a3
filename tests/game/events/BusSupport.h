/*
 * Test doubles for event delivery: numbered records go in, and a Recorder turns each delivery into
 * a count, the id of the delivering thread and, if given a log, a text line. Several recorders can
 * write to one DeliveryLog, whose mutex lets a test read it while deliveries go on. A Thrower
 * stands for a subscriber that fails.
 */
#pragma once
// Subscribers and helpers shared by the bus and Invoker tests.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/events/EventQueue.h"
#include "game/events/GameEvent.h"

namespace bus_test {

using namespace com::quennerbolt::morvantis;

// A record that carries a number, so tests can follow its way through the bus.
inline std::shared_ptr<MatchEvent> Numbered(int n, MatchEventType kind = MatchEventType::Action) {
  auto e = std::make_shared<MatchEvent>();
  e->SetEventType(kind);
  e->PlayerId = n;
  return e;
}
// A record of another type, such as a CoinEvent, yields -1, so its log line ends in ":-1".
inline int NumberOf(const GameEventPtr& e) {
  if (auto* m = dynamic_cast<const MatchEvent*>(e.get())) return m->PlayerId;
  return -1;
}

// One line per delivery, shared by several subscribers: "<subscriber>:<kind>:<number>".
class DeliveryLog {
 public:
  void Add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  size_t Size() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

class Recorder : public IEventSubscriber {
 public:
  Recorder(std::string name, DeliveryLog* log) : name_(std::move(name)), log_(log) {}
  void Listen(const GameEventPtr& data) override {
    thread_ = std::this_thread::get_id();
    count_.fetch_add(1);
    if (log_)
      log_->Add(name_ + ":" + std::string(ToString(data->type)) + ":" +
                std::to_string(NumberOf(data)));
    // Runs last, on the delivering thread, so the count and the log line already include this
    // record.
    if (onListen) onListen(data);
  }
  int Count() const { return count_.load(); }
  std::thread::id Thread() const { return thread_.load(); }
  std::function<void(const GameEventPtr&)> onListen;

 private:
  std::string name_;
  // Not owned; null turns logging off.
  DeliveryLog* log_;
  std::atomic<int> count_{0};
  std::atomic<std::thread::id> thread_{};
};

class Thrower : public IEventSubscriber {
 public:
  void Listen(const GameEventPtr&) override { throw std::runtime_error("always fails"); }
};

}  // namespace bus_test
