// The rating request: which matches count, the rising thresholds, and the desktop's dialog.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "game/events/EventQueue.h"
#include "game/events/GameEvent.h"
#include "game/events/Invoker.h"
#include "game/match/Setting.h"
#include "game/review/ReviewClient.h"
#include "game/review/UserReview.h"
#include "game/ui/Controls.h"
#include "support/World.h"

namespace {

namespace m = com::quennerbolt::morvantis;
namespace r = com::quennerbolt::review;
using m::Setting;

// A review flow that answers at once and counts its launches.
class CountingClient : public r::IReviewClient {
 public:
  // The counter belongs to the caller and has to outlive the client; counting through a pointer
  // keeps one total however many clients makeClient builds.
  explicit CountingClient(int* launches, std::string requestError = "")
      : launches_(launches), error_(std::move(requestError)) {}
  void RequestReviewFlow(std::function<void(std::string, r::ReviewInfo)> done) override {
    done(error_, {});
  }
  void LaunchReviewFlow(const r::ReviewInfo&, std::function<void(std::string)> done) override {
    ++*launches_;
    done("");
  }

 private:
  int* launches_;
  std::string error_;
};

struct ReviewWorld {
  testing_support::World world{0.02f};
  r::UserReview* review = nullptr;
  int launches = 0;
  // The bus and the Invoker are created before the review, and two frames run before a test
  // publishes anything. makeClient captures this, so a ReviewWorld has to stay where it was built.
  ReviewWorld() {
    world.scene().CreateObject("EventQueue")->AddComponent<m::EventQueue>();
    world.scene().CreateObject("Invoker")->AddComponent<m::Invoker>();
    review = world.scene().CreateObject("UserReview")->AddComponent<r::UserReview>();
    review->makeClient = [this] { return std::make_unique<CountingClient>(&launches); };
    world.Frames(2);
  }
  // Reports a finished match to the review over the bus, with 0 as the own player. The order
  // matters: publish, wait until the queue is idle, then run frames, so that the settings and the
  // launch counter are up to date when a test reads them.
  void End(int winner, bool terminated = false) {
    auto e = std::make_shared<m::MatchEvent>(m::MatchEventType::MatchEnded);
    e->PlayerId = 0;
    e->Winner = winner;
    e->Terminated = terminated;
    m::Q::Publish(e);
    m::EventQueue::Instance()->WaitUntilIdle();
    world.Frames(4);
  }
};

TEST(UserReview, CountsFromTheFirstVictoryAndAsksAtTheRisingThresholds) {
  ReviewWorld w;
  w.End(1);  // lost before any victory: not counted
  w.End(-1);
  EXPECT_EQ(Setting::Get(Setting::UserReviewEventCount), 0);
  w.End(0);  // the first victory counts as 1
  EXPECT_EQ(Setting::Get(Setting::UserReviewEventCount), 1);
  EXPECT_EQ(Setting::Get(Setting::UserReviewHasVictory), 1);
  w.End(0, true);  // ended by the user: never counted
  EXPECT_EQ(Setting::Get(Setting::UserReviewEventCount), 1);
  // The victory left the count at 1, so nine losses bring it to 10, which reaches the threshold
  // without passing it; the next loss makes 11 and launches.
  for (int i = 0; i < 9; ++i) w.End(1);  // losses count once a victory was had
  EXPECT_EQ(w.launches, 0) << "10 counted matches do not pass the first threshold";
  w.End(1);
  EXPECT_EQ(w.launches, 1) << "the 11th does";
  EXPECT_EQ(Setting::Get(Setting::UserReviewEventCount), 0);
  EXPECT_EQ(Setting::Get(Setting::UserReviewCurrentScale), 1);
  // The launch set the count back to 0 and moved the scale to 1, so counting starts afresh: 100
  // more matches are not enough, the 101st is.
  for (int i = 0; i < 100; ++i) w.review->IncreaseMatchCount(false);
  w.world.Frames(4);
  EXPECT_EQ(w.launches, 1);
  w.review->IncreaseMatchCount(false);
  w.world.Frames(4);
  EXPECT_EQ(w.launches, 2);
  EXPECT_EQ(Setting::Get(Setting::UserReviewCurrentScale), 2);
  for (int i = 0; i < 201; ++i) w.review->IncreaseMatchCount(true);
  w.world.Frames(4);
  EXPECT_EQ(w.launches, 3);
  EXPECT_EQ(Setting::Get(Setting::UserReviewCurrentScale), 2) << "the last threshold stays";
}

TEST(UserReview, AFailedRequestIsLoggedAndNothingIsLaunched) {
  ReviewWorld w;
  w.review->makeClient = [&w] { return std::make_unique<CountingClient>(&w.launches, "NoFlow"); };
  // With a threshold of 0 a single match passes, as 1 > 0, so one call reaches the failing
  // request.
  w.review->askUserScale = {0};
  w.review->IncreaseMatchCount(true);
  w.world.Frames(4);
  EXPECT_EQ(w.world.log().Count(engine::LogLevel::Error, "Error requesting review flow: NoFlow"),
            1u);
  EXPECT_EQ(w.launches, 0);
  EXPECT_EQ(w.world.log().Count("Finish coroutine"), 1u);
}

TEST(ReviewDialog, RateOpensTheProjectPageAndNeverStopsAsking) {
  testing_support::World world{0.02f};
  std::vector<std::string> opened;
  // OpenURL is static and this lambda refers to a local vector, so the test resets it at the end.
  r::DesktopReviewClient::OpenURL = [&](const std::string& url) {
    opened.push_back(url);
    return true;
  };
  r::DesktopReviewClient client(world.scene());
  struct Case {
    const char* control;
    bool opens;
  } cases[] = {{"ReviewRate", true}, {"ReviewLater", false}, {"ReviewNever", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    bool ended = false;
    client.LaunchReviewFlow({}, [&](std::string) { ended = true; });
    world.Frames(2);
    auto* popup = world.scene().Find("ReviewPrompt");
    ASSERT_TRUE(popup && popup->activeSelf());
    auto* button = world.scene().Find(c.control);
    ASSERT_TRUE(button);
    button->GetComponent<engine::ui::Button>()->Press();
    world.Frames(2);
    EXPECT_TRUE(ended);
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
    opened.clear();
  }
  EXPECT_EQ(Setting::Get(Setting::UserReviewNever), 1);
  bool ended = false;
  client.LaunchReviewFlow({}, [&](std::string) { ended = true; });
  // No frame has run since the launch, so the callback must have come within the call itself.
  EXPECT_TRUE(ended) << "after Never the flow ends quietly";
  world.Frames(2);
  // The prompt of the earlier cases may still exist, so a missing object and an inactive one both
  // pass.
  auto* again = world.scene().Find("ReviewPrompt");
  EXPECT_TRUE(!again || !again->activeSelf());
  EXPECT_EQ(r::DesktopReviewClient::ProjectPage(), "https://quennerbolt.example/morvantis");
  r::DesktopReviewClient::OpenURL = nullptr;
}

}  // namespace
