// The platform layer on its own: the selector's announcement, Active only when online, the
// dictionaries, and the adapter's activation failing on a device without the service.
#include <gtest/gtest.h>

#include "engine/platform/Platform.h"
#include "engine/resources/Resources.h"
#include "engine/services/GameServiceClient.h"
#include "engine/services/ServiceOverlay.h"
#include "game/events/EventQueue.h"
#include "game/events/GameEvent.h"
#include "game/events/Invoker.h"
#include "game/social/AndroidPlatform.h"
#include "support/World.h"

namespace {

namespace m = com::quennerbolt::morvantis;
namespace social = com::quennerbolt::social;
using social::State;

// Keeps the type and state of every session event it hears, in order of arrival. The mutex guards
// the vector, which Listen appends to and BusWorld::Events copies.
class Recorder : public m::IEventSubscriber {
 public:
  std::mutex mutex;
  std::vector<std::pair<m::SessionEventType, State>> events;
  void Listen(const m::GameEventPtr& data) override {
    // An event of another class casts to null here and is dropped, so a test compares session
    // events alone.
    auto* e = dynamic_cast<const m::SessionEvent*>(data.get());
    std::lock_guard lock(mutex);
    if (e) events.emplace_back(e->EventType(), e->State());
  }
};

// A world with an event queue, its invoker and the overlay that brings the service's answers. The
// selector and the service client are static and outlast this object, so both ends of its life
// reset them.
struct BusWorld {
  testing_support::World world{0.02f};
  testing_support::TempDir dir;
  Recorder recorder;
  BusWorld() {
    engine::Platform::SetDataPath(dir.path());
    // A client left active by an earlier test would let a platform start out connected, so it goes
    // before the scene is built.
    engine::services::GameServiceClient::Deactivate();
    world.scene().CreateObject("EventQueue")->AddComponent<m::EventQueue>();
    world.scene().CreateObject("Invoker")->AddComponent<m::Invoker>();
    // Delivers the service's answers every frame.
    world.scene().CreateObject("GameService")->AddComponent<engine::services::ServiceOverlay>();
    world.Frames(1);
    m::Q::Subscribe(&recorder, {m::GameEventType::SessionEvent});
  }
  // The body runs before the members are destroyed: the recorder leaves the bus while it still
  // exists, and the static selector and client are emptied for the next test.
  ~BusWorld() {
    m::Q::Unsubscribe(&recorder);
    social::PlatformSelector::SetInstance(nullptr);
    engine::services::GameServiceClient::Deactivate();
  }
  // Waits for the queue to drain first, so that an event raised just before the call is in the
  // copy. The caller gets its own vector and needs no lock.
  std::vector<std::pair<m::SessionEventType, State>> Events() {
    m::EventQueue::Instance()->WaitUntilIdle();
    std::lock_guard lock(recorder.mutex);
    return recorder.events;
  }
};

// A handle without a client: only its identifier and title matter to the dictionary, the other
// fields are fillers.
class FakeAchievement : public social::Achievement {
 public:
  FakeAchievement(std::string id, std::string title)
      : social::Achievement(nullptr, {id, title, "", "", 0, false, false, false, 0, 1, 0, 0}) {}
};

TEST(PlatformSelector, AnnouncesEveryInstanceAndIsActiveOnlyOnline) {
  BusWorld w;
  social::PlatformSelector::SetInstance(nullptr);
  EXPECT_FALSE(social::PlatformSelector::Active());
  auto platform = std::make_shared<social::AndroidPlatform>();
  social::PlatformSelector::SetInstance(platform);
  EXPECT_FALSE(social::PlatformSelector::Active()) << "NotInitialized";
  platform->SignIn();  // before activation: nothing happens
  // Frames pass before the real activation, so an answer to the early sign-in would have time to
  // show up as an extra event.
  w.world.Frames(3);
  platform->Init();
  w.world.Frames(3);
  platform->SignIn();
  w.world.Frames(3);
  EXPECT_EQ(platform->State(), State::Authenticated);
  EXPECT_FALSE(social::PlatformSelector::Active()) << "Authenticated is not Online";
  platform->LoadAchievements();
  w.world.Frames(3);
  EXPECT_TRUE(social::PlatformSelector::Active());
  using T = m::SessionEventType;
  // The two instantiations are SetInstance(nullptr), announced as NotInitialized too, and
  // SetInstance(platform). Init, the second SignIn and LoadAchievements then give one status
  // change each; the early SignIn gives none.
  EXPECT_EQ(w.Events(),
            (std::vector<std::pair<T, State>>{{T::PlatformInstantiated, State::NotInitialized},
                                              {T::PlatformInstantiated, State::NotInitialized},
                                              {T::SocialStatusChanged, State::Offline},
                                              {T::SocialStatusChanged, State::Authenticated},
                                              {T::SocialStatusChanged, State::Online}}));
}

TEST(PlatformSelector, WithoutTheServiceActivationEndsNotSupportedAndScreensDoNothing) {
  BusWorld w;
  std::string assets = engine::Resources::Root();
  engine::Resources::SetRoot(w.dir.path());  // no catalogue: the service cannot be set up
  auto platform = std::make_shared<social::AndroidPlatform>();
  platform->Init();
  w.world.Frames(3);
  // The root is shared by the whole program, so it goes back before the checks, once the
  // activation has failed.
  engine::Resources::SetRoot(assets);
  EXPECT_EQ(platform->State(), State::NotSupported);
  EXPECT_EQ(w.world.log().Count(engine::LogLevel::Error, "Play Games Not Supported"), 1u);
  // These calls pass by returning quietly. The sign-in gets frames for an answer, and the state
  // must still be NotSupported after them.
  platform->ShowNativeAchievements();
  platform->ShowNativeLeaderboard("");
  platform->SignIn();
  w.world.Frames(3);
  EXPECT_EQ(platform->State(), State::NotSupported);
}

TEST(AchievementDictionary, AnIdentifierHoldsOneHandleAndUnknownOnesFail) {
  social::AchievementDictionary d;
  d.AddAchievement(std::make_shared<FakeAchievement>("a", "first"));
  // The same identifier again replaces the handle: the count stays 1 and the title read back is
  // the later one. For an unknown identifier At throws while Find returns null.
  d.AddAchievement(std::make_shared<FakeAchievement>("a", "second"));
  EXPECT_EQ(d.Count(), 1u);
  EXPECT_EQ(d.At("a")->title(), "second");
  EXPECT_THROW(d.At("b"), std::out_of_range);
  EXPECT_EQ(d.Find("b"), nullptr);
}

}  // namespace
