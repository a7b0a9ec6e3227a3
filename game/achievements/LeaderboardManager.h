#pragma once
// Adds up the points the tracked player earns in a match (from the bus's points records) and, when
// the results of a match are shown, posts the player's new totals to the four leaderboards: total
// points and weighted victories, single-player and head-to-head. Totals are cumulative: LoadPlayer
// reads the player's current values from the service after sign-in.
//
// The results panel calls, on the main loop, once per finished match:
//   LeaderboardManager::Instance()->Post();
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/tasks/Tasks.h"
#include "game/events/EventQueue.h"
#include "game/match/MatchMode.h"

namespace com::quennerbolt::social {
class ISocialPlatform;
class ILeaderboard;
}  // namespace com::quennerbolt::social

namespace com::quennerbolt::morvantis {

class LeaderboardManager : public engine::Behaviour, public IEventSubscriber {
 public:
  // The manager created last (cleared when it is destroyed).
  static LeaderboardManager* Instance();

  void Awake() override;
  void OnDestroy() override;
  void Listen(const GameEventPtr& data) override;

  // Starts loading the player's totals in the background; returns at once (the task is returned
  // for tests and tools).
  engine::Task LoadPlayer();
  // Main loop, after the results of a match are shown: posts the new totals of its mode. Returns
  // the posting tasks (nobody needs to wait for them: the adapter logs a failure).
  std::vector<engine::Task> Post();

  // Read-outs for the results panel, tools and tests.
  int64_t currentScore() const { return currentScore_.load(); }
  bool Loaded() const;
  std::array<int64_t, 4> userScore() const;

 private:
  std::atomic<int64_t> currentScore_{0};
  std::atomic<int32_t> cpuLevel{0};
  std::atomic<int32_t> playerId{-1};
  std::atomic<morvantis::PlayerMode> playerMode{morvantis::PlayerMode::SinglePlayer};
  // What the loading replaces, together under one lock; shared with the loading task, which may
  // outlive the component.
  struct Boards {
    std::mutex mutex;
    std::shared_ptr<social::ISocialPlatform> platform;
    std::array<std::shared_ptr<social::ILeaderboard>, 2> singlePlayerBoards;
    std::array<std::shared_ptr<social::ILeaderboard>, 2> twoPlayerBoards;
    std::shared_ptr<std::array<int64_t, 4>> userScore;
  };
  std::shared_ptr<Boards> boards_ = std::make_shared<Boards>();
};

}  // namespace com::quennerbolt::morvantis
