#pragma once
// Animation: clips of keyframed property tracks (on transforms, widgets, materials, object
// activity) with events, a controller asset (parameters, states with clips and behaviours,
// transitions on triggers, booleans, numbers and exit times, with cross-fades), and the Animator
// component that runs one controller on its object. Controllers are built in code or read from
// JSON (see docs/architecture/render.md for the format).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Animatable.h"
#include "engine/core/GameObject.h"

namespace engine {

enum class Ease {
  Linear,
  Step,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  OutBack,
  OutBounce,
  OutElastic
};
float ApplyEase(Ease e, float t);
std::optional<Ease> EaseFromName(std::string_view name);

struct Keyframe {
  float time = 0;
  float value = 0;
  Ease ease = Ease::Linear;  // easing of the segment that starts at this key
};

struct AnimationCurve {
  std::vector<Keyframe> keys;  // sorted by time
  float Evaluate(float t) const;
};

// One animated float: `path` from the animator's object ("" = itself, "Panel/Title" = a
// descendant), the component type ("Transform", "GameObject", "MeshRenderer", or the type name of
// an Animatable component: "Image", "Text", "Graphic", "RectTransform", "CanvasGroup") and the
// property ("localPosition.x", "localScale", "active", "material._Color.a", "color.a", ...).
struct PropertyTrack {
  std::string path;
  std::string component;
  std::string property;
  AnimationCurve curve;
};

struct AnimationEvent {
  float time = 0;
  std::string functionName;
  std::string stringParameter;
  float floatParameter = 0;
  int intParameter = 0;
};

class AnimationClip {
 public:
  std::string name;
  float length = 1;
  bool loop = false;
  std::vector<PropertyTrack> tracks;
  std::vector<AnimationEvent> events;

  AnimationClip& Track(std::string path, std::string component, std::string property,
                       std::vector<Keyframe> keys);
  AnimationClip& Event(float time, std::string function, std::string stringParameter = "");
};

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Trigger;
  float defaultValue = 0;  // bools and ints too
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
struct AnimatorCondition {
  ConditionMode mode = ConditionMode::If;
  std::string parameter;
  float threshold = 0;
};

struct AnimatorTransition {
  std::string from;  // empty: from any state
  std::string to;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;                // normalised time of the source state
  float duration = 0;                // seconds of cross-fade
  bool canTransitionToSelf = false;  // any-state transitions only

  AnimatorTransition& When(std::string parameter, ConditionMode mode = ConditionMode::If,
                           float threshold = 0);
  AnimatorTransition& ExitTime(float normalized);
  AnimatorTransition& Duration(float seconds);
};

class Animator;

struct AnimatorStateInfo {
  std::string name;
  std::string tag;
  float normalizedTime =
      0;  // 1 at the end of the first play of the clip; grows past 1 when looping
  float length = 0;
  float speed = 1;
  bool loop = false;
  bool IsName(std::string_view n) const;
};

// Code attached to a state: told when the animator enters, stays in and leaves it.
class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layer) {}
  virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int layer) {}
  virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layer) {}

  using Factory = std::function<std::unique_ptr<StateMachineBehaviour>()>;
  // Names usable from controller JSON.
  static void Register(const std::string& name, Factory factory);
  /// The factory registered under `name` (empty when there is none).
  static Factory Find(const std::string& name);
};

struct AnimatorState {
  std::string name;
  std::string tag;
  std::shared_ptr<AnimationClip> clip;
  float speed = 1;
  // A float parameter that multiplies `speed` (empty: none).
  std::string speedParameter;
  // Each animator makes its own behaviour objects from these.
  std::vector<StateMachineBehaviour::Factory> behaviours;
  template <typename T>
  AnimatorState& AddBehaviour() {
    behaviours.push_back([] { return std::make_unique<T>(); });
    return *this;
  }
};

class AnimatorController {
 public:
  std::string name = "Controller";
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::string defaultState;  // the first state when empty
  std::vector<AnimatorTransition> transitions;

  AnimatorController& AddParameter(std::string name, AnimatorParameterType type,
                                   float defaultValue = 0);
  AnimatorState& AddState(std::string name, std::shared_ptr<AnimationClip> clip = nullptr);
  AnimatorTransition& AddTransition(std::string from, std::string to);
  AnimatorTransition& AddAnyStateTransition(std::string to);
  const AnimatorState* FindState(std::string_view name) const;
  const AnimatorParameter* FindParameter(std::string_view name) const;
  // Checks names used by transitions and the default state; throws std::runtime_error.
  void Validate() const;

  // Reads a controller with the engine's validating JSON reader; throws JsonError
  // "NAME: FIELD: PROBLEM" (NAME is `name`, or the resource's file for Load).
  static std::shared_ptr<AnimatorController> FromJson(const std::string& text,
                                                      const std::string& name = "controller");
  // Reads the JSON resource `name` (engine::Resources).
  static std::shared_ptr<AnimatorController> Load(const std::string& resource);
};

// Components that take animation events: they register handlers by name. The animator calls the
// handler of that name on every such component of its object.
class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;
  bool HandleAnimationEvent(const AnimationEvent& e);

 protected:
  void AnimationHandler(std::string name, std::function<void(const AnimationEvent&)> handler);

 private:
  std::map<std::string, std::function<void(const AnimationEvent&)>, std::less<>> handlers_;
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Behaviour {
 public:
  std::shared_ptr<AnimatorController> runtimeAnimatorController;
  float speed = 1;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  // Keep state and parameters when the object is deactivated (otherwise it starts afresh).
  bool keepAnimatorStateOnDisable = false;

  void SetController(std::shared_ptr<AnimatorController> c);

  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetBool(std::string_view name, bool v);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float v);
  float GetFloat(std::string_view name) const;

  bool IsInState(int layer, std::string_view state) const;
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  // Jumps to a state (no cross-fade) at a normalised time.
  void Play(std::string_view state, int layer = 0, float normalizedTime = 0);
  // Back to the default state with default parameters.
  void Rebind();
  // Advances by dt seconds (the engine calls this every frame from LateUpdate with scaled or
  // unscaled frame time by updateMode).
  void Step(float dt);

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  struct Playing {
    const AnimatorState* state = nullptr;
    float time = 0;
    float prevTime = -1e-6f;  // events have fired up to here
    float lastTime = -1e-6f;  // time at the start of this frame's step (exit times)
    std::vector<std::unique_ptr<StateMachineBehaviour>> behaviours;
  };
  float Length(const Playing& p) const;
  // The state's speed times its speed parameter.
  float SpeedOf(const AnimatorState& s) const;
  AnimatorStateInfo Info(const Playing& p) const;
  void Enter(Playing& p, const AnimatorState* s, float normalizedTime);
  void Exit(Playing& p);
  bool ConditionsHold(const AnimatorTransition& t) const;
  bool ExitTimeReached(const AnimatorTransition& t) const;
  void FireEvents(Playing& p, float from, float to);
  void Apply();
  bool ApplyProperty(const PropertyTrack& track, float value);
  std::optional<float> ReadProperty(const PropertyTrack& track);
  void EnsureInit();

  bool initialized_ = false;
  bool resetOnEnable_ = false;
  std::map<std::string, float, std::less<>> params_;
  Playing current_;
  Playing next_;
  bool transitioning_ = false;
  float transitionElapsed_ = 0;
  float transitionDuration_ = 0;
  std::map<std::string, float> fadeFrom_;  // values of next-only tracks at the start of a fade
  std::set<std::string> warned_;
};

}  // namespace engine
