/*
 * Reacts to session events from the queue and drives the social platform through its states: the
 * platform is stored and initialised once announced, an offline one is asked to sign in, an
 * authenticated one goes through the user check and loading, and an online one has its rules
 * validated. The loading mutex keeps sign-ins apart, while mutex_ is held just long enough to copy
 * or swap the two shared pointers. The user check compares a small JSON record on disk with the
 * current user.
 */
#include "game/session/SessionManager.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/achievements/LeaderboardManager.h"
#include "game/achievements/LocalAchievements.h"
#include "game/events/GameEvent.h"
#include "game/events/Invoker.h"
#include "game/match/Setting.h"
#include "game/social/ISocialPlatform.h"

namespace com::quennerbolt::morvantis::session {

using engine::Log;
using social::State;

namespace {
std::atomic<SessionManager*> instance{nullptr};
}

SessionManager* SessionManager::Instance() { return instance.load(); }

std::string SessionManager::UserText(const std::string& id, const std::string& name) {
  // Id 42 with the name Ann gives 42-Ann, so a changed display name under the same id also counts
  // as a different user.
  return id + "-" + name;
}

void SessionManager::Awake() {
  instance.store(this);
  userPrefFilename = engine::Platform::DataPath() + Constants::UserPreferences;
  leaderboards = gameObject().GetComponent<LeaderboardManager>();
  // Subscribed before the platform is created, so that an announcement sent during the creation is
  // not missed.
  Q::Subscribe(this, {GameEventType::SessionEvent});
  social::PlatformSelector::CreateInstance();
}

void SessionManager::OnDestroy() {
  Q::Unsubscribe(this);
  std::shared_ptr<LocalAchievements> rules;
  {
    std::lock_guard lock(mutex_);
    // Taken out under the lock but disposed after it, so Dispose does not run while mutex_ is held
    // here.
    rules = std::move(localAchievements);
  }
  if (rules) rules->Dispose();
  SessionManager* self = this;
  // Clears the global pointer only if it still points here; a manager that woke later stays
  // registered.
  instance.compare_exchange_strong(self, nullptr);
}

std::shared_ptr<social::ISocialPlatform> SessionManager::Platform() const {
  std::lock_guard lock(mutex_);
  return platform_;
}

void SessionManager::SetPlatform(std::shared_ptr<social::ISocialPlatform> platform) {
  std::lock_guard lock(mutex_);
  platform_ = std::move(platform);
}

std::shared_ptr<LocalAchievements> SessionManager::Achievements() const {
  std::lock_guard lock(mutex_);
  return localAchievements;
}

void SessionManager::Listen(const GameEventPtr& data) {
  auto* e = dynamic_cast<const SessionEvent*>(data.get());
  if (!e) return;
  if (e->EventType() == SessionEventType::PlatformInstantiated) {
    Log::Info("Platform Instantiated; Init");
    auto platform = social::PlatformSelector::Instance();
    // Stored before Init, because a status change handled while the stored platform is null is
    // dropped.
    SetPlatform(platform);
    if (platform) platform->Init();
    return;
  }
  if (e->EventType() != SessionEventType::SocialStatusChanged) return;
  auto platform = Platform();
  if (!platform) return;
  switch (e->State()) {
    case State::Offline:
      platform->SignIn();
      break;
    case State::Authenticated:
      Authenticated();
      break;
    case State::Online:
      Log::Info("Validate achievements rules");
      if (auto rules = Achievements()) rules->ValidateRules();
      break;
    default:
      break;
  }
}

void SessionManager::Authenticated() {
  // Held for the whole sign-in so that two never interleave. It can't be mutex_, which Platform()
  // locks again below.
  std::lock_guard lock(loading);
  auto platform = Platform();
  auto user = platform->User();
  std::string current = user ? UserText(user->id(), user->userName()) : std::string();
  // 1. A different user (or none recorded) starts from an empty preference store.
  if (ReadUserRecord() != current) {
    I::Add([] { engine::Prefs::DeleteAll(); }, 0, true);
    WriteUserRecord(current);
  }
  // 2. New rules for this sign-in; the rules of an earlier one leave the bus, so no progress is
  // counted twice.
  auto rules = LocalAchievements::Create(platform);
  std::shared_ptr<LocalAchievements> previous;
  {
    std::lock_guard guard(mutex_);
    previous = std::exchange(localAchievements, rules);
  }
  if (previous) previous->Dispose();
  // 3. and 4.
  platform->LoadAchievements();
  if (leaderboards) leaderboards->LoadPlayer();
  // 5. The player's service name as player one's name, unless one is set.
  std::string name = user ? user->userName() : std::string();
  I::Add(
      [name] {
        // Checked when the queued function runs, not when it is queued, so a name set in between
        // is kept.
        if (Setting::Get(Setting::PlayerOneName).empty())
          Setting::Set(Setting::PlayerOneName, name);
      },
      0, true);
}

std::string SessionManager::ReadUserRecord() const {
  // No record yet (the first sign-in over this data folder) is no failure: a different user.
  std::error_code error;
  // When the check itself fails, error is set and the read below is still tried, which logs if the
  // file can't be opened.
  if (!std::filesystem::exists(userPrefFilename, error) && !error) {
    Log::Info("No user record yet: a first sign-in here");
    return {};
  }
  try {
    std::ifstream in(userPrefFilename, std::ios::binary);
    if (!in) throw std::runtime_error("missing");
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    if (s.rfind("\xEF\xBB\xBF", 0) == 0) s.erase(0, 3);  // a UTF-8 byte-order mark
    auto doc = nlohmann::json::parse(s);
    if (doc.is_object() && doc.contains("user") && doc["user"].is_string())
      return doc["user"].get<std::string>();
    // Valid JSON without a text user also counts as no record, but logs nothing.
    return {};
  } catch (const std::exception&) {
    Log::Error("Failed to read user preferences");
    return {};
  }
}

void SessionManager::WriteUserRecord(const std::string& user) const {
  nlohmann::json doc = {{"user", user}};
  std::ofstream out(userPrefFilename, std::ios::binary | std::ios::trunc);
  out << doc.dump();
  // Closed before the test, since buffered text may fail only when it is flushed.
  out.close();
  if (!out) Log::Error("Failed to write user preferences");
}

void SessionManager::ShowLeaderboards() {
  auto platform = Platform();
  if (!platform) return;
  if (platform->State() == State::Online)
    platform->ShowNativeLeaderboard("");
  else
    platform->SignIn();
}

void SessionManager::ShowAchievements() {
  auto platform = Platform();
  if (!platform) return;
  if (platform->State() == State::Online)
    platform->ShowNativeAchievements();
  else
    platform->SignIn();
}

}  // namespace com::quennerbolt::morvantis::session
