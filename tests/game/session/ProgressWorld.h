#pragma once
// A match scene with the game service running over a store in a temporary data folder, signed in
// as a named user.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <string>

#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/GameServiceClient.h"
#include "game/achievements/LeaderboardManager.h"
#include "game/achievements/LocalAchievements.h"
#include "game/match/MatchController.h"
#include "game/scene/MatchScene.h"
#include "game/session/SessionManager.h"
#include "game/social/ISocialPlatform.h"
#include "support/World.h"

namespace progress {

namespace m = com::quennerbolt::morvantis;
namespace social = com::quennerbolt::social;

class ProgressWorld : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::unique_ptr<testing_support::World> world;
  std::unique_ptr<m::scene::MatchScene> scene;

  void SetUp() override { engine::Platform::SetDataPath(dir.path()); }
  void TearDown() override {
    Stop();
    engine::services::LocalAccount::SetUserName("");
  }

  // Builds the scene as `user` and runs frames until the platform is online and the totals are
  // loaded.
  void Start(const std::string& user, const m::scene::MatchSceneOptions& base = {}) {
    Stop();
    engine::services::LocalAccount::SetUserName(user);
    world = std::make_unique<testing_support::World>(0.02f);
    // The preferences live in the data folder, as in the game, so a second start sees them.
    engine::Prefs::Use(std::make_unique<engine::SqlitePrefsStore>(dir.path() + "/prefs.sqlite"));
    auto options = base;
    options.gameService = true;
    scene = std::make_unique<m::scene::MatchScene>(world->engine(), options);
    ASSERT_TRUE(RunUntil([&] {
      auto rules = scene->session->Achievements();
      return social::PlatformSelector::Active() && scene->leaderboards->Loaded() && rules &&
             rules->initialized();
    })) << "the platform did not come online";
  }
  void Stop() {
    scene.reset();
    world.reset();
    engine::Task::WaitAll();
    engine::services::GameServiceClient::Deactivate();
  }
  // Runs frames until `done` holds, for at most `seconds` of real time: background tasks (the
  // service's answers, the rules) need real time, however fast the frames go.
  bool RunUntil(const std::function<bool()>& done, double seconds = 20) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      world->Frame();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  social::ISocialPlatform& platform() { return *social::PlatformSelector::Instance(); }
};

}  // namespace progress
