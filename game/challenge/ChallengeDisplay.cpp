/*
 * Shows the state of a challenge in two ways. The bar, the rolling numbers and the drums poll it
 * each frame through StartedChallenge and copy its figures. The popups are driven by the
 * controller's events instead: EventAnimation builds each one inactive, queues it, and a coroutine
 * activates them one by one, after which EventAnimator moves it and EventDestructor fades and
 * removes it. A drum turns in its own Update, and its view draws the result in LateUpdate.
 */
#include "game/challenge/ChallengeDisplay.h"

#include <cmath>
#include <fmt/format.h>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"
#include "game/board/CoinContainer.h"
#include "game/challenge/ChallengeController.h"
#include "game/challenge/ChallengeState.h"
#include "game/events/Invoker.h"
#include "game/ui/ResultsPanel.h"

namespace com::quennerbolt::morvantis {

// std::nearbyint follows the current rounding mode; halves go to the even number under the default
// one.
int RoundHalfEven(float value) { return static_cast<int>(std::nearbyint(value)); }

// A challenge that has ended is still returned, so callers that show the clock test Ended()
// themselves.
ChallengeState* StartedChallenge(const ChallengeController* controller) {
  if (!controller) return nullptr;
  ChallengeState* s = controller->CurrentChallenge();
  return s && s->Started ? s : nullptr;
}

// ---- popups -----------------------------------------------------------------------------------

void EventAnimator::OnEnable() {
  auto* rect = GetComponent<engine::ui::RectTransform>();
  engine::Camera* world = engine::Camera::main();
  if (rect && world && rectTransform) {
    engine::Vector3 screen = world->WorldToScreenPoint(worldPosition);
    engine::Vector2 local{0, 0};
    // A point behind the camera has no meaningful place on the screen; the popup then keeps the
    // position it had.
    if (screen.z > 0 && rectTransform->ScreenPointToLocalPoint({screen.x, screen.y}, local))
      rect->anchoredPosition = local;
  }
  if (auto* label = GetComponentInChildren<engine::ui::Text>()) {
    // Keeps the label's own opacity, so `color` sets only red, green and blue.
    color.a = label->color.a;
    label->color = color;
    label->SetText(eventText);
  }
}

void EventAnimator::Update() {
  float dt = engine::Time::deltaTime();
  if (auto* rect = GetComponent<engine::ui::RectTransform>())
    rect->anchoredPosition.y += speed * 60 * dt;
  // Adding 360 before the remainder keeps the angle from going negative: a turn of 0.05 less a
  // step of 0.08 becomes 359.97. That is above 90 too, so the test below reverses the rocking at
  // this end as well as just past 90.
  turn = std::fmod(turn + angularDirection * angularSpeed * dt + 360.0f, 360.0f);
  if (turn > 90) angularDirection = -angularDirection;
  // A turn about the vertical axis, seen from the front, narrows the label.
  float c = std::cos(engine::math::Deg2Rad * (turn > 180 ? turn - 360 : turn));
  transform().SetLocalScale({std::abs(c), 1, 1});
}

// Sets both timers at once, so `time` counts from here and not from the start of the fade. With
// the defaults the fade starts at 0.5 s and removal comes at 2 s.
void EventDestructor::Start() {
  label = GetComponentInChildren<engine::ui::Text>();
  I::Invoke(
      this, [this] { fade = true; }, fadeTime, true);
  I::Invoke(
      this, [this] { gameObject().scene().Destroy(&gameObject()); }, time, true);
}

void EventDestructor::LateUpdate() {
  if (!fade || !label) return;
  float dt = engine::Time::deltaTime();
  // Opacity falls by 1 per second, so a full label needs one second to vanish. The shadows carry
  // their own opacity and are lowered separately.
  label->color.a = std::max(0.0f, label->color.a - dt);
  for (auto* effect : label->gameObject().GetComponents<engine::ui::Shadow>())
    effect->effectColor.a = std::max(0.0f, effect->effectColor.a - dt);
}

void EventAnimation::Start() {
  if (!controller) controller = gameObject().scene().FindObjectOfType<ChallengeController>(true);
  if (!controller) return;
  // Subscribes one popup key to one event and keeps the event with the handler's id, which
  // OnDestroy needs to undo it. The key is copied into a string that the handler owns.
  auto bind = [this](engine::Event<int32_t>& e, const char* key) {
    std::string k = key;
    intHandlers.emplace_back(&e, e.Subscribe([this, k](int32_t v) {
      int value = v;
      // Changes of the multiplier carry no value of their own: no popup.
      Popup(k, k == "increase-multiplier-text" ? nullptr : &value);
    }));
  };
  bind(controller->OnBonus, "add-bonus-text");
  bind(controller->OnIncreateMultiplier, "increase-multiplier-text");
  bind(controller->OnPointsScored, "points-scored-text");
  bind(controller->OnTimeBonus, "time-bonus-text");
  resetHandler =
      controller->OnResetMultiplier.Subscribe([this] { Popup("reset-multiplier-text", nullptr); });
  StartCoroutine(ReleaseCycle());
}

void EventAnimation::OnDestroy() {
  // The handlers capture this object, so they must be taken off before it goes.
  for (auto& [event, id] : intHandlers) event->Unsubscribe(id);
  intHandlers.clear();
  if (controller && resetHandler) controller->OnResetMultiplier.Unsubscribe(resetHandler);
}

engine::Routine EventAnimation::ReleaseCycle() {
  for (;;) {
    // The wait stands at the head of the loop so that an empty queue also waits a cycle instead of
    // spinning. Popups made together come out `cycleTime` apart, oldest first.
    co_await engine::WaitRealtime{cycleTime};
    if (animators.empty()) continue;
    engine::GameObject* oldest = animators.front();
    animators.erase(animators.begin());
    oldest->SetActive(true);
  }
}

void EventAnimation::Popup(const std::string& key, const int* value) {
  if (!value || !popupTemplate || !controller || !controller->CurrentCoin()) return;
  auto& scene = gameObject().scene();
  EventAnimator* popup = nullptr;
  scene.Build([&] {
    popup = popupTemplate(scene, &transform());
    return &popup->gameObject();
  });
  popup->eventText = "+ " + std::to_string(*value);
  // Taken now, so the popup appears where the coin was at the notice even if it has moved by the
  // time of release.
  popup->worldPosition = controller->CurrentCoin()->transform().position();
  popup->uiCamera = uiCamera;
  popup->rectTransform = GetComponent<engine::ui::RectTransform>();
  // Stays inactive until ReleaseCycle activates it; OnEnable reads the fields set above, so they
  // must be filled before then.
  popup->gameObject().SetActive(false);
  // Matches both "add-bonus-text" and "time-bonus-text"; goal points keep the popup's own colour.
  if (key.find("bonus") != std::string::npos) popup->color = bonusColor;
  animators.push_back(&popup->gameObject());
}

}  // namespace com::quennerbolt::morvantis

using com::quennerbolt::morvantis::RoundHalfEven;
using com::quennerbolt::morvantis::StartedChallenge;

// ---- the information bar ----------------------------------------------------------------------

void InfoBar::Awake() {
  // A missing path or label gives null, and Update skips the labels it did not find.
  auto find = [this](const char* path) -> engine::ui::Text* {
    engine::Transform* t = transform().Find(path);
    return t ? t->gameObject().GetComponent<engine::ui::Text>() : nullptr;
  };
  clock = find("Background/Clock");
  points = find("Background/Points");
  multiplier = find("Background/Multiplier");
  accumulated = find("Background/Accumulated");
  if (!controller)
    controller =
        gameObject().scene().FindObjectOfType<com::quennerbolt::morvantis::ChallengeController>(
            true);
}

void InfoBar::Update() {
  auto* s = StartedChallenge(controller);
  if (!s) return;
  // Once the challenge has ended the clock keeps its last text, while points and multiplier go on
  // being written so the final figures show.
  if (!s->Ended() && clock) clock->SetText(std::to_string(RoundHalfEven(s->RemainingTime())));
  if (points) points->SetText(std::to_string(s->Points));
  if (multiplier) multiplier->SetText(fmt::format("X{}", s->Multiplier));
}

// ---- rolling numbers -------------------------------------------------------------------------

void SpinTextController::Update() {
  auto* s = StartedChallenge(controller);
  if (!s) return;
  if (points) points->spinValue = s->Points;
  if (multiplier) multiplier->spinValue = s->Multiplier;
  if (!s->Ended() && secondsRemaining)
    secondsRemaining->spinValue = RoundHalfEven(s->RemainingTime());
}

// ---- digit drums ------------------------------------------------------------------------------

void SpinWheel::Apply() { transform().SetLocalEulerAngles(rotation); }

// A drum is either turning, settling or at rest. A new `spinValue` is looked at only after the
// turn is over, so values that come and go meanwhile are skipped.
void SpinWheel::Update() {
  float dt = engine::Time::deltaTime();
  if (remainingTime > 0) {
    // Steady speed, with the last step cut to the time left so the turn ends on its target. With
    // 72° to go in 2 s, a frame of 0.5 s turns 18° and leaves 54° for 1.5 s.
    float step = toRotate / remainingTime * std::min(dt, remainingTime);
    toRotate -= step;
    rotation.x += step;
    Apply();
    remainingTime -= dt;
    return;
  }
  if (!reset) {
    // Settles once after a turn, and on the first update, at the digit's exact angle, which drops
    // rounding drift and full turns: 9 to 0 ends at 360° and is set to 0°. The double remainder
    // keeps negative values in 0..9, so -3 gives 7.
    currentValue = ((value % 10) + 10) % 10;
    rotation.x = static_cast<float>(currentValue) * 36;
    Apply();
    reset = true;
  }
  if (spinValue != value) Spin(spinValue, totalTime);
}

// Each drum takes the last digit of what is left and passes on the rest: 128 gives 8, then 2 from
// 12, then 1. Drums beyond the number get 0.
void SpinWheel::Spin(int number, float time) {
  for (SpinWheel* w = this; w; w = w->next, number /= 10) {
    // Setting both fields alike keeps a later drum from starting a turn of its own in its Update.
    w->spinValue = w->value = number;
    int from = w->currentValue * 36;
    int to = (((number % 10) + 10) % 10) * 36;
    if (from == to) continue;
    int d = to - from;
    if (w->reversible) {
      if (std::abs(d) > 180) d -= 360;
    } else if (from > to) {
      // Turns forward past 9 rather than back: from 9 (324°) to 0 the way is 36°, from 7 to 3 it
      // is 216°.
      d = to + 360 - from;
    }
    w->toRotate = static_cast<float>(d);
    w->remainingTime = time;
    w->reset = false;
  }
}

// Runs after the drums' Update, so it draws this frame's angle. The signed remainder finds the
// short way round: with the drum at 342°, digit 0 is 18° off the front, not 342° behind it.
void SpinWheelView::LateUpdate() {
  if (!wheel) return;
  for (size_t k = 0; k < digits.size(); ++k) {
    auto* label = digits[k];
    if (!label) continue;
    // Digit k faces the front when the drum stands at k × 36°.
    float phi = std::remainder(static_cast<float>(k) * 36 - wheel->rotation.x, 360.0f);
    // Only the digit in the drum's window shows, and its neighbour while the drum turns: the
    // interface cannot clip the rest of the rim.
    bool shown = std::abs(phi) < 36;
    // The factor 2.5 brings the height to zero at 36°, the edge of the window, where the opacity
    // also reaches zero. At 18° the height is about 0.71 and the opacity 0.5.
    float c = std::cos(engine::math::Deg2Rad * phi * 2.5f);
    label->color.a = shown ? 1 - std::abs(phi) / 36 : 0;
    // As the drum turns forward the next digit rises into the window: with a radius of 40 it goes
    // from about -23.5 at 36° to 0 at the front.
    if (auto* rect = label->GetComponent<engine::ui::RectTransform>())
      rect->anchoredPosition.y = -radius * std::sin(engine::math::Deg2Rad * phi);
    label->transform().SetLocalScale({1, shown ? std::max(c, 0.0f) : 0, 1});
  }
}

void SpinWheelController::Update() {
  auto* s = StartedChallenge(controller);
  if (!s) return;
  if (points) points->spinValue = s->Points;
  if (multiplier) multiplier->spinValue = s->Multiplier;
  if (bonus) bonus->spinValue = s->Bonus();
  if (s->Ended()) return;
  float remaining = s->RemainingTime();
  int seconds = RoundHalfEven(std::fmod(remaining, 60.0f));
  if (secondsRemaining) secondsRemaining->spinValue = seconds;
  // Taking the seconds off first keeps the rounding from adding a minute: 45 s gives 0 / 60 = 0,
  // where 45 / 60 would round to 1. For 125.4 s the drums show 2 and 5.
  if (minutesRemaining)
    minutesRemaining->spinValue = RoundHalfEven((remaining - static_cast<float>(seconds)) / 60);
}
