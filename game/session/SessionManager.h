#pragma once
// Runs the game service for the whole game: creates the platform, answers its state changes (sign
// in when offline, load achievements and leaderboards when authenticated, validate the achievement
// rules when online), guards the preference store against a change of signed-in user, and opens
// the service's own screens.
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/GameObject.h"
#include "game/events/EventQueue.h"

namespace com::quennerbolt::social {
class ISocialPlatform;
}

namespace com::quennerbolt::morvantis {
class LeaderboardManager;
class LocalAchievements;
}  // namespace com::quennerbolt::morvantis

namespace com::quennerbolt::morvantis::session {

class SessionManager : public engine::Behaviour, public IEventSubscriber {
 public:
  // The session manager created last (cleared when it is destroyed).
  static SessionManager* Instance();

  void Awake() override;
  void OnDestroy() override;
  void Listen(const GameEventPtr& data) override;

  std::shared_ptr<social::ISocialPlatform> Platform() const;
  void SetPlatform(std::shared_ptr<social::ISocialPlatform> platform);
  // Main loop: the service's screen of every leaderboard when online, otherwise a sign-in.
  void ShowLeaderboards();
  // Main loop: the service's achievements screen when online, otherwise a sign-in.
  void ShowAchievements();
  // The rules of the current sign-in (nullptr before the first).
  std::shared_ptr<LocalAchievements> Achievements() const;

  // The user record: the signed-in user's identifier, "-", and the display name.
  static std::string UserText(const std::string& id, const std::string& name);

 private:
  void Authenticated();
  std::string ReadUserRecord() const;
  void WriteUserRecord(const std::string& user) const;

  std::mutex loading;
  std::string userPrefFilename;
  LeaderboardManager* leaderboards = nullptr;
  mutable std::mutex mutex_;  // guards the two below
  std::shared_ptr<LocalAchievements> localAchievements;
  std::shared_ptr<social::ISocialPlatform> platform_;
};

}  // namespace com::quennerbolt::morvantis::session
