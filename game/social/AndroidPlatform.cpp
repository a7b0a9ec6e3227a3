/*
 * Carries the connection to the game service through its states: activation leads to Offline, a
 * successful sign-in to Authenticated and loaded achievements to Online, which flushing and the
 * native screens require. Init, SignIn and LoadAchievements only queue their work for the main
 * loop, while LoadLeaderboards runs as a background task. Activation has to come first, because
 * the later steps need the client it stores. The client and the user are shared between threads
 * under one mutex, and the state is atomic.
 */
#include "game/social/AndroidPlatform.h"

#include <chrono>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/resources/Resources.h"
#include "game/events/EventQueue.h"
#include "game/events/Invoker.h"

namespace com::quennerbolt::social {

namespace m = com::quennerbolt::morvantis;
using engine::Log;

// Throws when the catalogue resource is missing; Activate catches that and reports NotSupported.
ServiceClient::Options AndroidPlatform::ClientOptions() {
  ServiceClient::Options options;
  const std::string name = "services/catalogue";
  auto text = engine::Resources::Load(name);
  if (!text) throw std::runtime_error("missing resource " + name);
  options.catalogue = engine::services::ServiceCatalogue::Parse(*text, name + ".json");
  options.storePath = engine::Platform::DataPath() + "/services.sqlite";
  options.language = engine::services::SystemLanguageCode();
  return options;
}

std::shared_ptr<IUser> AndroidPlatform::User() const {
  std::lock_guard lock(mutex_);
  return user_;
}

std::shared_ptr<ServiceClient> AndroidPlatform::Client() const {
  std::lock_guard lock(mutex_);
  return platform_;
}

// The state is stored before the event goes out, so a subscriber that asks State() does not find
// the previous one.
void AndroidPlatform::SetState(social::State value) {
  status.store(value);
  m::Q::Publish(std::make_shared<m::SessionEvent>(m::SessionEventType::SocialStatusChanged, value));
}

void AndroidPlatform::Init() {
  auto self = shared_from_this();
  m::I::Add([self] { self->Activate(); }, 0, true);
}

void AndroidPlatform::Activate() {
  Log::Info("Initializing Play Games Platform");
  try {
    auto options = ClientOptions();
    auto client = ServiceClient::Current();
    // One client per process, as the library keeps one; a client over another store is replaced.
    if (!client || client->store().path() != options.storePath)
      client = ServiceClient::Activate(std::move(options));
    {
      // The client is in place before Offline is published, so a listener that reacts by signing
      // in finds it. The lock covers the assignment alone.
      std::lock_guard lock(mutex_);
      platform_ = client;
    }
    Log::Info("Platform activated");
    SetState(social::State::Offline);
  } catch (const std::exception& e) {
    Log::Error(std::string("Init Play Games Failed: ") + e.what());
    SetState(social::State::NotSupported);
    Log::Error("Play Games Not Supported");
  }
}

void AndroidPlatform::SignIn() {
  auto self = shared_from_this();
  m::I::Add([self] { self->SignInNow(); }, 0, true);
}

void AndroidPlatform::SignInNow() {
  auto client = Client();
  // Leaves the state unchanged and publishes nothing.
  if (!client) return;  // not activated
  try {
    auto self = shared_from_this();
    client->Authenticate([self, client](engine::services::SignInStatus status) {
      Log::Info("Sign in status: " + std::string(engine::services::ToString(status)));
      switch (status) {
        case engine::services::SignInStatus::Success: {
          // The case's braces end this lock before SetState runs, so the event is published
          // without the mutex held, and User() already returns the new user by then.
          std::lock_guard lock(self->mutex_);
          self->user_ = std::make_shared<social::User>(client);
        }
          self->SetState(social::State::Authenticated);
          break;
        case engine::services::SignInStatus::InternalError:
          self->SetState(social::State::Failed);
          break;
        case engine::services::SignInStatus::Canceled:
          self->SetState(social::State::Canceled);
          break;
      }
    });
  } catch (const std::exception& e) {
    Log::Error(std::string("Sign in failure: ") + e.what() + "\n" + typeid(e).name());
  }
}

void AndroidPlatform::LoadAchievements() {
  auto self = shared_from_this();
  m::I::Add([self] { self->LoadAchievementsNow(); }, 0, true);
}

void AndroidPlatform::LoadAchievementsNow() {
  auto client = Client();
  if (!client) return;
  try {
    auto self = shared_from_this();
    client->LoadAchievements(
        [self, client](bool ok, std::vector<engine::services::AchievementRecord> list) {
          if (!ok) {
            // The service refused (no user signed in): the state stays, nothing is replaced.
            Log::Error("Failed to load achievements: the service refused the request\n");
            return;
          }
          // Every handle is stored before Online is published, so listeners can look them up right
          // away. An empty list also leads to Online.
          for (auto& record : list)
            self->achievements_.AddAchievement(
                std::make_shared<Achievement>(client, std::move(record)));
          self->SetState(social::State::Online);
        });
  } catch (const std::exception& e) {
    Log::Error(std::string("Failed to load achievements: ") + e.what() + "\n" + typeid(e).name());
  }
}

engine::Task AndroidPlatform::LoadLeaderboards(std::vector<std::string> ids) {
  auto self = shared_from_this();
  return engine::Task::Run([self, ids = std::move(ids)] {
    // One load at a time, since each clears and refills the same dictionary.
    std::lock_guard serial(self->loadLeaderboards);
    auto client = self->Client();
    // Thrown inside the task, not to the caller of LoadLeaderboards.
    if (!client) throw std::runtime_error("the service is not activated");
    std::vector<std::shared_ptr<Leaderboard>> handles;
    {
      // Held from clearing to copying, so others using this lock never meet a half-filled
      // dictionary. The mutex is recursive, so the dictionary's methods may lock it again. It ends
      // before the slow loads, which work on the copied handles.
      std::lock_guard lock(self->leaderboards_.Lock());
      self->leaderboards_.Clear();
      for (const auto& id : ids)
        self->leaderboards_.Set(id, std::make_shared<Leaderboard>(client, id));
      for (auto& board : self->leaderboards_.Values())
        handles.push_back(std::static_pointer_cast<Leaderboard>(board));
    }
    // One handle after the other, each waiting for the main loop; the main loop is never blocked.
    for (auto& handle : handles) handle->LoadCurrentNow();
  });
}

// Outside Online nothing is sent and the achievements keep their pending steps and marks, so a
// later call can still send them.
void AndroidPlatform::Flush() {
  if (status.load() != social::State::Online) return;
  for (auto& achievement : achievements_.Values())
    if (achievement->updated()) achievement->Flush();
}

void AndroidPlatform::ShowNativeAchievements() {
  if (status.load() != social::State::Online) return;
  if (auto client = Client()) client->ShowAchievements();
}

void AndroidPlatform::ShowNativeLeaderboard(const std::string& id) {
  // Needs Online, so a signed-in user whose achievements have not loaded yet gets no screen.
  if (status.load() != social::State::Online) return;
  if (auto client = Client()) client->ShowLeaderboards(id);
}

}  // namespace com::quennerbolt::social
