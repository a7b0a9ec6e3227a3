#pragma once
// Recording and playing back, one kind of component at a time. The transform (its pose) is the
// only kind there is.
#include <memory>
#include <string_view>
#include <vector>

#include "game/replay/ReplayItem.h"

namespace com::quennerbolt::morvantis {

class ComponentRecorder {
 public:
  virtual ~ComponentRecorder() = default;
  // A new recorder for the kind named `typeName` ("Transform"), or none for any other name.
  static std::unique_ptr<ComponentRecorder> GetRecorder(std::string_view typeName);
  // Appends a record of `component` to the lane, timed from the lane's start.
  virtual void RecordComponent(engine::Transform* component, MemoryLane& memoryLane) = 0;
};

class TransformRecorder : public ComponentRecorder {
 public:
  // Nothing when the transform's object no longer exists (`life` expired).
  void RecordComponent(engine::Transform* component, MemoryLane& memoryLane) override;
  // The same, checking the object's token.
  void Record(engine::Transform* component, const std::weak_ptr<const bool>& life,
              MemoryLane& memoryLane);
};

class ComponentPlayer {
 public:
  virtual ~ComponentPlayer() = default;
  // Applies the pose of replay clock `now` − `startTime`; false once there is nothing left.
  virtual bool Play(float startTime, float now) = 0;
};

class TransformPlayer : public ComponentPlayer {
 public:
  // The pose records of `items`, in order; a list without any finishes at once.
  explicit TransformPlayer(const std::vector<std::shared_ptr<ReplayItem>>& items);
  bool Play(float startTime, float now) override;

  int index = 0;
  TransformRecord currentState;
  std::vector<TransformRecord> recordItems;
};

}  // namespace com::quennerbolt::morvantis
