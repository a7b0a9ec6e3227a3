/*
 * Gathers match events from the bus into one mutex-guarded vector and hands out copies or counts,
 * so a later event or a Clear leaves a result already returned unchanged.
 */
#include "game/scene/MatchRecorder.h"

namespace com::quennerbolt::morvantis::scene {

MatchRecorder::MatchRecorder() { Q::Subscribe(this, {GameEventType::MatchEvent}); }

MatchRecorder::~MatchRecorder() { Q::Unsubscribe(this, {}); }

void MatchRecorder::Listen(const GameEventPtr& data) {
  // An event of another type fails the cast and is dropped; a match event is copied, so the record
  // outlives the shared pointer.
  if (auto* e = dynamic_cast<const MatchEvent*>(data.get())) {
    std::lock_guard lock(mutex_);
    events_.push_back(*e);
  }
}

void MatchRecorder::Drain() const {
  // With no bus there is nothing to wait for.
  if (auto* bus = EventQueue::Instance()) bus->WaitUntilIdle(10.0f);
}

std::vector<MatchEvent> MatchRecorder::Events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<MatchEventType> MatchRecorder::Types() const {
  std::lock_guard lock(mutex_);
  std::vector<MatchEventType> out;
  out.reserve(events_.size());
  for (auto& e : events_) out.push_back(e.EventType());
  return out;
}

size_t MatchRecorder::Count(MatchEventType type) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (auto& e : events_)
    if (e.EventType() == type) ++n;
  return n;
}

void MatchRecorder::Clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

}  // namespace com::quennerbolt::morvantis::scene
