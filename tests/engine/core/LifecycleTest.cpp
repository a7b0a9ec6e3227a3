/*
 * Checks when component callbacks run as objects are created, switched on and off, and destroyed,
 * and how searches, prefabs and time scaling behave alongside them. Probes append "id:Callback"
 * strings to one shared list, and the tests compare that list with the expected order. Tests drive
 * the world frame by frame and often clear the list after a setup step, so that an assertion sees
 * just the calls caused by the next action.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "support/World.h"

using namespace engine;

namespace {
// Shared by the probes of every test here, so it has to be emptied between tests; the fixture's
// SetUp does that.
std::vector<std::string> calls;

struct Probe : Behaviour {
  std::string id;
  explicit Probe(std::string i) : id(std::move(i)) {}
  void Awake() override { calls.push_back(id + ":Awake"); }
  void OnEnable() override { calls.push_back(id + ":OnEnable"); }
  void Start() override { calls.push_back(id + ":Start"); }
  void Update() override { calls.push_back(id + ":Update"); }
  void LateUpdate() override { calls.push_back(id + ":LateUpdate"); }
  void FixedUpdate() override { calls.push_back(id + ":FixedUpdate"); }
  void OnDisable() override { calls.push_back(id + ":OnDisable"); }
  void OnDestroy() override { calls.push_back(id + ":OnDestroy"); }
};

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { calls.clear(); }
  testing_support::World world;
};
}  // namespace

TEST_F(Lifecycle, OrderThroughAFrame) {
  auto* go = world.scene().CreateObject("a");
  go->AddComponent<Probe>("a");
  // Awake and OnEnable run inside AddComponent, before any frame; Start waits for the frame below,
  // where it comes ahead of the first fixed step.
  EXPECT_EQ(calls, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
  calls.clear();
  world.Frame();  // 0.02 s: one fixed step
  EXPECT_EQ(calls,
            (std::vector<std::string>{"a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));
}

TEST_F(Lifecycle, DeactivationStopsChildrenAndReactivationDoesNotAwakeAgain) {
  auto* parent = world.scene().CreateObject("p");
  auto* child = world.scene().CreateObject("c", &parent->transform());
  child->AddComponent<Probe>("c");
  // Gets Start out of the way, so the lists compared below hold nothing but the effects of
  // switching the parent.
  world.Frame();
  calls.clear();
  parent->SetActive(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"c:OnDisable"}));
  // The child's own flag was not touched; it is inactive through its parent.
  EXPECT_FALSE(child->activeInHierarchy());
  calls.clear();
  world.Frame();
  EXPECT_TRUE(calls.empty());
  parent->SetActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"c:OnEnable"}));
}

TEST_F(Lifecycle, AwakeWaitsForFirstActivation) {
  auto* go = world.scene().CreateObject("a");
  go->SetActive(false);
  go->AddComponent<Probe>("a");
  EXPECT_TRUE(calls.empty());
  go->SetActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
}

TEST_F(Lifecycle, DestroyTakesEffectAtEndOfFrame) {
  // Destroys its target from inside Update, in the middle of a frame. Clearing the pointer makes
  // the call happen once and keeps it from being used after the victim is gone.
  struct Killer : Behaviour {
    GameObject* target = nullptr;
    void Update() override {
      if (target) {
        gameObject().scene().Destroy(target);
        calls.push_back("destroy-called");
        target = nullptr;
      }
    }
  };
  auto* victim = world.scene().CreateObject("v");
  victim->AddComponent<Probe>("v");
  auto* killer = world.scene().CreateObject("k")->AddComponent<Killer>();
  world.Frame();
  calls.clear();
  killer->target = victim;
  world.Frame();
  // The victim still gets its LateUpdate in the frame of the call, then is torn down.
  auto it = std::find(calls.begin(), calls.end(), "destroy-called");
  // Has to stop the test on failure, because the iterator is the start of the next search, which
  // thereby accepts just a LateUpdate that follows the destroy call.
  ASSERT_NE(it, calls.end());
  EXPECT_NE(std::find(it, calls.end(), "v:LateUpdate"), calls.end());
  EXPECT_EQ(calls[calls.size() - 2], "v:OnDisable");
  EXPECT_EQ(calls.back(), "v:OnDestroy");
  EXPECT_EQ(world.scene().Find("v"), nullptr);
}

TEST_F(Lifecycle, FindObjectOfTypeHonoursInactive) {
  auto* go = world.scene().CreateObject("a");
  auto* probe = go->AddComponent<Probe>("a");
  go->SetActive(false);
  EXPECT_EQ(world.scene().FindObjectOfType<Probe>(), nullptr);
  EXPECT_EQ(world.scene().FindObjectOfType<Probe>(true), probe);
}

// A search keeps a list per type asked for: components added after it are found, in creation
// order, destroyed ones are not (also through an interface the component type adds).
TEST_F(Lifecycle, FindObjectsOfTypeFollowsComponentsAddedAndDestroyed) {
  // Not related to Behaviour, so a search for it must recognise the component by its actual type.
  struct Marked {
    virtual ~Marked() = default;
  };
  struct MarkedProbe : Probe, Marked {
    using Probe::Probe;
  };
  auto& scene = world.scene();
  // Passing true includes inactive objects. The first call comes before b and c exist, so later
  // calls show whether the kept list is brought up to date.
  auto ids = [&] {
    std::vector<std::string> out;
    for (auto* p : scene.FindObjectsOfType<Probe>(true)) out.push_back(p->id);
    return out;
  };
  auto* a = scene.CreateObject("a")->AddComponent<Probe>("a");
  EXPECT_EQ(ids(), (std::vector<std::string>{"a"}));
  // Asked while there is no match, so the empty answer must not outlive the arrival of b.
  EXPECT_EQ(scene.FindObjectOfType<Marked>(), nullptr);
  auto* b = scene.CreateObject("b")->AddComponent<MarkedProbe>("b");
  scene.CreateObject("c")->AddComponent<Probe>("c");
  EXPECT_EQ(ids(), (std::vector<std::string>{"a", "b", "c"}));
  // The cast adjusts the pointer to the Marked base inside the object, which is the address the
  // search returns.
  EXPECT_EQ(scene.FindObjectOfType<Marked>(), static_cast<Marked*>(b));
  // One goes through its whole object and the other as a lone component; both stay findable until
  // the frame ends.
  scene.Destroy(&a->gameObject());
  scene.Destroy(b);
  EXPECT_EQ(ids(), (std::vector<std::string>{"a", "b", "c"})) << "gone at the end of the frame";
  world.Frame();
  EXPECT_EQ(ids(), (std::vector<std::string>{"c"}));
  EXPECT_EQ(scene.FindObjectOfType<Marked>(), nullptr);
  // Unlike Destroy, this empties the search results without a frame passing.
  scene.Clear();
  EXPECT_TRUE(ids().empty());
  scene.CreateObject("d")->AddComponent<Probe>("d");
  EXPECT_EQ(ids(), (std::vector<std::string>{"d"}));
}

TEST_F(Lifecycle, PrefabAwakesAfterWholeTreeIsBuilt) {
  struct NeedsChild : Behaviour {
    bool sawChild = false;
    void Awake() override { sawChild = transform().Find("child") != nullptr; }
  };
  Prefab::Register("test-tree", [](Scene& s, Transform* parent) {
    auto* root = s.CreateObject("root", parent);
    // Added before the child exists, on purpose: if Awake ran right here, as it does for a plain
    // AddComponent on an active object, sawChild would stay false.
    root->AddComponent<NeedsChild>();
    s.CreateObject("child", &root->transform());
    return root;
  });
  auto* holder = world.scene().CreateObject("holder");
  auto* root = world.scene().Instantiate("test-tree", &holder->transform());
  EXPECT_TRUE(root->GetComponent<NeedsChild>()->sawChild);
  EXPECT_EQ(root->transform().parent(), &holder->transform());
  EXPECT_THROW(world.scene().Instantiate("no-such-prefab"), std::out_of_range);
}

TEST_F(Lifecycle, TimeScaleZeroRunsNoFixedStepAndFreezesScaledTime) {
  auto* go = world.scene().CreateObject("a");
  go->AddComponent<Probe>("a");
  world.Frame();
  Time::SetTimeScale(0);
  float t = Time::time();
  calls.clear();
  world.Frames(5);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "a:FixedUpdate"), 0);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "a:Update"), 5);
  EXPECT_FLOAT_EQ(Time::time(), t);
  // Six frames of 0.02 s, one before the scale was set to zero and five after, give 0.12 s.
  EXPECT_NEAR(Time::unscaledTime(), 0.12f, 1e-5);
  Time::SetTimeScale(2);
  calls.clear();
  world.Frame();  // 0.04 s of scaled time: two fixed steps
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "a:FixedUpdate"), 2);
}
