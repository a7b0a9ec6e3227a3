#include "game/replay/ReplayRecorder.h"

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
  memoryLane = MemoryLane{engine::Time::time(), {}};
  recorderUpdate->SetEnabled(true);
}

void ReplayRecorder::StopRecording() {
  recorderUpdate->SetEnabled(false);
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
  player.StartReplay(lastReplay->items);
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
