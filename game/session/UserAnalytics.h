#pragma once
// Analytics: screen visits, button presses, name edits and the start and end of every match,
// reported to a local sink: one JSON object a line in "analytics.jsonl" of the data folder,
// written only once the player agreed to the privacy notice ("PrivacyPolicy" = 1), the file kept
// under a size cap (the oldest lines go first).
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "game/events/EventQueue.h"

namespace engine::ui {
class Button;
}

namespace com::quennerbolt::morvantis::session {

enum class UserAnalyticsEvent : int32_t {
  SetName = 0,
  SetColor = 1,
  ViewBoards = 2,
  ViewCoins = 3,
  ViewPins = 4,
  ViewSettings = 5,
  ViewPauseSettings = 6,
  ViewAchievements = 7,
  ViewLeaderboards = 8,
  ChangeCamera = 10,
  MainMenu = 11,
  Credits = 12,
  PrivacySettings = 13,
};
// The event's name ("SetName", ...): also the stored key that marks it as seen once.
std::string_view ToString(UserAnalyticsEvent event);
// The screen name an event reports ("setName", "Settings", "MainMenu", ...).
std::string_view ScreenName(UserAnalyticsEvent event);

// Writes reports as JSON lines to a file, capped at `maxBytes` (the oldest lines dropped first).
class AnalyticsSink {
 public:
  explicit AnalyticsSink(std::string path, size_t maxBytes = 256 * 1024);
  // Writes one report with its timestamp ("time", UTC ISO 8601) if the privacy notice was agreed;
  // false when nothing was written.
  bool Write(nlohmann::json report);
  const std::string& path() const { return path_; }
  size_t maxBytes() const { return maxBytes_; }

 private:
  void Trim();
  std::string path_;
  size_t maxBytes_;
  std::mutex mutex_;
};

class UserAnalytics {
 public:
  // The one instance of the run, made on first use (its sink in the data folder of that moment).
  static UserAnalytics& Instance();
  // Tests: the next use makes a new instance (for another data folder).
  static void ResetForTests();

  // Main loop: marks the event seen once ("SetName" = 1 ...) and reports its screen visit.
  void SendEvent(UserAnalyticsEvent event);
  void Screen(const std::string& name);
  void CustomEvent(const std::string& name, nlohmann::json data = nlohmann::json::object());
  void GameStart(nlohmann::json data);
  void GameOver(const std::string& name, nlohmann::json data);
  // Bus worker: a match record (each report is handed to the main loop).
  void MatchRecord(const GameEventPtr& data);

  static inline std::atomic<int> players{1};
  static inline std::atomic<int> playerId{0};
  AnalyticsSink& sink() { return sink_; }
  explicit UserAnalytics(const std::string& folder);

 private:
  AnalyticsSink sink_;
};

// The scene's listener of match records for the analytics (on the bus while it exists).
class MatchAnalytics : public engine::Behaviour, public IEventSubscriber {
 public:
  void Awake() override;
  void OnDestroy() override;
  void Listen(const GameEventPtr& data) override;
};

// A button that reports `type` when pressed.
class AnalyticsButton : public engine::Behaviour {
 public:
  UserAnalyticsEvent type = UserAnalyticsEvent::MainMenu;
  void Awake() override;
};

// Reports a screen visit each time its object is shown.
class ScreenVisit : public engine::Behaviour {
 public:
  UserAnalyticsEvent type = UserAnalyticsEvent::MainMenu;
  void OnEnable() override;
};

// The end of editing of the text field on its object reports `SetName`.
class NameInputAnalytics : public engine::Behaviour {
 public:
  void Awake() override;
};

}  // namespace com::quennerbolt::morvantis::session
