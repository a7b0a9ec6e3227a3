#include "app/sim/LocalPlayer.h"

#include <chrono>
#include <functional>
#include <thread>

#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/GameServiceClient.h"
#include "game/achievements/LeaderboardManager.h"
#include "game/achievements/LocalAchievements.h"
#include "game/events/EventQueue.h"
#include "game/events/Invoker.h"
#include "game/scene/MatchScene.h"
#include "game/session/SessionManager.h"
#include "game/social/ISocialPlatform.h"

namespace sim {

namespace m = com::quennerbolt::morvantis;

namespace {

// Frames until `done`, for at most `seconds` of real time (the service's work needs real time on
// background threads, however fast the frames go).
bool RunUntil(engine::Engine& engine, float frame, const std::function<bool()>& done,
              double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    engine.Tick(frame);
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return true;
}

// Runs frames until `done` holds both before and after a few more frames (an Invoker action of
// delay 0 runs in the second frame after it was added, its service answer in the next).
bool Settle(engine::Engine& engine, float frame, const std::function<bool()>& done) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!RunUntil(engine, frame, done, 30)) return false;
    for (int i = 0; i < 4; ++i) engine.Tick(frame);
    if (done()) return true;
  }
  return false;
}

}  // namespace

LocalPlayer::LocalPlayer() {
  engine::Prefs::Use(
      std::make_unique<engine::SqlitePrefsStore>(engine::Platform::DataPath() + "/prefs.sqlite"));
}

bool LocalPlayer::WaitUntilOnline(engine::Engine& engine, m::scene::MatchScene& s, float frame) {
  return RunUntil(
             engine, frame,
             [&] {
               auto rules = s.session->Achievements();
               return com::quennerbolt::social::PlatformSelector::Active() &&
                      s.leaderboards->Loaded() && rules && rules->initialized();
             },
             30) &&
         Settle(engine, frame, [] { return true; });
}

long long LocalPlayer::Finish(engine::Engine& engine, m::scene::MatchScene& s, float frame) {
  s.bus->WaitUntilIdle(10);
  auto rules = s.session->Achievements();
  auto client = engine::services::GameServiceClient::Current();
  // Nothing left: the rules' records, the awards they cause on the bus and the service's answers
  // (each can start another, so all are checked together, again after the frames that run the
  // Invoker's actions they queued).
  auto settled = [&] {
    return s.bus->WaitUntilIdle(5) && (!rules || rules->Idle()) && s.bus->WaitUntilIdle(5) &&
           (!client || client->PendingAnswers() == 0);
  };
  Settle(engine, frame, settled);
  auto posts = s.leaderboards->Post();
  Settle(engine, frame, [&] {
    for (auto& t : posts)
      if (!t.IsCompleted()) return false;
    return settled();
  });
  return s.leaderboards->currentScore();
}

}  // namespace sim
