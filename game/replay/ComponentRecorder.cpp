/*
 * Writes timed poses into a lane and plays such a list back. The recorder stamps each pose with
 * the time since the lane's start, and the player compares those stamps with its own elapsed time,
 * so recording and playback may run on different clocks.
 */
#include "game/replay/ComponentRecorder.h"

#include "engine/core/Time.h"

namespace com::quennerbolt::morvantis {

std::unique_ptr<ComponentRecorder> ComponentRecorder::GetRecorder(std::string_view typeName) {
  if (typeName == "Transform") return std::make_unique<TransformRecorder>();
  return nullptr;
}

void TransformRecorder::RecordComponent(engine::Transform* component, MemoryLane& memoryLane) {
  if (!component) return;
  Record(component, ObjectLife::Of(component->gameObject()), memoryLane);
}

void TransformRecorder::Record(engine::Transform* component, const std::weak_ptr<const bool>& life,
                               MemoryLane& memoryLane) {
  if (!component || life.expired()) return;
  auto record = std::make_shared<TransformRecord>(TransformRecord::Of(*component));
  record->time = engine::Time::time() - memoryLane.startTime;
  memoryLane.items.push_back(std::move(record));
}

TransformPlayer::TransformPlayer(const std::vector<std::shared_ptr<ReplayItem>>& items) {
  for (const auto& item : items)
    if (auto* pose = dynamic_cast<const TransformRecord*>(item.get())) recordItems.push_back(*pose);
  if (!recordItems.empty()) currentState = recordItems.front();
}

// Returns false once index stands on the last record, which also covers an empty list. The call
// that reaches the last record still applies its pose and returns true; the next call reports the
// end.
bool TransformPlayer::Play(float startTime, float now) {
  float e = now - startTime;
  int count = static_cast<int>(recordItems.size());
  if (index >= count - 1) return false;
  const TransformRecord* next = &recordItems[static_cast<size_t>(index + 1)];
  while (next->time < e) {
    ++index;
    if (index >= count - 1) break;
    next = &recordItems[static_cast<size_t>(index + 1)];
  }
  // Blends from the pose shown last, not from the record at index. With currentState at 0.1, next
  // at 0.2 and e at 0.15, it moves half of the remaining way.
  currentState = currentState.Interpolate(e, *next);
  currentState.ApplyToObject();
  return true;
}

}  // namespace com::quennerbolt::morvantis
