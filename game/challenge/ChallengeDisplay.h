#pragma once
// What the player sees of a challenge: the information bar, the mechanical digit wheels and the
// popups that rise from the coin. They only read the challenge controller and its state.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Math.h"

namespace engine {
class Camera;
namespace ui {
class Text;
class RectTransform;
}  // namespace ui
}  // namespace engine

namespace com::quennerbolt::morvantis {
class ChallengeController;
class ChallengeState;

// Rounded to the nearest whole number, halves to the even one (42.5 → 42, 43.5 → 44).
int RoundHalfEven(float value);
// The running challenge once it has started (none before).
ChallengeState* StartedChallenge(const ChallengeController* controller);

// One popup: it rises along its own up axis and rocks about its vertical axis as it goes.
class EventAnimator : public engine::Behaviour {
 public:
  float angularSpeed = 5;  // degrees per second
  float speed = 2;         // canvas units per second (× 60 on the 1080-line canvas)
  std::string eventText;
  engine::Vector3 worldPosition{0};
  engine::ui::RectTransform* rectTransform = nullptr;
  engine::Camera* uiCamera = nullptr;
  engine::Color color{1, 1, 1, 1};
  float angularDirection = 1;
  float turn = 0;  // degrees about the vertical axis, in 0..360

  void OnEnable() override;
  void Update() override;
};

// Fades a popup after `fadeTime` and destroys it after `time` (real seconds).
class EventDestructor : public engine::Behaviour {
 public:
  float time = 2;
  float fadeTime = 0.5f;
  bool fade = false;
  engine::ui::Text* label = nullptr;

  void Start() override;
  void LateUpdate() override;
};
}  // namespace com::quennerbolt::morvantis

// The bar at the top: clock, points and multiplier ("Background/Clock", "Background/Points",
// "Background/Multiplier"; "Background/Accumulated" is found but not written).
class InfoBar : public engine::Behaviour {
 public:
  engine::ui::Text* clock = nullptr;
  engine::ui::Text* points = nullptr;
  engine::ui::Text* multiplier = nullptr;
  engine::ui::Text* accumulated = nullptr;
  com::quennerbolt::morvantis::ChallengeController* controller = nullptr;

  void Awake() override;
  void Update() override;
};

class SpinText;

// Drives rolling number labels from the challenge: points, multiplier and the seconds left.
class SpinTextController : public engine::Behaviour {
 public:
  SpinText* points = nullptr;
  SpinText* multiplier = nullptr;
  SpinText* secondsRemaining = nullptr;
  com::quennerbolt::morvantis::ChallengeController* controller = nullptr;

  void Update() override;
};

// One digit drum: ten digits round its rim, 36° apart; it turns to show one decimal digit of
// `spinValue` and hands the higher digits to `next`.
class SpinWheel : public engine::Behaviour {
 public:
  SpinWheel* next = nullptr;
  int spinValue = 0;
  int value = 0;
  float totalTime = 2;
  bool reversible = false;
  int currentValue = 0;
  bool reset = false;
  float remainingTime = 0;
  engine::Vector3 rotation{0};  // degrees; only x changes
  float toRotate = 0;

  void Update() override;
  // Turns this drum and the ones after it to `value` in `time` seconds.
  void Spin(int value, float time);

 private:
  void Apply();
};

// Shows a drum's rim as a person sees it from the front: the digits on the rim, foreshortened and
// fading as they turn away (the interface has no 3D drums).
class SpinWheelView : public engine::Behaviour {
 public:
  SpinWheel* wheel = nullptr;
  std::vector<engine::ui::Text*> digits;  // ten labels, digit k at index k
  float radius = 40;                      // canvas units

  void LateUpdate() override;
};

// Drives the rows of drums from the challenge: points, multiplier, bonus, seconds and minutes.
class SpinWheelController : public engine::Behaviour {
 public:
  SpinWheel* points = nullptr;
  SpinWheel* multiplier = nullptr;
  SpinWheel* bonus = nullptr;
  SpinWheel* secondsRemaining = nullptr;
  SpinWheel* minutesRemaining = nullptr;
  com::quennerbolt::morvantis::ChallengeController* controller = nullptr;

  void Update() override;
};

namespace com::quennerbolt::morvantis {

// Makes the popups of goals, time bonuses and trick bonuses, and lets one out every `cycleTime`.
class EventAnimation : public engine::Behaviour {
 public:
  // Builds a popup (inactive) under `parent`; the scene sets it.
  using Template = std::function<EventAnimator*(engine::Scene&, engine::Transform* parent)>;
  Template popupTemplate;
  engine::Camera* uiCamera = nullptr;
  float cycleTime = 0.2f;
  engine::Color bonusColor{1, 0, 0, 1};
  ChallengeController* controller = nullptr;
  std::vector<engine::GameObject*> animators;

  void Start() override;
  void OnDestroy() override;
  // Makes a popup "+ value" for the notice `key`; none without a value.
  void Popup(const std::string& key, const int* value);

 private:
  engine::Routine ReleaseCycle();
  std::vector<std::pair<engine::Event<int32_t>*, int>> intHandlers;
  int resetHandler = 0;
};

}  // namespace com::quennerbolt::morvantis
