/*
 * Captures a transform's pose together with a weak token of its object, blends two poses and
 * writes one back. The token comes from an ObjectLife component on the object, whose destruction
 * expires it, and ApplyToObject checks it before touching the stored pointer.
 */
#include "game/replay/ReplayItem.h"

#include <cstdint>

namespace com::quennerbolt::morvantis {

std::weak_ptr<const bool> ObjectLife::Of(engine::GameObject& object) {
  auto* life = object.GetComponent<ObjectLife>();
  if (!life) life = object.AddComponent<ObjectLife>();
  return life->token;
}

void ReplayItem::Copy(const ReplayItem& item) {
  time = item.time;
  instanceId = item.instanceId;
  component = item.component;
  life = item.life;
  goName = item.goName;
}

TransformRecord TransformRecord::Of(engine::Transform& transform) {
  TransformRecord r;
  auto address = reinterpret_cast<std::uintptr_t>(&transform.gameObject());
  // Folding can give two objects the same number, so it is no proof of identity.
  r.instanceId = static_cast<int32_t>(address ^ (address >> 32));
  r.component = &transform;
  r.life = ObjectLife::Of(transform.gameObject());
  r.goName = transform.gameObject().name;
  r.position = transform.position();
  r.rotation = transform.rotation();
  r.scale = transform.localScale();
  return r;
}

TransformRecord TransformRecord::Interpolate(float timeIndex, const TransformRecord& next) const {
  TransformRecord r;
  r.Copy(next);
  float span = next.time - time;
  // From 0.1 to 0.3, a timeIndex of 0.15 gives 0.25. Records with equal times would divide by
  // zero, so they go straight to next.
  float f = span > 0 ? engine::math::Clamp01((timeIndex - time) / span) : 1.0f;
  r.position = position + (next.position - position) * f;
  r.scale = scale + (next.scale - scale) * f;
  // The shorter way round: q and −q are the same rotation.
  engine::Quaternion to = glm::dot(rotation, next.rotation) < 0 ? -next.rotation : next.rotation;
  // A weighted sum of two different unit quaternions is shorter than one and must be normalised to
  // be a rotation.
  r.rotation = glm::normalize(rotation * (1 - f) + to * f);
  // Replaces the time copied from next, so a further Interpolate from this result measures from
  // the moment it really shows.
  r.time = time + f * span;
  return r;
}

void TransformRecord::ApplyToObject() const {
  if (!Alive()) return;
  component->SetPosition(position);
  component->SetRotation(rotation);
  component->SetLocalScale(scale);
}

}  // namespace com::quennerbolt::morvantis
