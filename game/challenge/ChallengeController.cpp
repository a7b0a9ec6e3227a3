/*
 * Runs a challenge from its start to its end. StartChallenge clears the last run, creates a
 * ChallengeState and connects its events, through which the state asks for coins and reports
 * points and the end. Shot starts a move, Update waits for the current coin to rest and reports
 * the move, and Score and Outside report a coin and remove it a second later. The coins are owned
 * by coins; current points into that list, and whoever changes current sets coinChanged, so that
 * GoalPosition chooses the goal afresh.
 */
#include "game/challenge/ChallengeController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/board/CoinConstructor.h"
#include "game/board/CoinContainer.h"
#include "game/board/CoinController.h"
#include "game/board/Environment.h"
#include "game/board/Nail.h"
#include "game/board/SurfaceRenderer.h"
#include "game/challenge/ChallengeCamera.h"
#include "game/challenge/ChallengeState.h"
#include "game/controller/IInputController.h"
#include "game/events/Invoker.h"
#include "game/match/Controller.h"
#include "game/utils/Lottery.h"

namespace com::quennerbolt::morvantis {

using engine::Vector3;

// ---- the smoke puff ---------------------------------------------------------------------------

void SmokeExplosion::Awake() { gameObject().SetActive(false); }

// A second call while the puff is showing restarts its full duration. The duration has to be above
// zero, since Update ends a puff on the frame that uses up the remaining time.
void SmokeExplosion::Explode() {
  gameObject().SetActive(true);
  remaining = duration;
  if (onExplode) onExplode();
}

void SmokeExplosion::Update() {
  if (remaining <= 0) return;
  remaining -= engine::Time::deltaTime();
  if (remaining <= 0) EndExplosion();
}

void SmokeExplosion::EndExplosion() {
  remaining = 0;
  gameObject().SetActive(false);
}

// ---- creation ---------------------------------------------------------------------------------

ChallengeController::ChallengeController() = default;
// Defined where CoinContainer is a complete type, which destroying the unique_ptrs in coins
// requires.
ChallengeController::~ChallengeController() = default;

void ChallengeController::Awake() {
  auto& scene = gameObject().scene();
  environment = scene.FindObjectOfType<Environment>(true);
  if (environment)
    outsideHandler =
        environment->OnOutside.Subscribe([this](engine::GameObject* coin) { Outside(coin); });
  coinCamera = scene.FindObjectOfType<::ChallengeCameraController>(true);
  if (player) player->Disable();
  currentChallenge = nullptr;
  current = nullptr;
  coinChanged = true;
  Q::Subscribe(this, {GameEventType::CoinEvent});
}

void ChallengeController::OnDestroy() {
  *alive = false;
  Q::Unsubscribe(this);
  if (environment && outsideHandler) environment->OnOutside.Unsubscribe(outsideHandler);
  Controller::Forget(this);
}

// Setting coinChanged makes the next GoalPosition choose the goal again and move the camera there
// directly.
void ChallengeController::SetCurrentCoin(CoinContainer* coin) {
  current = coin;
  coinChanged = true;
}

// ---- a run ------------------------------------------------------------------------------------

void ChallengeController::StartChallenge() {
  if (player) player->Disable();
  DestroyAllCoins();
  // DestroyAllCoins has stopped the RemoveCoin routines that would have erased these entries. Left
  // in place, an old pointer could match a new coin at the same address and keep it from counting.
  ignoredCoins.clear();
  if (currentChallenge) {
    currentChallenge->gameObject().SetActive(false);
    gameObject().scene().Destroy(&currentChallenge->gameObject());
    currentChallenge = nullptr;
  }
  auto& scene = gameObject().scene();
  scene.Build([&] {
    auto* o = scene.CreateObject("Challenge " + std::to_string(challengeTemplate.id));
    currentChallenge = o->AddComponent<ChallengeState>();
    currentChallenge->description = challengeTemplate;
    return o;
  });
  auto* s = currentChallenge;
  // SpawnCoin and ChallengeEnded are connected before s->StartChallenge, so coins asked for during
  // that call are spawned; the handlers connected after it hear what is raised later.
  s->OnSpawnCoin += [this](int32_t id) { SpawnCoin(id); };
  s->OnEnd += [this] { ChallengeEnded(); };
  s->StartChallenge();
  s->OnPointsScored += [this](int32_t v) { OnPointsScored(v); };
  s->OnResetMultiplier += [this] { OnResetMultiplier(); };
  s->OnTimeBonus += [this](int32_t v) { OnTimeBonus(v); };
  s->OnIncreateMultiplier += [this](int32_t v) { OnIncreateMultiplier(v); };
  s->OnBonus += [this](int32_t v) { OnBonus(v); };
  random.seed(static_cast<uint32_t>(challengeTemplate.seed));
  if (environment) {
    environment->EnableOutside();
    for (auto* goal : environment->Field->GoalColliders) goal->EnableColliders();
  }
  state = StateMachine::Started;
  // Cleared so that Resume restores the time scale without enabling the player; the Started step
  // of Update does that.
  enabledOnPause = false;
  Resume();
}

void ChallengeController::Update() {
  if (!currentChallenge || currentChallenge->Ended()) return;
  switch (state) {
    case StateMachine::Started:
      if (player) player->Enable();
      state = StateMachine::Moving;
      break;
    case StateMachine::Moving:
      if (current && CurrentAtRest()) {
        // Reported once per move, because the change to Waiting keeps later frames from coming
        // here until WaitAction sets Moving again.
        currentChallenge->Move(current->Controller->GetRebounds());
        state = StateMachine::Waiting;
        if (player) player->Enable();
      }
      break;
    case StateMachine::Waiting:
      break;
    case StateMachine::Score:
    case StateMachine::Outside:
      if (player) player->Enable();
      state = StateMachine::Waiting;
      break;
    case StateMachine::Ended:
      if (player) player->Disable();
      break;
  }
}

bool ChallengeController::CurrentAtRest() const {
  // Just after a shot the coin may not have picked up speed yet, and without this delay the move
  // could count as over at once. The caller checks that current is not null.
  if (engine::Time::timeAsDouble() - waitSince < 0.1) return false;
  return glm::length(current->Body->velocity()) < sleepingMagnitude;
}

void ChallengeController::WaitAction() {
  state = StateMachine::Moving;
  waitSince = engine::Time::timeAsDouble();
  if (player) player->Disable();
}

void ChallengeController::Shot() { WaitAction(); }

// ---- coins ------------------------------------------------------------------------------------

void ChallengeController::SpawnCoin(int32_t coinId) {
  if (!coinTemplate || !currentChallenge) return;
  const auto& map = currentChallenge->description.map;
  if (!map || map->positions.empty()) return;
  // The upper bound is inclusive, hence the − 1: four positions give 0 to 3.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(map->positions.size()) - 1);
  const Vector3& p = map->positions[static_cast<size_t>(pick(random))];
  Vector3 at{p.x, coinHeight, p.z};
  // The coin's axis is its local z, so a quarter turn either way about the x axis lays it flat,
  // with one face or the other up.
  float turn = engine::Random::Range(0, 2) == 0 ? -90.0f : 90.0f;
  auto& scene = gameObject().scene();
  engine::GameObject* coin = nullptr;
  scene.Build([&] {
    coin = coinTemplate(scene, &transform());
    coin->transform().SetPosition(at);
    coin->transform().SetRotation(engine::math::AngleAxis(turn, engine::math::Right));
    return coin;
  });
  auto container = std::make_unique<CoinContainer>(coin);
  if (container->Constructor) container->Constructor->UpdateCoin(false, coinId);
  // Stays valid after the move into coins: the container lives on the heap, and a growing vector
  // moves just the unique_ptrs.
  CoinContainer* raw = container.get();
  coins.push_back(std::move(container));
  OnCoinSpawned(raw);
  if (!current) {
    SetCurrentCoin(raw);
    if (player) player->Enable();
  }
}

bool ChallengeController::Ignored(engine::GameObject* coin) const {
  return std::find(ignoredCoins.begin(), ignoredCoins.end(), coin) != ignoredCoins.end();
}

void ChallengeController::Score(int goal, engine::GameObject* coin) {
  if (!coin || Ignored(coin) || !currentChallenge) return;
  auto* container = CoinContainer::From(coin);
  if (!container) return;
  if (player) player->Disable();
  state = StateMachine::Score;
  // From here until its removal the coin counts no more, whether it enters a goal again or leaves
  // the playing area.
  ignoredCoins.push_back(coin);
  currentChallenge->Score(goal, container->Controller->GetRebounds());
  if (smokeAnimation) {
    smokeAnimation->transform().SetPosition(coin->transform().position());
    smokeAnimation->Explode();
  }
  // Only the look is switched off; the coin object stays until RemoveCoin, so CoinPosition can
  // still follow it.
  if (auto* look = coin->GetComponent<SurfaceRenderer>()) look->SetEnabled(false);
  for (auto* mesh : coin->GetComponentsInChildren<engine::MeshRenderer>()) mesh->SetEnabled(false);
  StartCoroutine(RemoveCoin(coin));
}

void ChallengeController::Outside(engine::GameObject* coin) {
  if (!coin || Ignored(coin) || !currentChallenge) return;
  if (!CoinContainer::From(coin)) return;
  if (player) player->Disable();
  state = StateMachine::Outside;
  ignoredCoins.push_back(coin);
  currentChallenge->Outside();
  StartCoroutine(RemoveCoin(coin));
}

engine::Routine ChallengeController::RemoveCoin(engine::GameObject* coin) {
  co_await engine::Wait{1.0f};
  CoinContainer* container = CoinContainer::From(coin);
  if (!container) co_return;
  auto it = std::find_if(coins.begin(), coins.end(), [&](const std::unique_ptr<CoinContainer>& c) {
    return c.get() == container;
  });
  // Takes the container out of coins before SetCoin draws, so the removed coin cannot be chosen,
  // and keeps it alive for the Destroy call below. It is freed when the routine ends.
  std::unique_ptr<CoinContainer> owned;
  if (it != coins.end()) {
    owned = std::move(*it);
    coins.erase(it);
  }
  if (current == container) current = nullptr;
  SetCoin();
  container->Destroy(0);
  std::erase(ignoredCoins, coin);
}

void ChallengeController::SetCoin() {
  if (!coins.empty())
    current = coins[static_cast<size_t>(Lottery::Length(static_cast<int>(coins.size())))].get();
  else
    current = nullptr;
  coinChanged = true;
}

void ChallengeController::DestroyAllCoins() {
  // Stops the pending RemoveCoin routines, whose coins are destroyed here. ignoredCoins is left to
  // the caller.
  StopAllCoroutines();
  for (auto& c : coins) c->Destroy(0);
  coins.clear();
  current = nullptr;
  coinChanged = true;
}

// ---- where play is ----------------------------------------------------------------------------

Vector3 ChallengeController::CoinPosition() const {
  if (current) return current->transform().position();
  if (coins.empty()) return Vector3(0);
  // Without a current coin the middle of all coins stands in: coins at x 0 and 4 give 2.
  Vector3 sum(0);
  for (const auto& c : coins) sum += c->transform().position();
  return sum / static_cast<float>(coins.size());
}

Vector3 ChallengeController::GoalPosition() const {
  if (coinChanged) {
    // Cleared before the camera is updated, because UpdateCamera asks for GoalPosition again and
    // would otherwise recurse without end. That inner call returns the goal chosen just below.
    coinChanged = false;
    Vector3 p = CoinPosition();
    if (environment && environment->NailController &&
        environment->NailController->GoalKeepers.size() >= 2) {
      const auto& keepers = environment->NailController->GoalKeepers;
      Vector3 a = keepers[0]->position(), b = keepers[1]->position();
      // The nearer keeper stands for the goal, and a tie goes to the second. The choice holds
      // until coinChanged is set again, even if the coin crosses to the other half.
      goalPosition = glm::distance(a, p) < glm::distance(b, p) ? a : b;
    }
    if (coinCamera) coinCamera->UpdateCamera(true);
  }
  return goalPosition;
}

// ---- the end ----------------------------------------------------------------------------------

void ChallengeController::EndGame() {
  engine::Log::Info("End Game");
  if (currentChallenge) currentChallenge->EndChallenge();
  if (player) player->Disable();
  DestroyAllCoins();
}

// Runs from the state's own OnEnd, so currentChallenge is kept; the next StartChallenge destroys
// it. Listeners are told last, when the coins are gone.
void ChallengeController::ChallengeEnded() {
  if (player) player->Disable();
  DestroyAllCoins();
  ignoredCoins.clear();
  OnChallengeEnded();
}

// ---- pause ------------------------------------------------------------------------------------

void ChallengeController::Pause() {
  engine::Time::SetTimeScale(0);
  paused = true;
  // Noted before the player is disabled, so that Resume gives input back only if it was on. Each
  // Pause needs its Resume before the next one, or this would note the disabled state.
  enabledOnPause = player && player->IsEnabled();
  if (player) player->Disable();
}

void ChallengeController::Resume() {
  engine::Time::SetTimeScale(1);
  paused = false;
  if (enabledOnPause && player) player->Enable();
  enabledOnPause = false;
}

// ---- coin records -----------------------------------------------------------------------------

void ChallengeController::Listen(const GameEventPtr& record) {
  auto coin = std::dynamic_pointer_cast<const CoinEvent>(record);
  if (!coin) return;
  CoinEventType type = coin->EventType();
  // The queued action holds a weak_ptr and gives up once it has expired, before it touches a
  // member. currentChallenge is checked when the action runs, as the run may have changed since it
  // was queued.
  std::weak_ptr<bool> living = alive;
  I::Add([this, living, type] {
    if (living.expired() || !currentChallenge) return;
    currentChallenge->OnCoinEvent(type);
  });
}

}  // namespace com::quennerbolt::morvantis
