#include "game/controller/PointerInputController.h"

#include <climits>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "game/board/CoinContainer.h"
#include "game/controller/ControllerAnimation.h"
#include "game/match/Controller.h"
#include "game/match/IBaseGameController.h"
#include "game/match/Setting.h"
#include "game/utils/MouseUtil.h"

namespace com::quennerbolt::morvantis::controller {

namespace {
// The mouse is always present on this build (desktop, and desktops with a touch screen).
constexpr bool kMousePresent = true;
constexpr float kShotThreshold = 0.01f;
constexpr float kNoDirection = 0.00001f;

}  // namespace

IBaseGameController* CurrentGameController() { return Controller::Instance(); }

CoinContainer* CurrentCoin() {
  auto* game = CurrentGameController();
  return game ? game->CurrentCoin() : nullptr;
}

engine::Vector3 CurrentCoinPosition() {
  auto* coin = CurrentCoin();
  return coin && coin->Coin ? coin->transform().position() : engine::Vector3{0, 0, 0};
}

void PointerInputController::Awake() {
  boost_ = 0;
  boostTimer = StopWatch();
  boostTimer.Start();
  boostTimer.Stop();
  for (auto* animation : controllerAnimations)
    if (animation) animation->inputController = this;
}

void PointerInputController::Enable() {
  SetEnabled(true);
  isEnabled_ = true;
  for (auto* animation : controllerAnimations)
    if (animation) animation->Show();
  useBoost = Setting::Get(Setting::EnableBoost);
}

void PointerInputController::Disable() {
  SetEnabled(false);
  isEnabled_ = false;
  state_ = PointerState::NotStarted;
  for (auto* animation : controllerAnimations)
    if (animation) animation->Hide();
}

bool PointerInputController::ButtonDown() const {
  if (kMousePresent && engine::Input::GetMouseButtonDown(0)) return true;
  return engine::Input::touchCount() == 1 &&
         engine::Input::GetTouch(0).phase == engine::TouchPhase::Began;
}

bool PointerInputController::ButtonUp() const {
  if (kMousePresent && engine::Input::GetMouseButtonUp(0)) return true;
  return engine::Input::touchCount() == 1 &&
         engine::Input::GetTouch(0).phase == engine::TouchPhase::Ended;
}

engine::Vector2 PointerInputController::Position() const {
  if (engine::Input::touchSupported()) {
    int touches = engine::Input::touchCount();
    if (touches == 1) return engine::Input::GetTouch(0).position;
    // A desktop with a touch screen also has its mouse: with no finger down the mouse aims.
    if (touches > 0 || !kMousePresent) return {0, 0};
  }
  auto m = engine::Input::mousePosition();
  return {m.x, m.y};
}

engine::Vector3 PointerInputController::WorldPos(const engine::Vector3& screenPoint) const {
  return utils::MouseUtil::WorldPos(engine::Plane(engine::math::Up, CurrentCoinPosition()),
                                    screenPoint);
}

float PointerInputController::ShotStrenght() const {
  return (force * (1.0f + boost_ * boostPower)) * powerPercentage_;
}

void PointerInputController::Update() {
  using engine::Input;
  // A second finger or the secondary button cancels the gesture at any stage.
  if (Input::touchCount() > 1 || Input::GetMouseButton(1)) {
    state_ = PointerState::NotStarted;
    return;
  }
  // A touch that the system cancels ends the gesture without a shot.
  if (Input::touchCount() == 1 && Input::GetTouch(0).phase == engine::TouchPhase::Canceled) {
    state_ = PointerState::NotStarted;
    return;
  }
  switch (state_) {
    case PointerState::NotStarted:
      if (ButtonDown() && CurrentCoin()) {
        state_ = PointerState::Pressed;
        start_ = CurrentCoinPosition();
        boost_ = 0;
        startTime = engine::Time::unscaledTime();
      }
      break;
    case PointerState::Pressed:
      // A tap does nothing; so does a press released in the frame it began (the release was seen
      // before the press was taken up, and nothing is held any more).
      if (ButtonUp() || !(engine::Input::GetMouseButton(0) || Input::touchCount() == 1)) {
        state_ = PointerState::NotStarted;
      } else if (engine::Time::unscaledTime() - startTime > triggerDelay) {
        state_ = PointerState::Aiming;
      }
      break;
    case PointerState::Aiming:
      if (!ButtonUp()) {
        AimStep();
        BoostStep();
      } else {
        if (magnitude_ > kShotThreshold) ShotStep();
        state_ = PointerState::NotStarted;
      }
      break;
  }
}

void PointerInputController::AimStep() {
  engine::Vector3 c = CurrentCoinPosition();
  engine::Vector2 screen = Position();
  engine::Vector3 p = WorldPos({screen.x, screen.y, 0});
  engine::Vector3 v = c - p;
  float d = glm::length(v);
  float dc = distanceLimit.Clamp(d);
  float t = (dc - distanceLimit.min) / (distanceLimit.max - distanceLimit.min);
  direction_ = d > kNoDirection ? v / d : engine::Vector3{0, 0, 0};
  pointer_ = c - direction_ * dc;
  magnitude_ = dc == distanceLimit.min ? 0.0f : dc;
  int s = Setting::Get(Setting::ControlSensitiviry);
  float exponent = static_cast<float>(5 - s) * 0.5f + 1.0f;
  float power = std::pow(t, exponent);
  if (exponent <= 0 && s != warnedSensitivity_) {
    warnedSensitivity_ = s;
    engine::Log::Warning(
        fmt::format("ControlSensitivity {} is out of range; the shot power is kept in 0 to 1", s));
  }
  powerPercentage_ = std::isnan(power) ? 0.0f : engine::math::Clamp01(power);
}

void PointerInputController::BoostStep() {
  if (useBoost != 1) return;
  if (powerPercentage_ < 1.0f) {
    boost_ = 0;
    boostTimer.Reset();
    return;
  }
  if (boostTimer.Stopped() || !boostTimer.Started()) boostTimer.Start();
  float e = boostTimer.Elapsed();
  float cycle = std::fmod(e, boostTime.max);
  float dc = boostTime.Clamp(cycle);
  boost_ = (dc - boostTime.min) / (boostTime.max - boostTime.min);
  // A cycle of no length (boostTime.max not above its min) gives no boost rather than a
  // non-finite one that would reach the impulse.
  if (!std::isfinite(boost_)) boost_ = 0;
}

void PointerInputController::ShotStep() {
  engine::Vector3 a = direction_;
  engine::Vector3 q = CurrentCoinPosition();
  IBaseGameController* game = CurrentGameController();
  if (game && game->IsOutside()) {
    // A throw-in lifts the coin and is struck from one unit behind it.
    boost_ = 0;
    engine::Vector3 n = glm::length(direction_) > 0 ? glm::normalize(direction_) : direction_;
    engine::Vector3 lifted = direction_ + 1.5f * engine::math::Up;
    a = glm::normalize(lifted) * 0.7f;
    q = q - n;
  } else if (boost_ > 0) {
    // The boosted shot strikes the coin slightly above or below its centre.
    q = q + engine::math::Up * (boost_ * boostDisplacement.Random());
  }
  float strength = ShotStrenght();
  CoinContainer* coin = CurrentCoin();
  if (coin && coin->Body)
    coin->Body->AddForceAtPosition(a * strength, q, engine::ForceMode::Impulse);
  if (game) game->Shot();
}

}  // namespace com::quennerbolt::morvantis::controller
