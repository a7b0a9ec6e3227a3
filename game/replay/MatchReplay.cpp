#include "game/replay/MatchReplay.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/events/Invoker.h"
#include "game/match/BaseMatchController.h"
#include "game/replay/ReplayPlayer.h"
#include "game/replay/ReplayRecorder.h"

namespace com::quennerbolt::morvantis {

void MatchReplay::Awake() {
  auto& scene = gameObject().scene();
  if (!controller) controller = scene.FindObjectOfType<BaseMatchController>(true);
  if (!recorder) recorder = scene.FindObjectOfType<ReplayRecorder>(true);
  if (!player) player = scene.FindObjectOfType<ReplayPlayer>(true);
  SetLabel("Replay");
  // At creation rather than when the scene starts: a match started before the first frame
  // (the tests, the simulator) must not lose its first turn.
  Q::Subscribe(this, {GameEventType::MatchEvent});
}

void MatchReplay::OnDestroy() {
  *alive = false;
  Q::Unsubscribe(this);
}

void MatchReplay::SetLabel(const std::string& text) {
  label = text;
  if (buttonText) buttonText(text);
}

void MatchReplay::ReplayButton() {
  if (isPlaying) {
    SetLabel("Replay");
    EndReplay();
  } else {
    SetLabel("Stop");
    Replay();
  }
}

void MatchReplay::Replay() {
  if (isPlaying || !controller || !recorder || !player) return;
  isPlaying = true;
  timeScale = engine::Time::timeScale();
  wasPaused = controller->IsPaused();
  if (!wasPaused) controller->Pause();
  controller->SetEnabled(false);
  wasRecording = recorder->Recording();
  recorder->PauseRecording();
  recorder->ReplayAt(*player);
  // The game's clock stands still; the replay keeps its own (a tenth of real time).
  engine::Time::SetTimeScale(0);
}

void MatchReplay::EndReplay() {
  if (!isPlaying) return;
  engine::Time::SetTimeScale(0);
  isPlaying = false;
  player->StopReplay();
  if (wasRecording) recorder->ResumeRecording();
  if (!wasPaused) {
    controller->SetEnabled(true);
    controller->Resume();
    // Resume sets the speed of ordinary play; a replay from the slow motion of a goal or of the
    // final whistle goes back to that slow motion.
    engine::Time::SetTimeScale(timeScale);
  }
}

void MatchReplay::TurnStarted() { recorder->StartRecording(); }

void MatchReplay::TurnEnded() { recorder->StopRecording(); }

void MatchReplay::Listen(const GameEventPtr& record) {
  auto match = std::dynamic_pointer_cast<const MatchEvent>(record);
  if (!match) return;
  MatchEventType type = match->EventType();
  if (type != MatchEventType::TurnStarted && type != MatchEventType::TurnEnded &&
      type != MatchEventType::MatchStarted && type != MatchEventType::Action)
    return;
  std::weak_ptr<bool> living = alive;
  I::Add([this, living, type] {
    if (living.expired() || !recorder) return;
    if (type == MatchEventType::MatchStarted) {
      // A new match: nothing of the last one is replayed.
      recorder->Forget();
      return;
    }
    if (type == MatchEventType::Action) {
      recorder->MarkShot();
      return;
    }
    // A turn that starts or ends while a replay plays is taken up once it has stopped.
    if (type == MatchEventType::TurnStarted) {
      TurnStarted();
      if (isPlaying) recorder->PauseRecording();
    } else {
      TurnEnded();
    }
    if (isPlaying) wasRecording = type == MatchEventType::TurnStarted;
  });
}

}  // namespace com::quennerbolt::morvantis
