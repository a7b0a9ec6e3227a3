/*
 * Fills a lane with pose records in the fixed steps and hands the last finished lane, cut to
 * shortly before the shot, to a player. Awake builds the list of components and one recorder per
 * kind. The companion's FixedUpdate then calls RecordEvent while it is enabled, so starting,
 * pausing, resuming and stopping come down to flipping that switch. Awake has to run before these,
 * because it finds or adds the companion.
 */
#include "game/replay/ReplayRecorder.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "game/replay/ReplayPlayer.h"

namespace com::quennerbolt::morvantis {

void RecorderUpdate::FixedUpdate() {
  if (recorder) recorder->RecordEvent();
}

void ReplayRecorder::Awake() {
  for (auto* object : objectsToMonitor) {
    if (!object) continue;
    for (const auto& kind : componentTypes) {
      // The pose is the only kind of component an object is known to have by name.
      if (kind != "Transform") continue;
      if (!recorders.count(kind)) {
        auto recorder = ComponentRecorder::GetRecorder(kind);
        if (!recorder) continue;
        recorders[kind] = std::move(recorder);
      }
      components.push_back({&object->transform(), ObjectLife::Of(*object), kind});
    }
  }
  recorderUpdate = GetComponent<RecorderUpdate>();
  if (!recorderUpdate) recorderUpdate = gameObject().AddComponent<RecorderUpdate>();
  recorderUpdate->recorder = this;
  recorderUpdate->SetEnabled(false);
}

void ReplayRecorder::StartRecording() {
  memoryLane = MemoryLane{};
  memoryLane.startTime = engine::Time::time();
  recorderUpdate->SetEnabled(true);
}

void ReplayRecorder::StopRecording() {
  recorderUpdate->SetEnabled(false);
  // A copy of the lane, so the next StartRecording can reset `memoryLane` while this one stays
  // playable.
  lastReplay = memoryLane;
}

void ReplayRecorder::PauseRecording() { recorderUpdate->SetEnabled(false); }

// Game time stands still while a replay plays, so the lane goes on with its own start time and
// its records stay in time order.
void ReplayRecorder::ResumeRecording() { recorderUpdate->SetEnabled(true); }

void ReplayRecorder::Forget() {
  memoryLane = MemoryLane{};
  lastReplay.reset();
}

bool ReplayRecorder::Recording() const { return recorderUpdate && recorderUpdate->enabled(); }

void ReplayRecorder::ReplayAt(ReplayPlayer& player) {
  if (!lastReplay) return;
  player.StartReplay(ReplayItems());
}

void ReplayRecorder::MarkShot() {
  // Only the first shot of a lane is marked. The index is that of the next record to be written.
  if (Recording() && !memoryLane.shotIndex) memoryLane.shotIndex = memoryLane.items.size();
}

std::vector<std::shared_ptr<ReplayItem>> ReplayRecorder::ReplayItems() const {
  if (!lastReplay) return {};
  const auto& items = lastReplay->items;
  if (!lastReplay->shotIndex) return items;
  // Each step writes one record per component, so steps are turned into records: 10 steps of 3
  // components are 30, and a shot at index 90 starts the replay at 60.
  size_t lead =
      static_cast<size_t>(std::max(0, stepsBeforeShot)) * std::max<size_t>(1, components.size());
  size_t from = *lastReplay->shotIndex > lead ? *lastReplay->shotIndex - lead : 0;
  if (from == 0 || from >= items.size()) return items;
  float t0 = items[from]->time;
  std::vector<std::shared_ptr<ReplayItem>> out;
  // The records are shared with `lastReplay`, so shifting their time in place would shift it again
  // at every replay. A pose is copied as its own type, since a plain ReplayItem copy would cut the
  // pose off.
  for (size_t i = from; i < items.size(); ++i) {
    std::shared_ptr<ReplayItem> copy;
    if (auto* pose = dynamic_cast<const TransformRecord*>(items[i].get()))
      copy = std::make_shared<TransformRecord>(*pose);
    else
      copy = std::make_shared<ReplayItem>(*items[i]);
    copy->time -= t0;
    out.push_back(std::move(copy));
  }
  return out;
}

void ReplayRecorder::RecordEvent() {
  for (const auto& c : components) {
    auto it = recorders.find(c.kind);
    if (it == recorders.end()) continue;
    if (auto* pose = dynamic_cast<TransformRecorder*>(it->second.get()))
      pose->Record(c.component, c.life, memoryLane);
    else if (!c.life.expired())
      it->second->RecordComponent(c.component, memoryLane);
  }
}

}  // namespace com::quennerbolt::morvantis
