#pragma once
// What a replay is made of: records of a recorded component at one moment (the pose of a
// transform), and the lane that holds the records of one turn in recording order.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace com::quennerbolt::morvantis {

// Tells whether a scene object still exists: a record keeps its object's token weakly, so a
// record of a destroyed object is never applied to freed memory.
class ObjectLife : public engine::Behaviour {
 public:
  // The token of `object` (the component is added on first use).
  static std::weak_ptr<const bool> Of(engine::GameObject& object);
  void OnDestroy() override { token.reset(); }

 private:
  std::shared_ptr<const bool> token = std::make_shared<const bool>(true);
};

class ReplayItem {
 public:
  virtual ~ReplayItem() = default;
  // Seconds of game time from the start time of its lane.
  float time = 0;
  // Identity of the recorded component (its object's address folded to 32 bits).
  int32_t instanceId = 0;
  // The recorded component, valid while `life` has not expired.
  engine::Transform* component = nullptr;
  std::weak_ptr<const bool> life;
  std::string goName;

  virtual void Copy(const ReplayItem& item);
  // The recorded component still exists.
  bool Alive() const { return component && !life.expired(); }
};

// A pose: world position and rotation, local scale.
class TransformRecord : public ReplayItem {
 public:
  engine::Vector3 position{0};
  engine::Quaternion rotation{1, 0, 0, 0};
  engine::Vector3 scale{1};

  // The pose taken from a transform now (time 0).
  static TransformRecord Of(engine::Transform& transform);
  // The pose `timeIndex` reaches on the way from this record to `next`: the fraction of the time
  // between them that has passed (clamped to 0..1), linear for position and scale, normalised
  // linear for the rotation; it carries next's identity.
  TransformRecord Interpolate(float timeIndex, const TransformRecord& next) const;
  // Puts the recorded transform in this pose (nothing when it no longer exists).
  void ApplyToObject() const;
};

struct MemoryLane {
  // Game time at which the lane began.
  float startTime = 0;
  std::vector<std::shared_ptr<ReplayItem>> items;
  // How many records the lane held when its shot was seen (none: no shot in this turn).
  std::optional<size_t> shotIndex;
};

}  // namespace com::quennerbolt::morvantis
