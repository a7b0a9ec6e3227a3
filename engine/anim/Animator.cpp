/*
 * Plays keyframed clips on a game object under the control of a state machine. Each frame
 * LateUpdate calls Step, which advances the playing state, fires the events passed, then either
 * continues a cross-fade or looks for a transition to take, and finally has Apply write the
 * sampled values to transforms, materials and components. The controller is shared data that holds
 * states, parameters and transitions, while the animator keeps its own parameter values and play
 * times. Playing states point into the controller's state list, so that list must not change while
 * an animator runs it.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

// ---------------- easing and curves ----------------
float ApplyEase(Ease e, float t) {
  // Clamping first means each curve only sees 0 to 1, whatever the caller passes.
  t = math::Clamp01(t);
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::Step:
      return t < 1 ? 0.0f : 1.0f;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - (1 - t) * (1 - t) * (1 - t);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
    // Goes past 1 before it settles, so an animated value briefly overshoots its target key.
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    }
    // Four parabolas joined end to end. Each branch shifts t to the centre of its own arc and
    // lifts the arc so that it peaks at 1.
    case Ease::OutBounce: {
      const float n = 7.5625f, d = 2.75f;
      if (t < 1 / d) return n * t * t;
      if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
      }
      if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
      }
      t -= 2.625f / d;
      return n * t * t + 0.984375f;
    }
    case Ease::OutElastic: {
      // The end points are returned as they are, because the formula gives about 1.0005 at t = 1
      // and the value would miss its key.
      if (t <= 0 || t >= 1) return t;
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * math::Pi / 3)) + 1;
    }
  }
  return t;
}

std::optional<Ease> EaseFromName(std::string_view n) {
  static const std::pair<const char*, Ease> names[] = {
      {"linear", Ease::Linear},        {"step", Ease::Step},
      {"inQuad", Ease::InQuad},        {"outQuad", Ease::OutQuad},
      {"inOutQuad", Ease::InOutQuad},  {"inCubic", Ease::InCubic},
      {"outCubic", Ease::OutCubic},    {"inOutCubic", Ease::InOutCubic},
      {"outBack", Ease::OutBack},      {"outBounce", Ease::OutBounce},
      {"outElastic", Ease::OutElastic}};
  for (auto& [s, e] : names)
    if (n == s) return e;
  return std::nullopt;
}

float AnimationCurve::Evaluate(float t) const {
  if (keys.empty()) return 0;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // Past the two checks above, t lies strictly inside the key range, so the search finds a later
  // key that also has one before it. With keys 0.9 at 0 s and 1.1 at 0.5 s, t = 0.25 gives u = 0.5
  // and, with a linear ease, the value 1.0.
  auto it = std::upper_bound(keys.begin(), keys.end(), t,
                             [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  float span = b.time - a.time;
  float u = span > 0 ? (t - a.time) / span : 1;
  return a.value + (b.value - a.value) * ApplyEase(a.ease, u);
}

AnimationClip& AnimationClip::Track(std::string path, std::string component, std::string property,
                                    std::vector<Keyframe> keys) {
  // Evaluate searches by time, so the keys are put in order here and callers may pass them in any
  // order.
  std::sort(keys.begin(), keys.end(),
            [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  // The clip's length is not derived from the keys. Apply samples only within the length, so keys
  // beyond it are not reached.
  tracks.push_back({std::move(path), std::move(component), std::move(property), {std::move(keys)}});
  return *this;
}
AnimationClip& AnimationClip::Event(float time, std::string function, std::string s) {
  events.push_back({time, std::move(function), std::move(s), 0, 0});
  // The stable sort keeps events of equal time in the order they were added, which is also the
  // order they fire in within a cycle.
  std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.time < b.time; });
  return *this;
}

AnimatorTransition& AnimatorTransition::When(std::string p, ConditionMode mode, float threshold) {
  conditions.push_back({mode, std::move(p), threshold});
  return *this;
}
AnimatorTransition& AnimatorTransition::ExitTime(float n) {
  hasExitTime = true;
  exitTime = n;
  return *this;
}
AnimatorTransition& AnimatorTransition::Duration(float s) {
  duration = s;
  return *this;
}

bool AnimatorStateInfo::IsName(std::string_view n) const {
  if (n == name) return true;
  // Accepts the layer-qualified form too: a state called "Pulse" answers to "Pulse" and to "Base
  // Layer.Pulse".
  constexpr std::string_view prefix = "Base Layer.";
  return n.size() == prefix.size() + name.size() && n.substr(0, prefix.size()) == prefix &&
         n.substr(prefix.size()) == name;
}

// ---------------- behaviours registry ----------------
namespace {
std::map<std::string, StateMachineBehaviour::Factory>& BehaviourRegistry() {
  // Created on first use, so behaviours can register during static initialisation in any order of
  // files.
  static std::map<std::string, StateMachineBehaviour::Factory> r;
  return r;
}
}  // namespace
void StateMachineBehaviour::Register(const std::string& name, Factory f) {
  BehaviourRegistry()[name] = std::move(f);
}
StateMachineBehaviour::Factory StateMachineBehaviour::Find(const std::string& name) {
  auto it = BehaviourRegistry().find(name);
  // An unknown name gives an empty function, which the caller must test before calling.
  return it == BehaviourRegistry().end() ? Factory() : it->second;
}

// ---------------- controller ----------------
AnimatorController& AnimatorController::AddParameter(std::string n, AnimatorParameterType type,
                                                     float def) {
  parameters.push_back({std::move(n), type, def});
  return *this;
}
AnimatorState& AnimatorController::AddState(std::string n, std::shared_ptr<AnimationClip> clip) {
  states.push_back({std::move(n), "", std::move(clip), 1, {}, {}});
  // The reference points into a vector, so it holds only until the next state is added. The same
  // goes for the transitions below.
  return states.back();
}
AnimatorTransition& AnimatorController::AddTransition(std::string from, std::string to) {
  AnimatorTransition t;
  t.from = std::move(from);
  t.to = std::move(to);
  transitions.push_back(std::move(t));
  return transitions.back();
}
AnimatorTransition& AnimatorController::AddAnyStateTransition(std::string to) {
  // An empty source name is the mark that Step reads as "from any state".
  return AddTransition("", std::move(to));
}
const AnimatorState* AnimatorController::FindState(std::string_view n) const {
  for (auto& s : states)
    if (s.name == n) return &s;
  return nullptr;
}
const AnimatorParameter* AnimatorController::FindParameter(std::string_view n) const {
  for (auto& p : parameters)
    if (p.name == n) return &p;
  return nullptr;
}

void AnimatorController::Validate() const {
  auto fail = [&](const std::string& what) {
    throw std::runtime_error("Animator controller '" + name + "': " + what);
  };
  // Stops at the first problem found. Step uses the state it looks up for a transition's target
  // directly, so every target has to name an existing state.
  if (states.empty()) fail("it has no states");
  if (!defaultState.empty() && !FindState(defaultState))
    fail("default state '" + defaultState + "' is not a state");
  for (auto& t : transitions) {
    if (!t.from.empty() && !FindState(t.from))
      fail("transition from unknown state '" + t.from + "'");
    if (!FindState(t.to)) fail("transition to unknown state '" + t.to + "'");
    for (auto& c : t.conditions)
      if (!FindParameter(c.parameter))
        fail("transition condition on unknown parameter '" + c.parameter + "'");
    if (t.duration < 0) fail("transition to '" + t.to + "' has a negative duration");
  }
}

// ---------------- event receivers ----------------
bool AnimationEventReceiver::HandleAnimationEvent(const AnimationEvent& e) {
  auto it = handlers_.find(e.functionName);
  // The false result lets FireEvents warn about an event that no component took.
  if (it == handlers_.end()) return false;
  it->second(e);
  return true;
}
void AnimationEventReceiver::AnimationHandler(std::string name,
                                              std::function<void(const AnimationEvent&)> h) {
  handlers_[std::move(name)] = std::move(h);
}

// ---------------- animator ----------------
void Animator::SetController(std::shared_ptr<AnimatorController> c) {
  runtimeAnimatorController = std::move(c);
  // Clearing the flag forces a rebind, so the default state is entered, and its behaviours are
  // told, before this call returns.
  initialized_ = false;
  EnsureInit();
}

void Animator::EnsureInit() {
  if (initialized_ || !runtimeAnimatorController) return;
  Rebind();
}

void Animator::Rebind() {
  // Starts from nothing: the previous states are dropped without OnStateExit calls.
  params_.clear();
  transitioning_ = false;
  next_ = Playing{};
  current_ = Playing{};
  fadeFrom_.clear();
  auto& c = runtimeAnimatorController;
  if (!c || c->states.empty()) {
    // A controller without states counts as initialised and Step then does nothing. With no
    // controller the flag stays false, so one assigned later is picked up by the next EnsureInit.
    initialized_ = c != nullptr;
    return;
  }
  // Triggers start unset whatever default they were given; the other types take theirs.
  for (auto& p : c->parameters)
    params_[p.name] = p.type == AnimatorParameterType::Trigger ? 0.0f : p.defaultValue;
  const AnimatorState* s =
      c->defaultState.empty() ? &c->states.front() : c->FindState(c->defaultState);
  if (!s) s = &c->states.front();
  // Set before Enter, because OnStateEnter may set parameters, and those setters call EnsureInit,
  // which would otherwise rebind again without end.
  initialized_ = true;
  Enter(current_, s, 0);
}

float Animator::SpeedOf(const AnimatorState& s) const {
  // An undeclared speed parameter reads as 0 and so freezes the state. A speed of 2 with a
  // parameter of 0.5 plays at 1.
  return s.speedParameter.empty() ? s.speed : s.speed * GetFloat(s.speedParameter);
}

float Animator::Length(const Playing& p) const {
  // The lower bound keeps divisions by the length valid. A state without a clip counts as one
  // second long, so its normalised time equals its seconds.
  return p.state && p.state->clip ? std::max(1e-4f, p.state->clip->length) : 1.0f;
}

AnimatorStateInfo Animator::Info(const Playing& p) const {
  AnimatorStateInfo i;
  if (!p.state) return i;
  i.name = p.state->name;
  i.tag = p.state->tag;
  i.length = Length(p);
  i.normalizedTime = p.time / i.length;
  i.speed = SpeedOf(*p.state);
  i.loop = p.state->clip && p.state->clip->loop;
  return i;
}

void Animator::Enter(Playing& p, const AnimatorState* s, float normalizedTime) {
  p.state = s;
  p.behaviours.clear();
  // Behaviours are built anew on every entry, so nothing they store lasts into the next visit to
  // the state.
  for (auto& f : s->behaviours) p.behaviours.push_back(f());
  p.time = normalizedTime * Length(p);
  // Events fire strictly after the start of a window. Starting a hair earlier lets an event at
  // time 0 fire.
  p.prevTime = p.time - 1e-6f;
  p.lastTime = p.prevTime;
  auto info = Info(p);
  for (auto& b : p.behaviours) b->OnStateEnter(*this, info, 0);
}

void Animator::Exit(Playing& p) {
  if (!p.state) return;
  auto info = Info(p);
  // Taking the list out first means that if an OnStateExit leads to another Exit of the same
  // entry, the behaviours are not told twice.
  auto behaviours = std::move(p.behaviours);
  for (auto& b : behaviours) b->OnStateExit(*this, info, 0);
}

void Animator::SetTrigger(std::string_view n) {
  EnsureInit();
  // The trigger stays set until a transition that tests it fires, or until a reset or rebind.
  auto it = params_.find(n);
  if (it != params_.end())
    it->second = 1;
  else
    Log::Warning("Animator on '" + gameObject().name + "' has no parameter '" + std::string(n) +
                 "'");
}
void Animator::ResetTrigger(std::string_view n) {
  EnsureInit();
  if (auto it = params_.find(n); it != params_.end()) it->second = 0;
}
// Bools and triggers share the float map as 0 and 1, so one lookup serves every parameter type.
void Animator::SetBool(std::string_view n, bool v) { SetFloat(n, v ? 1.0f : 0.0f); }
bool Animator::GetBool(std::string_view n) const { return GetFloat(n) != 0; }
void Animator::SetFloat(std::string_view n, float v) {
  EnsureInit();
  auto it = params_.find(n);
  if (it != params_.end())
    it->second = v;
  else
    Log::Warning("Animator on '" + gameObject().name + "' has no parameter '" + std::string(n) +
                 "'");
}
float Animator::GetFloat(std::string_view n) const {
  auto it = params_.find(n);
  return it == params_.end() ? 0.0f : it->second;
}

bool Animator::IsInState(int layer, std::string_view s) const {
  // Only layer 0 exists. During a cross-fade this still answers for the state being left, until
  // the fade ends.
  return layer == 0 && current_.state && Info(current_).IsName(s);
}
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const { return Info(current_); }
bool Animator::IsInTransition(int) const { return transitioning_; }

void Animator::Play(std::string_view name, int, float normalizedTime) {
  EnsureInit();
  if (!runtimeAnimatorController) return;
  const AnimatorState* s = runtimeAnimatorController->FindState(name);
  if (!s) {
    Log::Warning("Animator on '" + gameObject().name + "' has no state '" + std::string(name) +
                 "'");
    return;
  }
  // A jump during a cross-fade ends both states, the incoming one first, so each gets its
  // OnStateExit.
  if (transitioning_) {
    Exit(next_);
    transitioning_ = false;
  }
  Exit(current_);
  Enter(current_, s, normalizedTime);
  // Shows the new pose at once. Events wait for the next Step, and those before the starting point
  // are skipped: 0.5 on a 2 s clip starts at 1 s.
  Apply();
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  // All conditions must hold, and an empty list holds at once.
  for (auto& c : t.conditions) {
    float v = GetFloat(c.parameter);
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If:
        ok = v != 0;
        break;
      case ConditionMode::IfNot:
        ok = v == 0;
        break;
      case ConditionMode::Greater:
        ok = v > c.threshold;
        break;
      case ConditionMode::Less:
        ok = v < c.threshold;
        break;
      case ConditionMode::Equals:
        ok = v == c.threshold;
        break;
      case ConditionMode::NotEqual:
        ok = v != c.threshold;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

bool Animator::ExitTimeReached(const AnimatorTransition& t) const {
  if (!t.hasExitTime) return true;
  float len = Length(current_);
  // Both times count whole cycles. With exit time 0.75, a step from 0.7 to 0.8 takes the floor
  // from -1 to 0 and passes. A condition that turns true at 0.8 therefore waits for the next
  // cycle.
  float prev = current_.lastTime / len, now = current_.time / len;
  bool loop = current_.state->clip && current_.state->clip->loop;
  if (loop && t.exitTime < 1) {
    // Once per cycle, when the fractional time passes the exit time.
    return std::floor(prev - t.exitTime) < std::floor(now - t.exitTime);
  }
  return now >= t.exitTime;
}

void Animator::FireEvents(Playing& p, float from, float to) {
  // A window that is empty or runs backwards, from zero or negative speed, fires nothing.
  if (!p.state || !p.state->clip || p.state->clip->events.empty() || to <= from) return;
  const AnimationClip& clip = *p.state->clip;
  float len = Length(p);
  std::vector<const AnimationEvent*> due;
  if (clip.loop) {
    // Visits each cycle the window touches, so a long step misses no repeat. For length 1 and a
    // window from 0.9 to 2.1, an event at 0.5 fires once, at 1.5. Cycles below 0 are left out.
    int c0 = static_cast<int>(std::floor(from / len)), c1 = static_cast<int>(std::floor(to / len));
    for (int c = std::max(0, c0); c <= c1; ++c)
      for (auto& e : clip.events) {
        float t = c * len + e.time;
        // Open at the start and closed at the end, so an event exactly on the border of two steps
        // fires once.
        if (t > from && t <= to) due.push_back(&e);
      }
  } else {
    for (auto& e : clip.events)
      if (e.time > from && e.time <= to) due.push_back(&e);
  }
  for (const AnimationEvent* e : due) {
    bool handled = false;
    auto& comps = gameObject().components();
    // Handlers may add components, so the loop goes by index and reads the size again each time.
    for (size_t i = 0; i < comps.size(); ++i) {
      Component* c = comps[i].get();
      if (c->destroyed()) continue;
      if (auto* r = dynamic_cast<AnimationEventReceiver*>(c))
        handled |= r->HandleAnimationEvent(*e);
    }
    if (!handled)
      Log::Warning("AnimationEvent '" + e->functionName + "' on '" + gameObject().name +
                   "' has no receiver");
    // A handler may have switched the object or this component off; the remaining events are then
    // dropped.
    if (!isActiveAndEnabled()) return;
  }
}

void Animator::Step(float dt) {
  EnsureInit();
  if (!current_.state) return;
  // The animator's speed also scales the fade clock below, while a state's own speed affects only
  // that state's time.
  dt *= speed;
  const AnimatorController& c = *runtimeAnimatorController;

  // Advance the playing states and fire their events.
  current_.lastTime = current_.prevTime;
  current_.time += dt * SpeedOf(*current_.state);
  // Moved on before the events fire, so a handler that calls Play keeps the start times set by
  // Enter.
  current_.prevTime = current_.time;
  FireEvents(current_, current_.lastTime, current_.time);
  if (!isActiveAndEnabled() || !current_.state) return;
  if (transitioning_) {
    next_.lastTime = next_.prevTime;
    next_.time += dt * SpeedOf(*next_.state);
    next_.prevTime = next_.time;
    FireEvents(next_, next_.lastTime, next_.time);
    if (!isActiveAndEnabled()) return;
    transitionElapsed_ += dt;
    // The incoming state has been advancing during the fade, so it takes over with its time intact
    // and does not restart. No transition is tested in this step.
    if (transitionElapsed_ >= transitionDuration_) {
      Exit(current_);
      current_ = std::move(next_);
      next_ = Playing{};
      transitioning_ = false;
      fadeFrom_.clear();
    }
  } else {
    // Any-state transitions first, then the current state's, in order; one per frame.
    const AnimatorTransition* fire = nullptr;
    // Pass 0 looks only at any-state transitions and pass 1 only at those leaving the current
    // state. The first match wins, so list order is priority.
    for (int pass = 0; pass < 2 && !fire; ++pass)
      for (auto& t : c.transitions) {
        bool any = t.from.empty();
        if ((pass == 0) != any) continue;
        if (!any && t.from != current_.state->name) continue;
        if (any && t.to == current_.state->name && !t.canTransitionToSelf) continue;
        if (!ConditionsHold(t) || !ExitTimeReached(t)) continue;
        fire = &t;
        break;
      }
    if (fire) {
      // Uses up only the triggers this transition tested. Doing so before Enter means a trigger
      // set in OnStateEnter survives.
      for (auto& cond : fire->conditions)
        if (auto* p = c.FindParameter(cond.parameter);
            p && p->type == AnimatorParameterType::Trigger)
          params_[cond.parameter] = 0;
      const AnimatorState* target = c.FindState(fire->to);
      if (fire->duration <= 0) {
        Exit(current_);
        Enter(current_, target, 0);
        // Fires events at the very start of the new state in this same step. Moving prevTime up to
        // the present keeps the next step from firing them again.
        float from = current_.prevTime;
        current_.prevTime = current_.time;
        FireEvents(current_, from, current_.time);
      } else {
        // Remember the values the new state's tracks start fading from.
        fadeFrom_.clear();
        if (target->clip)
          for (auto& tr : target->clip->tracks)
            if (auto v = ReadProperty(tr))
              fadeFrom_[tr.path + "|" + tr.component + "|" + tr.property] = *v;
        Enter(next_, target, 0);
        transitioning_ = true;
        transitionElapsed_ = 0;
        transitionDuration_ = fire->duration;
        float from = next_.prevTime;
        next_.prevTime = next_.time;
        FireEvents(next_, from, next_.time);
      }
      if (!isActiveAndEnabled()) return;
    }
  }
  // Runs after the choice of transition, so a state entered in this step already shows its pose.
  Apply();
  // During a cross-fade only the outgoing state's behaviours are updated; the incoming ones begin
  // once the fade ends.
  if (current_.state) {
    auto info = Info(current_);
    for (auto& b : current_.behaviours) b->OnStateUpdate(*this, info, 0);
  }
}

void Animator::Apply() {
  auto sample = [&](const Playing& p, const PropertyTrack& tr) {
    float len = Length(p);
    float t = p.time;
    // Looping time wraps, so exactly one length reads as 0. Other clips hold their last value
    // after the end.
    if (p.state->clip->loop)
      t = std::fmod(std::max(0.0f, t), len);
    else
      t = std::clamp(t, 0.0f, len);
    return tr.curve.Evaluate(t);
  };
  auto key = [](const PropertyTrack& tr) {
    return tr.path + "|" + tr.component + "|" + tr.property;
  };
  // One entry per property lets the two clips of a fade meet, so each property is written once
  // with its blended value.
  std::map<std::string, std::pair<const PropertyTrack*, float>> pose;
  if (current_.state && current_.state->clip)
    for (auto& tr : current_.state->clip->tracks) pose[key(tr)] = {&tr, sample(current_, tr)};
  if (transitioning_ && next_.state && next_.state->clip) {
    float w =
        transitionDuration_ > 0 ? math::Clamp01(transitionElapsed_ / transitionDuration_) : 1.0f;
    for (auto& tr : next_.state->clip->tracks) {
      std::string k = key(tr);
      float to = sample(next_, tr);
      auto it = pose.find(k);
      // The fade starts from the outgoing clip's value, else from the value remembered when the
      // fade began, else straight at the target. From 2 to 10 with w = 0.25 gives 4. Tracks found
      // only in the outgoing clip keep full strength until the fade ends.
      float from = it != pose.end() ? it->second.second : (fadeFrom_.count(k) ? fadeFrom_[k] : to);
      pose[k] = {&tr, from + (to - from) * w};
    }
  }
  for (auto& [k, v] : pose) ApplyProperty(*v.first, v.second);
}

namespace {
GameObject* ResolvePath(GameObject& root, const std::string& path) {
  if (path.empty()) return &root;
  Transform* t = root.transform().Find(path);
  return t ? &t->gameObject() : nullptr;
}
bool Axis(std::string_view prop, std::string_view base, int& axis) {
  // Needs exactly the base name, a dot and one letter: "localPosition.y" gives axis 1, while plain
  // "localScale" is refused.
  if (prop.size() != base.size() + 2 || prop.substr(0, base.size()) != base ||
      prop[base.size()] != '.')
    return false;
  char c = prop.back();
  axis = c == 'x' ? 0 : c == 'y' ? 1 : c == 'z' ? 2 : -1;
  return axis >= 0;
}
}  // namespace

bool Animator::ApplyProperty(const PropertyTrack& tr, float v) {
  GameObject* go = ResolvePath(gameObject(), tr.path);
  bool ok = false;
  if (go) {
    if (tr.component == "Transform") {
      Transform& t = go->transform();
      int a;
      if (tr.property == "localScale") {
        t.SetLocalScale({v, v, v});
        ok = true;
      } else if (Axis(tr.property, "localPosition", a)) {
        Vector3 p = t.localPosition();
        p[a] = v;
        t.SetLocalPosition(p);
        ok = true;
      } else if (Axis(tr.property, "localScale", a)) {
        Vector3 s = t.localScale();
        s[a] = v;
        t.SetLocalScale(s);
        ok = true;
      } else if (Axis(tr.property, "localEulerAngles", a)) {
        Vector3 e = t.localEulerAngles();
        e[a] = v;
        t.SetLocalEulerAngles(e);
        ok = true;
      }
    } else if (tr.component == "GameObject" && tr.property == "active") {
      // Activity is a float in the tracks, so 0.5 is the switching point, also while a fade blends
      // it.
      go->SetActive(v >= 0.5f);
      ok = true;
    } else if (tr.component == "MeshRenderer") {
      if (auto* r = go->GetComponent<MeshRenderer>(); r && tr.property.rfind("material.", 0) == 0) {
        // Drops the 9 characters of "material.". "_Color.a" then splits into colour "_Color" and
        // channel a, and the other channels are read back first so they stay unchanged. A name
        // without a dot is set as a float.
        std::string p = tr.property.substr(9);
        Material& m = r->material();
        size_t dot = p.find('.');
        if (dot != std::string::npos) {
          Color c = m.GetColor(p.substr(0, dot));
          char ch = p.back();
          if (ch == 'r')
            c.r = v;
          else if (ch == 'g')
            c.g = v;
          else if (ch == 'b')
            c.b = v;
          else
            c.a = v;
          m.SetColor(p.substr(0, dot), c);
        } else {
          m.SetFloat(p, v);
        }
        ok = true;
      }
    } else {
      for (auto& c : go->components()) {
        if (c->destroyed()) continue;
        auto* a = dynamic_cast<Animatable*>(c.get());
        if (!a) continue;
        // "Graphic" matches any animatable component, and the first that accepts the property ends
        // the search.
        if (a->AnimatableType() == tr.component || tr.component == "Graphic") {
          if (a->SetAnimatedFloat(tr.property, v)) {
            ok = true;
            break;
          }
        }
      }
    }
  }
  if (!ok) {
    std::string k = tr.path + "|" + tr.component + "|" + tr.property;
    // Warns once per track for the animator's lifetime, because a failing track comes back every
    // frame.
    if (warned_.insert(k).second)
      Log::Warning("Animation on '" + gameObject().name + "' cannot set " + tr.component + "." +
                   tr.property + (tr.path.empty() ? "" : " of '" + tr.path + "'"));
  }
  return ok;
}

std::optional<float> Animator::ReadProperty(const PropertyTrack& tr) {
  GameObject* go = ResolvePath(gameObject(), tr.path);
  if (!go) return std::nullopt;
  if (tr.component == "Transform") {
    Transform& t = go->transform();
    int a;
    // The uniform scale is represented by its x axis, as the write sets all three alike.
    if (tr.property == "localScale") return t.localScale().x;
    if (Axis(tr.property, "localPosition", a)) return t.localPosition()[a];
    if (Axis(tr.property, "localScale", a)) return t.localScale()[a];
    if (Axis(tr.property, "localEulerAngles", a)) return t.localEulerAngles()[a];
    return std::nullopt;
  }
  if (tr.component == "GameObject") return go->activeSelf() ? 1.0f : 0.0f;
  for (auto& c : go->components())
    if (auto* a = dynamic_cast<Animatable*>(c.get());
        a && (a->AnimatableType() == tr.component || tr.component == "Graphic"))
      if (auto v = a->GetAnimatedFloat(tr.property)) return v;
  return std::nullopt;
}

void Animator::OnEnable() {
  // The restart is put off until the object comes back. It clears the parameters, so values set
  // while the object was inactive are lost.
  if (resetOnEnable_) {
    resetOnEnable_ = false;
    initialized_ = false;
  }
  EnsureInit();
}

void Animator::OnDisable() {
  // Deactivating the object (not just this component) starts the animator afresh next time.
  if (!gameObject().activeInHierarchy() && !keepAnimatorStateOnDisable) resetOnEnable_ = true;
}

void Animator::LateUpdate() {
  Step(updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime()
                                                      : Time::deltaTime());
}

}  // namespace engine
