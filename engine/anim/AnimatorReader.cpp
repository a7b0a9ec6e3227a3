// Animator controllers from JSON, on the engine's validating reader: every fault reads
// "NAME: FIELD: PROBLEM" and every number is checked finite and in range before use.
#include <algorithm>
#include <map>

#include "engine/anim/Animator.h"
#include "engine/resources/JsonReader.h"
#include "engine/resources/Resources.h"

namespace engine {

namespace {

using Json = JsonReader::Json;

// Times in seconds: an hour at most; animated values and thresholds within ±1e6.
constexpr float kMaxTime = 3600;
constexpr float kMaxValue = 1e6f;

// Accepts a key as an array or as an object: [0.5, 2, "linear"] and {"t": 0.5, "v": 2} both give
// time 0.5, value 2 and linear easing. Both forms share the same limits, so neither can let
// through a number the other refuses.
Keyframe ReadKey(const JsonReader& r, const Json& kj, const std::string& p) {
  Keyframe k;
  std::string ease = "linear";
  if (kj.is_array()) {
    // Two or three entries: the lines below index 0 and 1 without a check of their own, and only
    // the easing may be left out.
    r.ArrayAt(kj, p, 2, 3);
    k.time = r.FloatAt(kj[0], JsonReader::At(p, 0), 0, kMaxTime);
    k.value = r.FloatAt(kj[1], JsonReader::At(p, 1), -kMaxValue, kMaxValue);
    if (kj.size() > 2) ease = r.TextAt(kj[2], JsonReader::At(p, 2));
  } else {
    r.ObjectAt(kj, p);
    k.time = r.Float(kj, "t", p, 0, kMaxTime);
    k.value = r.Float(kj, "v", p, -kMaxValue, kMaxValue);
    ease = r.Text(kj, "ease", p, std::string("linear"));
  }
  auto e = EaseFromName(ease);
  // Fail must not return, because the next line dereferences the empty result. The lookups in the
  // readers below rely on the same thing.
  if (!e) r.Fail(p, "uses the unknown easing '" + ease + "'");
  k.ease = *e;
  return k;
}

// Builds one clip from its JSON object. The argument p is the place in the document, extended at
// each level, so that a fault deep inside a key or an event still names where it sits.
std::shared_ptr<AnimationClip> ReadClip(const JsonReader& r, const std::string& name,
                                        const Json& cj, const std::string& p) {
  r.ObjectAt(cj, p);
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  // The lower bound keeps the length above zero; a clip that gives none lasts one second.
  clip->length = r.Float(cj, "length", p, 0.001f, kMaxTime, 1.0f);
  clip->loop = r.Bool(cj, "loop", p, false);
  if (JsonReader::Has(cj, "tracks")) {
    const Json& tracks = r.Array(cj, "tracks", p);
    for (size_t i = 0; i < tracks.size(); ++i) {
      const std::string tp = JsonReader::At(p + ".tracks", i);
      const Json& tj = r.ObjectAt(tracks[i], tp);
      // At least one key is required, so an empty track is refused here instead of reaching the
      // clip.
      const Json& keys = r.Array(tj, "keys", tp, 1);
      std::vector<Keyframe> ks;
      for (size_t k = 0; k < keys.size(); ++k)
        ks.push_back(ReadKey(r, keys[k], JsonReader::At(tp + ".keys", k)));
      // The path may be missing and is then empty, while component and property must be present.
      // The keys are moved, so ks must not be used after this call.
      clip->Track(r.Text(tj, "path", tp, std::string()), r.Text(tj, "component", tp),
                  r.Text(tj, "property", tp), std::move(ks));
    }
  }
  if (JsonReader::Has(cj, "events")) {
    const Json& events = r.Array(cj, "events", p);
    for (size_t i = 0; i < events.size(); ++i) {
      const std::string ep = JsonReader::At(p + ".events", i);
      const Json& ej = r.ObjectAt(events[i], ep);
      AnimationEvent e;
      e.time = r.Float(ej, "time", ep, 0, kMaxTime);
      e.functionName = r.Text(ej, "function", ep);
      e.stringParameter = r.Text(ej, "string", ep, std::string());
      e.floatParameter = r.Float(ej, "float", ep, -kMaxValue, kMaxValue, 0.0f);
      e.intParameter = r.Int(ej, "int", ep, std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::max(), 0);
      clip->events.push_back(e);
    }
  }
  // Events may be written in any order. The stable sort puts them in time order and keeps events
  // with equal times in the order of the document, which a plain sort would not promise.
  std::stable_sort(clip->events.begin(), clip->events.end(),
                   [](auto& a, auto& b) { return a.time < b.time; });
  return clip;
}

// Adds one parameter to the controller. Defaults of all four types travel as a float, so the type
// name alone decides how the number is to be understood.
void ReadParameter(const JsonReader& r, const Json& pj, const std::string& p,
                   AnimatorController& ctrl) {
  static const std::map<std::string, AnimatorParameterType> types{
      {"trigger", AnimatorParameterType::Trigger},
      {"bool", AnimatorParameterType::Bool},
      {"float", AnimatorParameterType::Float},
      {"int", AnimatorParameterType::Int}};
  r.ObjectAt(pj, p);
  const std::string type = r.Text(pj, "type", p);
  auto t = types.find(type);
  if (t == types.end())
    r.Fail(p + ".type", "parameter type '" + type + "' is not trigger, bool, float or int");
  float def = 0;
  // A boolean default is converted by hand, true to 1 and false to 0, since the numeric reader
  // handles only the other branch. Without a default the value stays 0.
  if (JsonReader::Has(pj, "default"))
    def = pj["default"].is_boolean() ? (pj["default"].get<bool>() ? 1.0f : 0.0f)
                                     : r.Float(pj, "default", p, -kMaxValue, kMaxValue);
  ctrl.AddParameter(r.Text(pj, "name", p), t->second, def);
}

// Adds one state and resolves its clip and behaviours by name, so every clip must already be in
// the map when this runs.
void ReadState(const JsonReader& r, const Json& sj, const std::string& p,
               const std::map<std::string, std::shared_ptr<AnimationClip>>& clips,
               AnimatorController& ctrl) {
  r.ObjectAt(sj, p);
  // The state is added first and then filled in place through the reference. If a later field
  // fails, the half-filled state goes away with the controller, which FromJson has not yet handed
  // out.
  auto& s = ctrl.AddState(r.Text(sj, "name", p));
  s.speed = r.Float(sj, "speed", p, -100, 100, 1.0f);
  s.tag = r.Text(sj, "tag", p, std::string());
  if (JsonReader::Has(sj, "clip")) {
    const std::string c = r.Text(sj, "clip", p);
    auto it = clips.find(c);
    if (it == clips.end()) r.Fail(p + ".clip", "uses the unknown clip '" + c + "'");
    // The pointer is shared, not the clip duplicated: two states that name the same clip refer to
    // one AnimationClip.
    s.clip = it->second;
  }
  if (JsonReader::Has(sj, "behaviours")) {
    const Json& list = r.Array(sj, "behaviours", p);
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string b = r.TextAt(list[i], JsonReader::At(p + ".behaviours", i));
      // Behaviours are looked up by name at load time, so an unknown one is reported with its
      // index in the list instead of surfacing when the state runs.
      auto factory = StateMachineBehaviour::Find(b);
      if (!factory)
        r.Fail(JsonReader::At(p + ".behaviours", i), "uses the unknown behaviour '" + b + "'");
      s.behaviours.push_back(std::move(factory));
    }
  }
}

// Reads one entry of either transition list. With any set, "from" is neither required nor read,
// and the empty source name marks the transition as one that has no particular source state.
void ReadTransition(const JsonReader& r, const Json& tj, const std::string& p, bool any,
                    AnimatorController& ctrl) {
  static const std::map<std::string, ConditionMode> modes{
      {"if", ConditionMode::If},           {"ifNot", ConditionMode::IfNot},
      {"greater", ConditionMode::Greater}, {"less", ConditionMode::Less},
      {"equals", ConditionMode::Equals},   {"notEqual", ConditionMode::NotEqual}};
  r.ObjectAt(tj, p);
  AnimatorTransition t;
  t.from = any ? "" : r.Text(tj, "from", p);
  t.to = r.Text(tj, "to", p);
  t.duration = r.Float(tj, "duration", p, 0, kMaxTime, 0.0f);
  // Presence matters apart from the value: "exitTime": 0 sets hasExitTime, while leaving the field
  // out does not.
  if (JsonReader::Has(tj, "exitTime")) {
    t.hasExitTime = true;
    t.exitTime = r.Float(tj, "exitTime", p, 0, kMaxTime);
  }
  t.canTransitionToSelf = r.Bool(tj, "canTransitionToSelf", p, false);
  if (JsonReader::Has(tj, "conditions")) {
    const Json& list = r.Array(tj, "conditions", p);
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string cp = JsonReader::At(p + ".conditions", i);
      const Json& cj = r.ObjectAt(list[i], cp);
      AnimatorCondition c;
      c.parameter = r.Text(cj, "param", cp);
      // A condition that gives only "param" gets mode "if" and threshold 0.
      const std::string mode = r.Text(cj, "mode", cp, std::string("if"));
      auto m = modes.find(mode);
      if (m == modes.end()) r.Fail(cp + ".mode", "condition mode '" + mode + "' is unknown");
      c.mode = m->second;
      c.threshold = r.Float(cj, "threshold", cp, -kMaxValue, kMaxValue, 0.0f);
      t.conditions.push_back(c);
    }
  }
  ctrl.transitions.push_back(std::move(t));
}

}  // namespace

// Builds the controller in dependency order: clips before the states that look them up, and the
// check of names last, when everything that can be named has been read. Faults leave as
// exceptions, so a caller never receives a partial controller.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const std::string& text,
                                                                 const std::string& name) {
  const JsonReader r(name);
  const Json j = r.Parse(text);
  r.ObjectAt(j, "(document)");
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->name = r.Text(j, "name", "", name);
  // This map lives only for the call. States keep shared pointers to the clips they use, and a
  // clip that no state names is freed on return.
  std::map<std::string, std::shared_ptr<AnimationClip>> clips;
  if (JsonReader::Has(j, "clips"))
    for (auto& [cname, cj] : r.Object(j, "clips", "").items())
      clips[cname] = ReadClip(r, cname, cj, "clips." + cname);
  if (JsonReader::Has(j, "parameters")) {
    const Json& list = r.Array(j, "parameters", "");
    for (size_t i = 0; i < list.size(); ++i)
      ReadParameter(r, list[i], JsonReader::At("parameters", i), *ctrl);
  }
  // Unlike clips and parameters, states are read without a test for presence, so a document must
  // have the list.
  const Json& states = r.Array(j, "states", "");
  for (size_t i = 0; i < states.size(); ++i)
    ReadState(r, states[i], JsonReader::At("states", i), clips, *ctrl);
  ctrl->defaultState = r.Text(j, "defaultState", "", std::string());
  // The entries of "anyState" come before those of "transitions" in the controller's single list,
  // whatever their order in the document. The first letter of the list name tells ReadTransition
  // which kind it is reading.
  for (const char* list : {"anyState", "transitions"}) {
    if (!JsonReader::Has(j, list)) continue;
    const Json& ts = r.Array(j, list, "");
    for (size_t i = 0; i < ts.size(); ++i)
      ReadTransition(r, ts[i], JsonReader::At(list, i), list[0] == 'a', *ctrl);
  }
  // The names the transitions and the default state use (a controller built in code is checked
  // the same way).
  try {
    // Validate throws its own runtime_error; the handler passes the part after the first "': " to
    // Fail, so that the message is not prefixed with a name twice.
    ctrl->Validate();
  } catch (const std::runtime_error& e) {
    std::string what = e.what();
    r.Fail("(controller)", what.substr(what.find("': ") + 3));
  }
  return ctrl;
}

// The resource is loaded by its bare name, but ".json" is added for messages. The same string
// becomes the controller's name when the document gives none: "hero" would yield "hero.json".
std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string& resource) {
  auto text = Resources::Load(resource);
  if (!text) throw JsonError(resource + ".json: (file): cannot be read");
  return FromJson(*text, resource + ".json");
}

}  // namespace engine
