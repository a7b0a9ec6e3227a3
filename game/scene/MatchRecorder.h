#pragma once
// Keeps a copy of every match record published on the bus while it lives (the simulator's tally,
// the tests' view of a match). Listen runs on the bus worker; the copies are read on the main loop.
#include <mutex>
#include <vector>

#include "game/events/EventQueue.h"
#include "game/events/GameEvent.h"

namespace com::quennerbolt::morvantis::scene {

class MatchRecorder : public IEventSubscriber {
 public:
  MatchRecorder();
  ~MatchRecorder() override;
  MatchRecorder(const MatchRecorder&) = delete;
  MatchRecorder& operator=(const MatchRecorder&) = delete;

  void Listen(const GameEventPtr& data) override;

  // Waits until every record published so far has been delivered.
  void Drain() const;
  // The records received so far, in delivery order (after Drain: all published so far).
  std::vector<MatchEvent> Events() const;
  std::vector<MatchEventType> Types() const;
  size_t Count(MatchEventType type) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<MatchEvent> events_;
};

}  // namespace com::quennerbolt::morvantis::scene
