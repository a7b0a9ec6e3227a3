/*
 * Drives an Animator through a small test world in fixed steps of 0.1 s and checks which state it
 * is in, what its clips write to the object and in which order its callbacks arrive. State
 * behaviours and event handlers append to one shared journal, which the fixture empties before
 * each test, so a test can compare the exact sequence. Further tests load controllers from JSON,
 * both a full one and a series of broken ones, and evaluate animation curves directly without a
 * world.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/ui/UI.h"
#include "support/World.h"

using namespace engine;

namespace {
// Shared by the panel's handlers and by every Recorder, so entries from different states and from
// clip events stand in one list in the order they happened.
std::vector<std::string> journal;

// A panel component that takes animation events by name.
class Panel : public Behaviour, public AnimationEventReceiver {
 public:
  // Handlers are found by the function name stored in the clip's event. An event whose name isn't
  // registered here, such as Nobody in a later test, reaches no handler and is logged as a
  // warning.
  Panel() {
    AnimationHandler("AnimationEnd", [this](const AnimationEvent& e) {
      ++ends;
      journal.push_back("AnimationEnd");
    });
    AnimationHandler(
        "Say", [](const AnimationEvent& e) { journal.push_back("Say:" + e.stringParameter); });
  }
  int ends = 0;
};

class Recorder : public StateMachineBehaviour {
 public:
  void OnStateEnter(Animator&, const AnimatorStateInfo& s, int) override {
    journal.push_back("enter " + s.name);
  }
  void OnStateExit(Animator&, const AnimatorStateInfo& s, int) override {
    journal.push_back("exit " + s.name);
  }
};

// Idle is the hub: the trigger leads to Show, which returns by itself, and the bool leads to Open,
// which returns when the bool is cleared. Show has no condition on its way back, only an exit time
// of 1, meaning one full pass of the clip, or 0.5 s. Its end event sits at the same moment, so
// both fall due in the same frame.
std::shared_ptr<AnimatorController> PanelController() {
  auto c = std::make_shared<AnimatorController>();
  c->name = "panel";
  c->AddParameter("ChangeTurn", AnimatorParameterType::Trigger);
  c->AddParameter("Open", AnimatorParameterType::Bool);
  auto show = std::make_shared<AnimationClip>();
  show->name = "Show";
  show->length = 0.5f;
  show->Track("", "Transform", "localScale", {{0, 0}, {0.25f, 1.2f, Ease::OutQuad}, {0.5f, 1}});
  show->Event(0.5f, "AnimationEnd");
  c->AddState("Idle").AddBehaviour<Recorder>();
  c->AddState("Show", show).AddBehaviour<Recorder>();
  c->AddState("Open").AddBehaviour<Recorder>();
  c->AddTransition("Idle", "Show").When("ChangeTurn");
  c->AddTransition("Show", "Idle").ExitTime(1);
  c->AddTransition("Idle", "Open").When("Open");
  c->AddTransition("Open", "Idle").When("Open", ConditionMode::IfNot);
  return c;
}

class Anim : public ::testing::Test {
 protected:
  void SetUp() override {
    journal.clear();
    go = world.scene().CreateObject("panel");
    panel = go->AddComponent<Panel>();
    animator = go->AddComponent<Animator>();
    animator->SetController(PanelController());
    // Cleared a second time to drop anything that attaching the controller wrote, so a test's
    // journal starts with its own first transition.
    journal.clear();
  }
  testing_support::World world{0.1f};  // 10 frames a second keeps the arithmetic readable
  GameObject* go = nullptr;
  Panel* panel = nullptr;
  Animator* animator = nullptr;
};
}  // namespace

TEST_F(Anim, TriggerStartsTheShowAndExitTimeEndsIt) {
  world.Frames(3);
  EXPECT_TRUE(animator->IsInState(0, "Idle"));
  animator->SetTrigger("ChangeTurn");
  world.Frame();
  EXPECT_TRUE(animator->IsInState(0, "Show"));
  EXPECT_TRUE(animator->IsInState(0, "Base Layer.Show"));
  EXPECT_FALSE(animator->GetBool("ChangeTurn"));  // consumed by the transition
  // The frame that took the transition entered Show at time 0, so two more frames make 0.2 s and
  // the next three reach the clip's full 0.5 s.
  world.Frames(2);                                // 0.2 s into the clip: scaling up with ease-out
  EXPECT_GT(go->transform().localScale().x, 0.8f);
  world.Frames(3);  // 0.5 s: the end event fires and the exit time is reached
  EXPECT_EQ(panel->ends, 1);
  EXPECT_TRUE(animator->IsInState(0, "Idle"));
  world.Frames(10);
  EXPECT_EQ(panel->ends, 1);  // once per play
  // A transition without a duration leaves the old state before it enters the new one. A
  // cross-fade does it the other way round.
  EXPECT_EQ(journal.front(), "exit Idle");
  EXPECT_EQ(journal[1], "enter Show");
}

// A bool condition holds for as long as the value is set, while a trigger is remembered until a
// transition uses it up or it is reset.
TEST_F(Anim, BoolsSwitchBothWaysAndTriggersWaitUntilUsed) {
  animator->SetBool("Open", true);
  world.Frame();
  EXPECT_TRUE(animator->IsInState(0, "Open"));
  animator->SetTrigger("ChangeTurn");  // no transition from Open takes it: it waits
  world.Frames(3);
  EXPECT_TRUE(animator->IsInState(0, "Open"));
  animator->SetBool("Open", false);
  world.Frame();
  EXPECT_TRUE(animator->IsInState(0, "Idle"));
  world.Frame();
  EXPECT_TRUE(animator->IsInState(0, "Show"));  // the waiting trigger fires now
  animator->SetTrigger("ChangeTurn");
  // Takes the trigger back before a frame can see it. Show ends after five of the eight frames, so
  // a trigger still set would start it again in the remaining three, and the journal would have a
  // second "enter Show".
  animator->ResetTrigger("ChangeTurn");
  world.Frames(8);
  EXPECT_TRUE(animator->IsInState(0, "Idle"));
  EXPECT_EQ(journal, (std::vector<std::string>{"exit Idle", "enter Open", "exit Open", "enter Idle",
                                               "exit Idle", "enter Show", "AnimationEnd",
                                               "exit Show", "enter Idle"}));
}

TEST_F(Anim, EventsFireOncePerLoopAndUnhandledOnesWarn) {
  auto c = std::make_shared<AnimatorController>();
  auto loop = std::make_shared<AnimationClip>();
  loop->length = 0.4f;
  loop->loop = true;
  loop->Event(0, "Say", "start").Event(0.2f, "Say", "middle").Event(0.3f, "Nobody");
  c->AddState("Loop", loop);
  animator->SetController(c);
  // The start event is due at 0, 0.4 and 0.8 s and the middle one at 0.2, 0.6 and 1.0 s, three
  // times each. The one without a receiver is due at 0.3 and 0.7 s, and its next turn at 1.1 s
  // lies past the end, hence two warnings.
  world.RunFor(1.0f);  // 2.5 cycles
  std::vector<std::string> says;
  for (auto& j : journal)
    if (j.rfind("Say:", 0) == 0) says.push_back(j);
  EXPECT_EQ(says, (std::vector<std::string>{"Say:start", "Say:middle", "Say:start", "Say:middle",
                                            "Say:start", "Say:middle"}));
  EXPECT_EQ(
      world.log().Count(LogLevel::Warning, "AnimationEvent 'Nobody' on 'panel' has no receiver"),
      2u);
}

TEST_F(Anim, CrossFadeBlendsAndExitsAtTheEnd) {
  auto c = std::make_shared<AnimatorController>();
  c->AddParameter("Go", AnimatorParameterType::Trigger);
  auto a = std::make_shared<AnimationClip>();
  // Each clip holds a constant, 0 here and 10 in the other, so the position shows the weight of
  // the blend directly: 0.2 s into a fade of 0.4 s is one half, which gives 5.
  a->Track("", "Transform", "localPosition.x", {{0, 0}, {1, 0}});
  auto b = std::make_shared<AnimationClip>();
  b->Track("", "Transform", "localPosition.x", {{0, 10}, {1, 10}});
  c->AddState("A", a).AddBehaviour<Recorder>();
  c->AddState("B", b).AddBehaviour<Recorder>();
  c->AddTransition("A", "B").When("Go").Duration(0.4f);
  animator->SetController(c);
  journal.clear();
  world.Frame();
  animator->SetTrigger("Go");
  world.Frames(3);  // the fade started one frame ago... now 0.2 s into 0.4
  EXPECT_TRUE(animator->IsInTransition(0));
  EXPECT_TRUE(animator->IsInState(0, "A"));  // the source stays current while fading
  EXPECT_NEAR(go->transform().localPosition().x, 5, 0.01f);
  world.Frames(2);
  EXPECT_FALSE(animator->IsInTransition(0));
  EXPECT_TRUE(animator->IsInState(0, "B"));
  // The target is entered when the fade begins and the source is left only when it ends, so for
  // the length of the fade both states are active.
  EXPECT_EQ(journal, (std::vector<std::string>{"enter B", "exit A"}));
}

TEST_F(Anim, UpdateModeSpeedAndEnabledFlag) {
  animator->SetTrigger("ChangeTurn");
  // A time scale of 0 stops the clip's clock but not the transitions: the trigger is still taken,
  // and Show then stays at time 0.
  Time::SetTimeScale(0);
  world.Frames(10);
  EXPECT_TRUE(animator->IsInState(0, "Show"));  // entered, but scaled time stands still
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
  animator->updateMode = AnimatorUpdateMode::UnscaledTime;
  world.Frames(2);
  // Normalized time is the share of the clip played: two frames of 0.1 s in a clip of 0.5 s make
  // 0.4. At speed 2 a single frame adds another 0.4.
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.4f, 1e-4f);
  animator->speed = 2;
  world.Frame();
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.8f, 1e-4f);
  animator->SetEnabled(false);
  world.Frames(5);
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.8f, 1e-4f);
  EXPECT_EQ(panel->ends, 0);
  animator->SetEnabled(true);  // enabling again keeps the state
  EXPECT_TRUE(animator->IsInState(0, "Show"));
  // The time scale is set through a static call, not on this test's world, so the test puts it
  // back itself.
  Time::SetTimeScale(1);
}

// Deactivating the whole object returns the animator to its default state, unlike switching off
// the component alone, which keeps the state. The checks follow SetActive with no frame between,
// so the restart has to happen in the call itself. With keepAnimatorStateOnDisable set, Show
// survives.
TEST_F(Anim, DeactivatingTheObjectStartsAfresh) {
  animator->SetTrigger("ChangeTurn");
  world.Frame();
  ASSERT_TRUE(animator->IsInState(0, "Show"));
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_TRUE(animator->IsInState(0, "Idle"));
  animator->keepAnimatorStateOnDisable = true;
  animator->SetTrigger("ChangeTurn");
  world.Frame();
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_TRUE(animator->IsInState(0, "Show"));
}

TEST_F(Anim, TracksDriveWidgetsAndMaterials) {
  auto* child = world.scene().CreateObject("Bar", &go->transform());
  auto* img = child->AddComponent<ui::Image>();
  auto* group = go->AddComponent<ui::CanvasGroup>();
  auto c = std::make_shared<AnimatorController>();
  auto clip = std::make_shared<AnimationClip>();
  clip->length = 1;
  // The first argument is a path below the animator's object, and an empty one means the object
  // itself. The track for Graphic drives the colour of the Image on Bar. The path Missing matches
  // no object: that track warns once over all fifteen frames, and the other tracks go on working.
  clip->Track("Bar", "Image", "fillAmount", {{0, 1}, {1, 0}})
      .Track("", "CanvasGroup", "alpha", {{0, 0}, {1, 1}})
      .Track("Bar", "Graphic", "color.g", {{0, 1}, {1, 0}})
      .Track("Missing", "Image", "fillAmount", {{0, 1}});
  c->AddState("Run", clip);
  animator->SetController(c);
  world.RunFor(0.5f);
  EXPECT_NEAR(img->fillAmount, 0.5f, 1e-4f);
  EXPECT_NEAR(group->alpha, 0.5f, 1e-4f);
  EXPECT_NEAR(img->color.g, 0.5f, 1e-4f);
  world.RunFor(1.0f);
  EXPECT_NEAR(img->fillAmount, 0, 1e-4f);  // held at the end of a non-looping clip
  EXPECT_EQ(
      world.log().CountPrefix("Animation on 'panel' cannot set Image.fillAmount of 'Missing'"), 1u);
}

TEST(AnimatorJson, ReadsTheFullFormat) {
  // The JSON names its behaviours by string, so the factory has to be registered before FromJson
  // runs; a name without one is refused as an unknown behaviour.
  StateMachineBehaviour::Register("Recorder", [] { return std::make_unique<Recorder>(); });
  const char* text = R"({
    "parameters": [{"name": "Pause", "type": "trigger"}, {"name": "Resume", "type": "trigger"},
                   {"name": "Speed", "type": "float", "default": 1.5}, {"name": "On", "type": "bool", "default": true}],
    "defaultState": "Play",
    "clips": {
      "FadeIn": {"length": 0.3, "tracks": [{"path": "", "component": "CanvasGroup", "property": "alpha",
                                             "keys": [[0, 0], {"t": 0.3, "v": 1, "ease": "inOutCubic"}]}],
                 "events": [{"time": 0.3, "function": "Shown", "string": "x", "int": 2}]}
    },
    "states": [{"name": "Play"}, {"name": "Paused", "clip": "FadeIn", "behaviours": ["Recorder"], "tag": "menu"}],
    "anyState": [{"to": "Paused", "conditions": [{"param": "Pause"}]}],
    "transitions": [{"from": "Paused", "to": "Play", "duration": 0.2, "exitTime": 0.5,
                     "conditions": [{"param": "Resume"}, {"param": "Speed", "mode": "greater", "threshold": 1}]}]
  })";
  auto c = AnimatorController::FromJson(text, "ui");
  ASSERT_EQ(c->states.size(), 2u);
  EXPECT_EQ(c->defaultState, "Play");
  EXPECT_EQ(c->FindParameter("Speed")->defaultValue, 1.5f);
  const AnimatorState* paused = c->FindState("Paused");
  ASSERT_TRUE(paused->clip);
  EXPECT_EQ(paused->clip->events[0].intParameter, 2);
  // Keys may be written as a pair or as an object with an easing. Half of the 0.3 s gives 0.5, as
  // inOutCubic is symmetric about its middle.
  EXPECT_NEAR(paused->clip->tracks[0].curve.Evaluate(0.15f), 0.5f, 1e-4f);
  EXPECT_EQ(paused->behaviours.size(), 1u);
  ASSERT_EQ(c->transitions.size(), 2u);
  // Transitions from any state share the list with the ordinary ones, come first here and are
  // marked by an empty source name.
  EXPECT_TRUE(c->transitions[0].from.empty());
  EXPECT_TRUE(c->transitions[1].hasExitTime);
  EXPECT_EQ(c->transitions[1].conditions[1].mode, ConditionMode::Greater);
}

TEST(AnimatorJson, BadControllersNameTheProblem) {
  struct Case {
    const char* json;
    const char* mentions;
  };
  const Case cases[] = {
      {"{not json", "not valid JSON"},
      {R"({"states": []})", "no states"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B"}]})",
       "unknown state 'B'"},
      {R"({"states": [{"name": "A"}], "anyState": [{"to": "A", "conditions": [{"param": "Go"}]}]})",
       "unknown parameter 'Go'"},
      {R"({"clips": {"C": {"tracks": [{"component": "Transform", "property": "localScale", "keys": [[0, 1, "wobbly"]]}]}},
           "states": [{"name": "A", "clip": "C"}]})",
       "unknown easing 'wobbly'"},
      {R"({"states": [{"name": "A", "clip": "Nope"}]})", "unknown clip 'Nope'"},
      {R"({"states": [{"name": "A", "behaviours": ["Ghost"]}]})", "unknown behaviour 'Ghost'"},
      {R"({"parameters": [{"name": "P", "type": "colour"}], "states": [{"name": "A"}]})",
       "parameter type 'colour'"},
      {R"({"states": [{"nom": "A"}]})", "menu: states[0].name: is missing"},
      {R"({"clips": {"C": {"length": 1e300}}, "states": [{"name": "A"}]})",
       "menu: clips.C.length: must lie between 0.001 and 3600"},
      {R"({"states": [{"name": "A", "speed": "fast"}]})",
       "menu: states[0].speed: must be a number"},
  };
  // Each broken text has to raise a runtime_error that starts with the controller's name, here
  // menu, so that the faulty one can be told from others. An exception of another type escapes the
  // catch and fails the test, while an accepted text is recorded as a failure and the loop goes
  // on.
  for (auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      AnimatorController::FromJson(c.json, "menu");
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      std::string what = e.what();
      EXPECT_EQ(what.rfind("menu: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.mentions), std::string::npos) << what;
    }
  }
}

TEST(AnimationCurve, EasesBetweenKeys) {
  // The easing on a key governs the stretch from that key to the next: 0.5 lies halfway between 0
  // and 10 and gives 5, while 1.5 falls in the Step stretch and stays at 10. Before the first key
  // and after the last, the nearest key's value holds.
  AnimationCurve c{{{0, 0, Ease::Linear}, {1, 10, Ease::Step}, {2, 20}}};
  EXPECT_FLOAT_EQ(c.Evaluate(-1), 0);
  EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 5);
  EXPECT_FLOAT_EQ(c.Evaluate(1.5f), 10);  // step holds until the next key
  EXPECT_FLOAT_EQ(c.Evaluate(3), 20);
  for (Ease e : {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                 Ease::InOutCubic, Ease::OutBack, Ease::OutBounce, Ease::OutElastic}) {
    // Every easing has to begin at 0 and end at 1, or a curve would jump where two stretches meet
    // at a key.
    EXPECT_NEAR(ApplyEase(e, 0), 0, 1e-5f);
    EXPECT_NEAR(ApplyEase(e, 1), 1, 1e-5f);
  }
  EXPECT_GT(ApplyEase(Ease::OutBack, 0.7f), 1.0f);  // overshoots
}
