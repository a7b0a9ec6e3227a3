// Progress counted while the service did not hear of it is sent when the platform comes online,
// and the adapter's handles send steps at once or at the next flush.
#include "game/achievements/AchievementId.h"
#include "game/match/Setting.h"
#include "game/session/ProgressWorld.h"
#include "game/social/AndroidPlatform.h"

namespace progress {

namespace {
engine::services::AchievementRecord Record(const std::string& id) {
  for (auto& a : engine::services::GameServiceClient::Current()->Achievements())
    if (a.id == id) return a;
  return {};
}
}  // namespace

TEST_F(ProgressWorld, CountersKeptOfflineReachTheServiceWhenItComesOnline) {
  Start("Ana");
  Stop();
  {
    // Wins and goals counted while the service was away (the counters are the rules' own).
    engine::SqlitePrefsStore prefs(dir.path() + "/prefs.sqlite");
    prefs.Set(m::Setting::SinglePlayerVictories.name, 7);
    prefs.Set(m::Setting::SinglePlayerGoals.name, 3);
  }
  Start("Ana");
  ASSERT_TRUE(RunUntil([] { return Record(m::AchievementId::Tenth).currentSteps == 7; }));
  EXPECT_TRUE(Record(m::AchievementId::Fifth).completed);
  EXPECT_EQ(Record(m::AchievementId::Fiftieth).currentSteps, 7);
  EXPECT_EQ(Record(m::AchievementId::PullAFifty).currentSteps, 3);
  // The service's count wins when it is higher: the counter follows it.
  engine::services::GameServiceClient::Current()->SetStepsAtLeast(m::AchievementId::PullAFifty, 20,
                                                                  nullptr);
  world->Frames(2);
  Start("Ana");
  ASSERT_TRUE(RunUntil([] { return m::Setting::Get(m::Setting::SinglePlayerGoals) == 20; }));
}

TEST_F(ProgressWorld, HandlesSendStepsThatCompleteAtOnceAndKeepTheRestForTheFlush) {
  Start("Ana");
  auto client = engine::services::GameServiceClient::Current();
  struct Case {
    std::string id;  // an achievement of `total` steps, brought to 3 first
    int total;
    int sentAtOnce;  // steps the service has after two Increment(1), before any flush
  } cases[] = {{m::AchievementId::Fifth, 5, 5}, {m::AchievementId::Tenth, 10, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    client->SetStepsAtLeast(c.id, 3, nullptr);
    world->Frames(2);
    // A handle made from the service's record, as the loading makes them.
    auto handle = std::make_shared<social::Achievement>(client, Record(c.id));
    ASSERT_EQ(handle->current(), 3);
    EXPECT_EQ(handle->total(), c.total);
    handle->Increment(1);
    handle->Increment(1);
    world->Frames(4);
    EXPECT_EQ(Record(c.id).currentSteps, c.sentAtOnce);
    EXPECT_EQ(handle->updated(), c.sentAtOnce == 3);
    handle->Flush();
    world->Frames(4);
    EXPECT_EQ(Record(c.id).currentSteps, 5);
    EXPECT_EQ(handle->current(), 5);
    EXPECT_FALSE(handle->updated());
  }
}

}  // namespace progress
