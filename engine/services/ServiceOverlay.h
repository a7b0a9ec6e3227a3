#pragma once
// The game service's presence in the running scene: it delivers the client's answers once per
// frame (the library's callbacks on the main loop) and draws the service's own screens in the
// service's look: the achievements list, the leaderboards, and a short toast when an achievement
// is unlocked during play.
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/services/GameServiceClient.h"

namespace engine::ui {
class Canvas;
}

namespace engine::services {

class ServiceOverlay : public Behaviour {
 public:
  // Canvas order of the service's screens: above everything of the game.
  static constexpr int SortingOrder = 1000;

  void Update() override;
  void OnDestroy() override;

  // What is on screen (for tests and tools).
  bool AchievementsShown() const { return screen_ == Screen::Achievements; }
  bool LeaderboardsShown() const { return screen_ == Screen::Leaderboards; }
  // Closes the open screen (its close button and Escape do the same).
  void Close();
  // Seconds a toast stays.
  static constexpr float ToastSeconds = 3.0f;

 private:
  enum class Screen { None, Achievements, Leaderboards };
  void Attach(const std::shared_ptr<GameServiceClient>& client);
  void Show(ServiceScreen screen, const std::string& board);
  void BuildAchievements();
  void BuildLeaderboards(const std::string& board);
  void ShowToast(const AchievementRecord& record);
  GameObject* MakeCanvas(const std::string& name, int order);

  std::weak_ptr<GameServiceClient> client_;
  int unlockHandle_ = -1, showHandle_ = -1;
  Screen screen_ = Screen::None;
  GameObject* screenRoot_ = nullptr;
  GameObject* toast_ = nullptr;
  float toastUntil_ = 0;
};

}  // namespace engine::services
