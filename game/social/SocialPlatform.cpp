/*
 * Turns social session states into text, keeps achievements and leaderboards by id, and holds the
 * process-wide social platform. The dictionaries take their mutex around each use of the container
 * and hand out shared pointers, so an entry a caller still holds outlives Clear. CreateInstance
 * goes through SetInstance, which stores the platform and then publishes an event; until one is
 * stored, Instance returns null and Active is false.
 */
#include <stdexcept>

#include "game/events/EventQueue.h"
#include "game/social/AndroidPlatform.h"
#include "game/social/ISocialPlatform.h"

namespace com::quennerbolt::social {

std::string_view ToString(State state) {
  switch (state) {
    case State::NotInitialized:
      return "NotInitialized";
    case State::Initialized:
      return "Initialized";
    case State::Offline:
      return "Offline";
    case State::Authenticated:
      return "Authenticated";
    case State::Online:
      return "Online";
    case State::Canceled:
      return "Canceled";
    case State::Failed:
      return "Failed";
    case State::NotSupported:
      return "NotSupported";
  }
  // The switch has no default, so a value outside the listed cases ends here and reads as
  // NotInitialized.
  return "NotInitialized";
}

std::shared_ptr<IAchievement> AchievementDictionary::At(const std::string& id) const {
  auto found = Find(id);
  if (!found) throw std::out_of_range("no achievement " + id);
  return found;
}
std::shared_ptr<IAchievement> AchievementDictionary::Find(const std::string& id) const {
  std::lock_guard lock(mutex_);
  auto it = map_.find(id);
  return it == map_.end() ? nullptr : it->second;
}
void AchievementDictionary::AddAchievement(std::shared_ptr<IAchievement> achievement) {
  std::lock_guard lock(mutex_);
  // The key is the achievement's own id, so a second one with the same id replaces the first. The
  // pointer must not be null, as it is dereferenced here.
  std::string id = achievement->id();
  map_[id] = std::move(achievement);
}
std::vector<std::shared_ptr<IAchievement>> AchievementDictionary::Values() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<IAchievement>> out;
  for (auto& [id, a] : map_) out.push_back(a);
  return out;
}
size_t AchievementDictionary::Count() const {
  std::lock_guard lock(mutex_);
  return map_.size();
}
void AchievementDictionary::Clear() {
  std::lock_guard lock(mutex_);
  map_.clear();
}

std::shared_ptr<ILeaderboard> LeaderboardDictionary::At(const std::string& id) const {
  auto found = Find(id);
  // Only the pointer is tested, so an id stored with a null board throws just like an unknown one.
  if (!found) throw std::out_of_range("no leaderboard " + id);
  return found;
}
std::shared_ptr<ILeaderboard> LeaderboardDictionary::Find(const std::string& id) const {
  std::lock_guard lock(mutex_);
  for (auto& [key, board] : items_)
    if (key == id) return board;
  return nullptr;
}
void LeaderboardDictionary::Set(const std::string& id, std::shared_ptr<ILeaderboard> board) {
  std::lock_guard lock(mutex_);
  // A known id keeps its place in Values and only its board changes: setting a, b and a again
  // leaves the order a, b.
  for (auto& [key, existing] : items_)
    if (key == id) {
      existing = std::move(board);
      return;
    }
  items_.emplace_back(id, std::move(board));
}
std::vector<std::shared_ptr<ILeaderboard>> LeaderboardDictionary::Values() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<ILeaderboard>> out;
  for (auto& [key, board] : items_) out.push_back(board);
  return out;
}
size_t LeaderboardDictionary::Count() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}
void LeaderboardDictionary::Clear() {
  std::lock_guard lock(mutex_);
  items_.clear();
}

namespace {
std::mutex& SelectorMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<ISocialPlatform>& SelectorInstance() {
  static std::shared_ptr<ISocialPlatform> instance;
  return instance;
}
}  // namespace

std::shared_ptr<ISocialPlatform> PlatformSelector::Instance() {
  std::lock_guard lock(SelectorMutex());
  return SelectorInstance();
}

void PlatformSelector::SetInstance(std::shared_ptr<ISocialPlatform> platform) {
  {
    // The lock ends before Publish, because a subscriber that ran inside it and called Instance
    // would lock the same non-recursive mutex again.
    std::lock_guard lock(SelectorMutex());
    SelectorInstance() = std::move(platform);
  }
  using namespace com::quennerbolt::morvantis;
  Q::Publish(std::make_shared<SessionEvent>(SessionEventType::PlatformInstantiated,
                                            State::NotInitialized));
}

bool PlatformSelector::Active() {
  // The local shared pointer keeps the platform alive through the State call even if another
  // thread replaces the instance meanwhile.
  auto platform = Instance();
  return platform && platform->State() == State::Online;
}

void PlatformSelector::CreateInstance() { SetInstance(std::make_shared<AndroidPlatform>()); }

}  // namespace com::quennerbolt::social
