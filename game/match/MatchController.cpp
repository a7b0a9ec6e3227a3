/*
 * Runs a match as a state machine: Update() acts on turnController, while shots, goals, a coin
 * leaving the board and the end of the match switch it. A turn goes from Playing to Waiting at
 * Shot(); once the coin sleeps, the move is recorded and NextPlayer() opens ChangingTurn, a short
 * pause before Playing returns. A goal passes through Goal first, and EndGame() leads through
 * Ending to Ended. The player in charge comes from matchState, so moves and goals are reported to
 * it before NextPlayer() reads it. Awake() must have run first, since starting and pausing use the
 * coin and inputs unchecked.
 */
#include "game/match/MatchController.h"

#include <stdexcept>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/board/CoinContainer.h"
#include "game/board/CoinConstructor.h"
#include "game/board/CoinController.h"
#include "game/board/Environment.h"
#include "game/board/Sound.h"
#include "game/controller/CPUController.h"
#include "game/controller/IInputController.h"
#include "game/controller/PointerInputController.h"
#include "game/events/EventQueue.h"
#include "game/events/Invoker.h"
#include "game/events/GameEvent.h"
#include "game/match/Controller.h"
#include "game/match/MatchCameraController.h"
#include "game/match/MatchState.h"
#include "game/match/Setting.h"
#include "game/match/TurnPanel.h"

namespace com::quennerbolt::morvantis {

using controller::IInputController;
using engine::Prefs;
using engine::Time;

namespace {

// Turns a scene reference left unset into an exception that names it, instead of a null
// dereference later on. Awake() uses it purely as a check and ignores the returned reference.
template <typename T>
T& Required(T* reference, const char* what) {
  if (!reference)
    throw std::logic_error(std::string("match controller: scene reference not set: ") + what);
  return *reference;
}

void PublishMatch(const std::shared_ptr<MatchEvent>& evt) { Q::Publish(evt); }

std::shared_ptr<MatchEvent> Record(MatchEventType type) {
  auto evt = std::make_shared<MatchEvent>();
  evt->SetEventType(type);
  return evt;
}

float TurboOr1(int turbo, float turboSpeed) { return turbo == 1 ? turboSpeed : 1.0f; }

}  // namespace

// ---- creation --------------------------------------------------------------------------------

void MatchController::Awake() {
  int volume = Setting::Get(Setting::Volume);
  Setting::Set(Setting::Volume, volume);
  listenerVolume = static_cast<float>(volume) / 10.0f;
  engine::AudioListener::SetVolume(listenerVolume);

  Instance = this;

  auto& scene = gameObject().scene();
  environment = scene.FindObjectOfType<Environment>();
  Required(environment, "board");
  // The handler captures a raw `this`, so the id is kept for OnDestroy() to unsubscribe with; 0
  // stands for not subscribed.
  outsideHandler =
      environment->OnOutside.Subscribe([this](engine::GameObject* coin) { Outside(coin); });

  auto* coin = scene.FindObjectOfType<CoinController>();
  Required(coin, "coin");
  currentCoin = std::make_unique<CoinContainer>(&coin->gameObject());

  // A demonstration controller takes precedence; the scene is searched for a pointer input only
  // when none was set.
  IInputController* pointer = demoController;
  if (!pointer) pointer = scene.FindObjectOfType<controller::PointerInputController>();
  Required(pointer, "pointer input");
  pointer->Disable();
  playerController = pointer;
  playerOneController = pointer;
  playerTwoController = &Required(cpuController, "computer opponent");
  cpuController->Disable();

  // Has to follow the coin and controller set-up above, because it ends in Pause(), which
  // dereferences both.
  ResetGameState();
  environment->Refresh(false, nullptr);
}

void MatchController::OnDestroy() {
  if (environment && outsideHandler) environment->OnOutside.Unsubscribe(outsideHandler);
  if (matchState) matchState->Unsubscribe();
  Controller::Forget(this);
  // Cleared only while it still points here, so a newer controller that has already registered
  // itself in Awake() stays registered.
  if (Instance == this) Instance = nullptr;
}

// Leaves a started state with its clock stopped, so there is a current player to ask for before
// any kick-off, and the controller disabled at time scale 0. GameStart() replaces this state and
// resumes.
void MatchController::ResetGameState() {
  CreateMatchSate(false);
  matchState->StartMatch();
  matchState->StopTime();
  playerMode = morvantis::PlayerMode::SinglePlayer;
  PlayerCount = 1;
  remotePlayer = nullptr;
  remotePlayers = nullptr;
  Pause();
}

// Chooses the state class from Mode, so Mode must be set before the call. The old state is
// unsubscribed before its successor is built, and `previous` keeps it alive meanwhile: a tiebreak
// shootout receives it, any other new state starts without it.
void MatchController::CreateMatchSate(bool tiebreaker) {
  auto previous = matchState;
  if (previous) previous->Unsubscribe();
  std::shared_ptr<IMatchState> state;
  if (Mode == MatchMode::Shootout)
    state = std::make_shared<PenaltyMatchState>(tiebreaker ? previous : nullptr, PlayerCount == 1);
  else
    state = std::make_shared<morvantis::MatchState>(PlayerCount == 1, remotePlayers);
  SetMatchState(std::move(state));
}

// ---- starting --------------------------------------------------------------------------------

void MatchController::StartGame(bool continueToShootout) {
  // A shootout that follows a match keeps the board and coin as they are; only a fresh game
  // refreshes them.
  if (!continueToShootout) {
    environment->Refresh(false, nullptr);
    currentCoin->Constructor->UpdateCoin(false, -1);
  }
  if (remotePlayer) PlayerCount = 1;  // one person at this copy
  playerMode = remotePlayer       ? morvantis::PlayerMode::Multiplayer
               : PlayerCount != 1 ? morvantis::PlayerMode::TwoPlayers
                                  : morvantis::PlayerMode::SinglePlayer;
  currentCoin->Controller->Rest();
  playerOneController = playerController;
  // With two people at one copy both slots hold the same controller, so enabling or disabling
  // either player's input acts on the same object.
  playerTwoController = remotePlayer       ? remotePlayer
                        : PlayerCount == 1 ? static_cast<IInputController*>(cpuController)
                                           : playerController;
  // Must precede GameStart(), where Mode decides which kind of state is created.
  if (continueToShootout) Mode = MatchMode::Shootout;
  GameStart(continueToShootout);
}

// Builds the new state before anything that depends on it, then announces the match. Records go
// out in the order MatchStarted, TurnEnded, TurnStarted and, outside a shootout, BallToCenter; the
// first TurnEnded comes from NextPlayer() and has no played turn behind it.
void MatchController::GameStart(bool tieBreaker) {
  terminated = false;
  DisableInputs();
  cpuController->level = static_cast<float>(Setting::Get(Setting::AILevel));
  CreateMatchSate(tieBreaker);
  matchState->StartMatch();
  // Needed before NextPlayer() below, since ChangeTurn() asks this object for the kick's position.
  if (matchState->Mode() == MatchMode::Shootout)
    penaltyController =
        std::make_unique<PenaltyController>(environment->PenaltyPositions->positions);
  currentCoin->Controller->Center();

  auto started = Record(MatchEventType::MatchStarted);
  started->PlayerMode = playerMode;
  started->MatchMode = Mode;
  started->CpuLevel = Setting::Get(Setting::AILevel);
  started->MatchTime = Setting::Get(Setting::MatchTime);
  started->TurnTimer = Setting::Get(Setting::TurnTimer);
  started->TieBreaker = tieBreaker;
  started->PlayerId = 0;
  PublishMatch(started);

  timeScaleOnPause = -1;  // a kick-off starts play afresh, whatever was paused before
  Resume();
  PlayShortWhistle();
  NextPlayer();
  if (Mode != MatchMode::Shootout) PublishMatch(Record(MatchEventType::BallToCenter));
}

// ---- turns -----------------------------------------------------------------------------------

IInputController* MatchController::CurrentInput() const {
  return matchState->CurrentPlayer() == 1 ? playerTwoController : playerOneController;
}

void MatchController::DisableInputs() {
  playerOneController->Disable();
  playerTwoController->Disable();
}

int MatchController::TurnTime() const { return Setting::Get(Setting::TurnTimer); }

// Does not pick the player itself: it acts on whatever matchState names as current, so callers
// first report the move or goal (or start the match). Play stays in ChangingTurn for 0.5 s of game
// time.
void MatchController::NextPlayer() {
  delay = 0.5f;
  turnController = TurnController::ChangingTurn;
  EnableColliders();
  PublishMatch(Record(MatchEventType::TurnEnded));
  ChangeTurn();
  // Half the pause: 0.5 × 0.5 gives the camera 0.25 s of faster following.
  Required(matchCamera, "match camera").speedTimer = delay * 0.5f;
  // Skipped for a throw-in, which Outside() has already shown on the panel.
  if (!isOutside) Required(turnPanel, "turn panel").ChangeTurn(matchState->CurrentPlayer());
}

void MatchController::ChangeTurn() {
  CurrentInput()->Enable();
  if (Mode == MatchMode::Shootout)
    currentCoin->Controller->SetPosition(penaltyController->GetNext(matchState->CurrentPlayer()));
  auto started = Record(MatchEventType::TurnStarted);
  started->PlayerId = matchState->CurrentPlayer();
  // Player 1 is the computer only with one person here and no remote player; a network match also
  // has PlayerCount 1, hence the extra test.
  started->IsCpu = PlayerCount == 1 && !remotePlayer && matchState->CurrentPlayer() == 1;
  PublishMatch(started);
  turnBeganAt = Time::timeAsDouble();
}

// In a shootout only the goal in the current player's slot is switched on, so the state must
// already name the next kicker.
void MatchController::EnableColliders() {
  environment->EnableOutside();
  auto& goals = environment->Field->GoalColliders;
  if (Mode == MatchMode::Shootout) {
    goals[matchState->CurrentPlayer().Slot()]->EnableColliders();
  } else {
    goals[0]->EnableColliders();
    goals[1]->EnableColliders();
  }
}

// Used by Score() so that a coin still rolling during the celebration cannot trigger a second goal
// or an outside; NextPlayer() switches detection on again.
void MatchController::DisableColliders() {
  auto& goals = environment->Field->GoalColliders;
  goals[0]->DisableColliders();
  goals[1]->DisableColliders();
  environment->DisableOutside();
}

void MatchController::Update() {
  switch (turnController) {
    case TurnController::Playing: {
      // The match clock is tested before the turn limit, and only in a normal match. It is not
      // tested here while a shot is running: that shot is played out and WaitForRest() checks the
      // clock afterwards.
      if (Mode == MatchMode::Match && matchState->RemainingTime() <= 0) {
        EndGame();
      } else if (static_cast<float>(TurnTime()) - matchState->TurnTimer().Elapsed() < 0) {
        // The comparison is strict: with a limit of 10 s the turn ends once more than 10 s have
        // elapsed. A time-out is recorded as a move, like a shot that came to rest.
        ++turnTimeOuts;
        CurrentInput()->Disable();
        // Cleared before NextPlayer(), which would otherwise leave out the turn panel's
        // announcement.
        isOutside = false;
        RecordMove();
        NextPlayer();
      } else if (matchState->Ended()) {
        EndGame();
      }
      break;
    }
    case TurnController::Waiting:
      WaitForRest();
      break;
    case TurnController::ChangingTurn:
      delay -= Time::deltaTime();
      if (delay <= 0) {
        turnController = TurnController::Playing;
        // The clock stopped by a goal or a throw-in runs again only here, after the pause; a
        // shootout leaves it stopped.
        if (Mode != MatchMode::Shootout) matchState->ResumeTime();
      }
      break;
    case TurnController::Goal:
      GoalDelay();
      break;
    case TurnController::Ending:
      // Counted in scaled time: the 0.2 s set by EndGame() at time scale 0.2 last about one real
      // second, after which everything freezes.
      goalDelay -= Time::deltaTime();
      if (goalDelay <= 0) {
        Time::SetTimeScale(0);
        turnController = TurnController::Ended;
      }
      break;
    case TurnController::Ended:
    case TurnController::AnimatingInstructions:
      break;
  }
}

void MatchController::WaitForRest() {
  // Comes before the sleep test so that a coin the guard has just put to sleep ends the shot in
  // this same frame.
  GuardStalledCoin();
  if (!currentCoin->Body->IsSleeping()) return;
  if (!isOutside) {
    RecordMove();
    if (matchState->RemainingTime() <= 0 || matchState->Ended())
      EndGame();
    else
      NextPlayer();
    return;
  }
  // The throw-in has come to rest: the thrower shoots again, and the throw-in is not a move.
  isOutside = false;
  // Gives the thrower a new turn period; without it the time the throw-in took would count against
  // the shot to come.
  matchState->ResetTurn();
  Required(turnPanel, "turn panel").ShootAgain();
  CurrentInput()->Enable();
  turnController = TurnController::Playing;
  turnBeganAt = Time::timeAsDouble();
}

// The stalled-coin guard. The end of a shot is its coin falling asleep; a coin wedged and
// jittering between nails, or spinning on its edge, may never do so.
// Must: end such a shot, so a match cannot stall. Must not: stop a coin that is still going
// somewhere, however late in the turn it was struck or however long it runs, nor cut short a coin
// spinning down in place (it sleeps within about nine seconds).
// Assumes: a coin that has stayed within `stallRadius` of one spot for `stallGuard` seconds of game
// time while barely moving (below twice its sleep thresholds), or for `stallLimit` seconds whatever
// it does there, is stuck. Counts from the shot (Shot() sets the spot), never from the turn's
// start, so a kick without a time limit (a shootout after a goal) is played out like any other.
void MatchController::GuardStalledCoin() {
  auto* body = currentCoin->Body;
  if (body->IsSleeping()) return;
  const engine::Vector3 at = currentCoin->transform().position();
  // Leaving the circle moves the spot to the coin and restarts the count. With a radius of 0.1, a
  // coin creeping at 0.05 units a second leaves after about 2 s, so it reaches neither the 2.5 s
  // nor the 10 s limit.
  if (glm::length(at - stallSpot) > stallRadius) {
    stallSpot = at;
    stillSeconds = 0;
    return;
  }
  stillSeconds += Time::deltaTime();
  // Judged on the current frame alone, while stillSeconds counts all the time spent near the spot:
  // a coin that rattled there for 3 s and then calms down is settled at once.
  const bool barelyMoving =
      glm::length(body->velocity()) < 2 * body->linearSleepThreshold() &&
      glm::length(body->angularVelocity()) < 2 * body->angularSleepThreshold();
  if (barelyMoving && stillSeconds >= stallGuard) {
    // At rest to the eye (rocking by fractions of a millimetre) but not yet asleep: settle it.
    ++settledCoins;
  } else if (stillSeconds >= stallLimit) {
    ++stalledCoins;
    engine::Log::Warning("Coin stuck in one place after a shot: stopped");
  } else {
    return;
  }
  currentCoin->Controller->StopMovement();
  body->Sleep();
}

// Sudden death is checked after the move is reported, because this very kick may bring it about.
void MatchController::RecordMove() {
  matchState->Move(currentCoin->Controller->GetRebounds());
  CheckForSuddenDeath();
}

void MatchController::Shot() {
  PublishMatch(std::make_shared<MatchEvent>(MatchEventType::Action));
  // One shot per turn: the input stays off until the next turn, or until a throw-in has come to
  // rest. The turn limit is not tested in Waiting, so it cannot cut a running shot short.
  CurrentInput()->Disable();
  turnController = TurnController::Waiting;
  stallSpot = currentCoin->transform().position();
  stillSeconds = 0;
}

// ---- goals and the board ----------------------------------------------------------------------

void MatchController::Score(int goal, engine::GameObject* coin) {
  // A throw-in that lands in a goal does not count; it is handled as another coin off the board.
  if (isOutside) {
    Outside(nullptr);
    return;
  }
  DisableColliders();
  // The 0.5 s delay below runs in scaled time, so the celebration lasts about 0.5 / 0.12 ≈ 4.2
  // real seconds.
  Time::SetTimeScale(0.12f);
  goalDelay = 0.5f;
  if (Setting::IsOn(Setting::Vibration)) engine::Platform::Vibrate();
  PlayShortWhistle();
  if (!goalCommemoration.empty()) {
    int count = static_cast<int>(goalCommemoration.size());
    int index = engine::Random::Range(0, count);
    // Draws again just once, so a repeat is rarer but possible: with four clips and even draws it
    // falls from 1 in 4 to 1 in 16. A single clip simply repeats.
    if (index == lastGoalIndex) index = engine::Random::Range(0, count);
    lastGoalIndex = index;
    Required(commemoration, "celebration sound")
        .PlayOneShot(goalCommemoration[static_cast<size_t>(index)], 1.0f);
  }
  // Read before the goal is reported, since the state may name another player afterwards and the
  // Scored record must carry the one who was in charge.
  PlayerIndex p = matchState->CurrentPlayer();
  bool isCpu = p == 1 && PlayerCount == 1 && !remotePlayer;
  matchState->Score(goal, currentCoin->Controller->GetRebounds());
  matchState->StopTime();

  auto scored = Record(MatchEventType::Scored);
  scored->GoalId = goal;
  scored->PlayerId = p;
  scored->IsCpu = isCpu;
  PublishMatch(scored);

  CheckForSuddenDeath();
  Required(turnPanel, "turn panel").Goal(goal);
  turnController = TurnController::Goal;
}

void MatchController::GoalDelay() {
  goalDelay -= Time::deltaTime();
  if (!(goalDelay < 0)) return;
  isOutside = false;
  // In a shootout this position is temporary: NextPlayer() moves the coin to the next kick's spot.
  currentCoin->Controller->Center();
  currentCoin->Controller->rebounds = 0;
  // Play speed is restored before NextPlayer(), or the turn-change pause would run in slow motion
  // too.
  Time::SetTimeScale(TurboOr1(Setting::Get(Setting::Turbo), turboSpeed));
  NextPlayer();
  PublishMatch(std::make_shared<MatchEvent>(MatchEventType::BallToCenter));
}

// The coin argument is ignored, which is why Score() can pass null. The record is filled in before
// Move() so that it names the player who sent the coin out.
void MatchController::Outside(engine::GameObject*) {
  auto out = Record(MatchEventType::Outside);
  out->PlayerId = matchState->CurrentPlayer();
  PublishMatch(out);
  PlayShortWhistle();
  matchState->Move(currentCoin->Controller->GetRebounds());
  matchState->StopTime();
  if (Mode == MatchMode::Shootout) {
    isOutside = false;
  } else {
    // Set before NextPlayer(), which reads it, and kept until the thrown coin rests, a time-out, a
    // goal's end or the final whistle clears it.
    isOutside = true;
    currentCoin->Controller->ThrowIn(*environment->Limits);
    Required(turnPanel, "turn panel").ThrowIn();
    EnableColliders();
    matchState->StopTime();
  }
  NextPlayer();
}

void MatchController::CheckForSuddenDeath() {
  // The cast gives null for an ordinary match, so the check does nothing there.
  auto penalty = std::dynamic_pointer_cast<PenaltyMatchState>(matchState);
  if (penalty && penalty->SuddenDeath()) SuddenDeath();
}

void MatchController::SuddenDeath() {
  auto& source = Required(heartBeat, "heartbeat sound");
  // The playing heartbeat doubles as the "already announced" flag, as this is reached again after
  // later kicks.
  if (source.isPlaying()) return;
  source.Play();
  // Said once, when the decisive kicks begin (the turn change's own announcement follows it).
  Required(turnPanel, "turn panel").SuddenDeath();
}

void MatchController::StopHeartBeat() { Required(heartBeat, "heartbeat sound").Stop(); }

void MatchController::PlayShortWhistle() {
  Required(whistle, "whistle").PlayOneShot(singleWhistle, 1.0f);
}

// ---- the end ---------------------------------------------------------------------------------

void MatchController::EndGame() {
  // A match ends once: a second end (the end button pressed during the final slow motion) would
  // publish a second MatchEnded for the same match.
  if (turnController == TurnController::Ending || turnController == TurnController::Ended) return;
  isOutside = false;
  StopHeartBeat();
  Required(whistle, "whistle").PlayOneShot(endGameWhistle, 1.0f);
  goalDelay = 0.2f;
  Time::SetTimeScale(0.2f);
  turnController = TurnController::Ending;
  DisableInputs();
  currentCoin->Controller->Center();

  auto ended = Record(MatchEventType::MatchEnded);
  ended->Winner = matchState->Winner();
  ended->Terminated = terminated;
  PublishMatch(ended);

  // Weak references, because the controller may be destroyed or the state replaced before the
  // deferred action runs. `living` is tested first, before any member is touched.
  std::weak_ptr<IMatchState> state = matchState;
  std::weak_ptr<bool> living = alive;
  I::Add(
      [this, state, living] {
        if (living.expired()) return;
        if (auto s = state.lock()) s->EndMatch();
        // A match ended by the user skips the rest of the slow motion: the next Update() in Ending
        // finds the delay used up.
        if (terminated) goalDelay = 0;
      },
      0.2f, true);
}

void MatchController::UserEndGame() {
  // Set before EndGame() so that the MatchEnded record already carries it.
  terminated = true;
  EndGame();
}

// ---- pause -----------------------------------------------------------------------------------

void MatchController::Pause() {
  // Stored only while enabled; a second call during a pause would read 0 and lose the slow motion
  // to be continued.
  if (enabled()) timeScaleOnPause = Time::timeScale();
  Time::SetTimeScale(0);
  // Remembers which input was on so that Resume() switches only that one back. A computer or
  // remote opponent is not switched off here, as the second branch needs two people at this copy.
  if (playerOneController->IsEnabled()) {
    controllerEnabledOnPause = playerOneController;
    playerOneController->Disable();
  } else if (playerTwoController->IsEnabled() && PlayerCount == 2) {
    controllerEnabledOnPause = playerTwoController;
    playerTwoController->Disable();
  } else {
    controllerEnabledOnPause = nullptr;
  }
  currentCoin->Pause();
  SetEnabled(false);
}

void MatchController::Resume() {
  // A slow motion (the goal celebration, the final whistle) or the stillness after the end carries
  // on as it was; in play the turbo rule applies (the option may have changed while paused).
  const bool slowMotion = turnController == TurnController::Goal ||
                          turnController == TurnController::Ending ||
                          turnController == TurnController::Ended;
  // A negative value means nothing was stored. Pausing a celebration at 0.12 resumes at 0.12, and
  // a stored 0 after the end stays 0, hence `>=`.
  if (slowMotion && timeScaleOnPause >= 0)
    Time::SetTimeScale(timeScaleOnPause);
  else
    Time::SetTimeScale(TurboOr1(Setting::Get(Setting::Turbo), turboSpeed));
  timeScaleOnPause = -1;
  if (controllerEnabledOnPause) {
    controllerEnabledOnPause->Enable();
    controllerEnabledOnPause = nullptr;
  }
  SetEnabled(true);
}

// Both conditions count: after the final slow motion the scale is 0 too, but the controller is
// still enabled, and that is no pause.
bool MatchController::IsPaused() const { return !enabled() && Time::timeScale() == 0; }

// ---- back to the menu ------------------------------------------------------------------------

void MatchController::ResetGame() {
  engine::Log::Info("Reset Match");
  ResetGameState();
  PublishMatch(Record(MatchEventType::Reset));
  Required(matchCamera, "match camera").UpdateCamera(true);
  StopHeartBeat();
  if (auto* table = environment->Field->FieldSource) table->SetVolume(0);
  // The reset's Pause() can leave player two's input on, so both are turned off here.
  DisableInputs();
  EnableColliders();
  Mode = MatchMode::Match;
  penaltyController = std::make_unique<PenaltyController>(environment->PenaltyPositions->positions);
  // Has no effect yet, as ResetGameState() left the controller disabled; the next kick-off goes to
  // ChangingTurn through NextPlayer().
  turnController = TurnController::Playing;
}

void MatchController::CloseEndPanel() {
  engine::Log::Info("Close end panel");
  ResetGame();
  Time::SetTimeScale(0);
}

void MatchController::RestartCoin() {
  currentCoin->Controller->Rest();
  currentCoin->Controller->Center();
}

// Takes the goalkeeper in the current player's slot as the goal's position, so the result switches
// ends when the player in charge changes.
engine::Vector3 MatchController::GoalPosition() const {
  return environment->NailController->GoalKeepers[matchState->CurrentPlayer().Slot()]->position();
}

}  // namespace com::quennerbolt::morvantis
