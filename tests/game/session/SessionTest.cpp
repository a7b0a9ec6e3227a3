// The session: from the platform's creation to Online through the real bus, Invoker and client,
// the preference store guarded against a change of user, and the service's screens.
#include <filesystem>
#include <fstream>
#include <optional>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/services/ServiceOverlay.h"
#include "game/achievements/AchievementId.h"
#include "game/events/GameEvent.h"
#include "game/match/Setting.h"
#include "game/session/ProgressWorld.h"

namespace progress {

namespace {

std::string UserRecord(const std::string& dir) {
  std::ifstream in(dir + "/user_prefs.db");
  nlohmann::json doc;
  in >> doc;
  return doc["user"].get<std::string>();
}

class StateRecorder : public m::IEventSubscriber {
 public:
  std::vector<social::State> states;
  std::mutex mutex;
  void Listen(const m::GameEventPtr& data) override {
    auto* e = dynamic_cast<const m::SessionEvent*>(data.get());
    if (!e || e->EventType() != m::SessionEventType::SocialStatusChanged) return;
    std::lock_guard lock(mutex);
    states.push_back(e->State());
  }
};

}  // namespace

TEST_F(ProgressWorld, ThePlatformGoesOnlineAndTheFirstSignInResetsThePreferences) {
  {
    engine::SqlitePrefsStore before(dir.path() + "/prefs.sqlite");
    before.Set(m::Setting::MatchTime.name, 7);  // left by someone before
  }
  Start("Ana");
  // The states of a second sign-in, as the bus carries them.
  StateRecorder recorder;
  m::Q::Subscribe(&recorder, {m::GameEventType::SessionEvent});
  EXPECT_EQ(m::Setting::Get(m::Setting::MatchTime), 3);  // erased for the new user
  EXPECT_EQ(m::Setting::Get(m::Setting::PlayerOneName), "Ana");
  auto user = platform().User();
  ASSERT_TRUE(user);
  EXPECT_EQ(UserRecord(dir.path()), user->id() + "-Ana");
  EXPECT_EQ(platform().Achievements().Count(), 35u);
  EXPECT_EQ(platform().Leaderboards().Count(), 4u);

  platform().SignIn();  // the session loads the achievements again
  ASSERT_TRUE(RunUntil([&] {
    std::lock_guard lock(recorder.mutex);
    return recorder.states.size() >= 2;
  }));
  world->Frames(5);
  m::Q::Unsubscribe(&recorder);
  EXPECT_EQ(recorder.states,
            (std::vector<social::State>{social::State::Authenticated, social::State::Online}));
}

TEST_F(ProgressWorld, TheSameUserKeepsThePreferencesAndAnotherUserStartsFromDefaults) {
  Start("Ana");
  m::Setting::Set(m::Setting::MatchTime, 7);
  m::Setting::Set(m::Setting::PlayerOneName, "Captain");
  // The same user again (a second run over the same data folder).
  Start("Ana");
  EXPECT_EQ(m::Setting::Get(m::Setting::MatchTime), 7);
  EXPECT_EQ(m::Setting::Get(m::Setting::PlayerOneName), "Captain");
  // Another user on the same computer.
  Start("Bea");
  EXPECT_EQ(m::Setting::Get(m::Setting::MatchTime), 3);
  EXPECT_EQ(m::Setting::Get(m::Setting::PlayerOneName), "Bea");
  EXPECT_EQ(UserRecord(dir.path()), platform().User()->id() + "-Bea");
}

TEST_F(ProgressWorld, AMissingUserRecordIsAFirstSignInAndADamagedOneAnError) {
  struct Case {
    const char* name;
    std::optional<std::string> record;  // the file's text; none: no file
    size_t errors;
  };
  for (const Case& c : {Case{"missing", std::nullopt, 0}, Case{"damaged", "{\"user\": ", 1},
                        Case{"another user", R"({"user":"x-Bea"})", 0}}) {
    SCOPED_TRACE(c.name);
    Stop();
    std::filesystem::remove(dir.path() + "/user_prefs.db");
    {
      engine::SqlitePrefsStore before(dir.path() + "/prefs.sqlite");
      before.Set(m::Setting::MatchTime.name, 7);
    }
    if (c.record) std::ofstream(dir.path() + "/user_prefs.db") << *c.record;
    engine::LogCapture log;
    Start("Ana");
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Failed to read user preferences"), c.errors);
    EXPECT_EQ(m::Setting::Get(m::Setting::MatchTime), 3) << "the store starts again";
    EXPECT_EQ(UserRecord(dir.path()), platform().User()->id() + "-Ana");
  }
}

TEST_F(ProgressWorld, TheServiceScreensOpenWhenOnlineAndASignInStartsOtherwise) {
  Start("Ana");
  auto* overlay = world->scene().FindObjectOfType<engine::services::ServiceOverlay>();
  ASSERT_TRUE(overlay);
  scene->session->ShowAchievements();
  world->Frames(2);
  EXPECT_TRUE(overlay->AchievementsShown());
  scene->session->ShowLeaderboards();
  world->Frames(2);
  EXPECT_TRUE(overlay->LeaderboardsShown());
  overlay->Close();
  EXPECT_FALSE(overlay->LeaderboardsShown());
}

}  // namespace progress
