#pragma once
// The end-of-match panel: the winner (or a draw) in the winner's colours, both scores counting
// up, player one's points of the match by kind with a total, and the controls that start the next
// game: play again, continue a drawn match into a shootout, back to the main menu. It posts the
// player's score to the leaderboards when shown.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "game/events/EventQueue.h"
#include "game/match/MatchMode.h"

namespace engine {
class Animator;
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui
}  // namespace engine

class SpinText;

namespace com::quennerbolt::morvantis {
class BaseMatchController;
}

namespace com::quennerbolt::morvantis::ui {

// One row of points: the kind's text key, how many times and the points of all of them.
struct PointsRow {
  std::string reason;
  int32_t count = 0;
  int64_t total = 0;
};

class MatchScoreEntry : public engine::Behaviour {
 public:
  std::vector<engine::ui::Text*> text;
  std::vector<SpinText*> spinText;
  bool initialized = false;
  void Initialize();
  void Reset();
  // Counts both scores up, the second half a second after the first.
  void StartAnimation(BaseMatchController* controller);
};

class MatchStatEntry : public engine::Behaviour {
 public:
  std::vector<engine::ui::Text*> text;  // reason, count, points (the rolling label)
  SpinText* spinText = nullptr;
  bool initialized = false;
  void Initialize();
  void SetPoints(const PointsRow& row);
  void SetTotal(int64_t amount);
  void StartAnimation();
};

class ResultsPanel : public engine::Behaviour, public IEventSubscriber {
 public:
  engine::ui::Text* victoryText = nullptr;
  engine::ui::Image* victoryImage = nullptr;
  // Makes one points row (a MatchStatEntry) under the given parent.
  std::function<engine::GameObject*(engine::Transform*)> matchStatTemplate;
  engine::Transform* rows = nullptr;         // where the rows go
  std::vector<engine::ui::Button*> buttons;  // play again, continue, main menu
  engine::Animator* anim = nullptr;
  MatchScoreEntry* scoreEntry = nullptr;
  BaseMatchController* matchController = nullptr;
  bool initialized = false;
  MatchMode lastMode = MatchMode::Match;
  std::vector<MatchStatEntry*> entries;
  // The points of player one by kind (in the points' order); empty while there are none.
  std::function<std::vector<PointsRow>()> points;
  // Posts the player's score to the leaderboards (when the scene has them).
  std::function<void()> postScore;

  void Initialize();
  void OnEnable() override;
  void OnDestroy() override;
  void Listen(const GameEventPtr& data) override;
  void SetScores();
  void StartAnimation();
  void Continue();
  void PlayAgain();
};

}  // namespace com::quennerbolt::morvantis::ui

// A number label that rolls to a new value (`spinValue`), swelling as it starts.
class SpinText : public engine::Behaviour {
 public:
  bool unscaledTime = true;
  float time = 0.5f;
  int spinValue = 0;
  int digits = 2;
  float currentValue = 0;
  int value = 0;
  float increment = 0;
  float remainingTime = 0;
  engine::Vector3 scale{2, 2, 2};
  float scaleSpeed = 5;
  engine::Vector3 targetScale{1, 1, 1};

  void Awake() override;
  void Update() override;
  void Reset();
  // The text it shows for a value (rounded halves to even, zero-padded to `digits`).
  std::string Format(float v) const;

 private:
  engine::ui::Text* label_ = nullptr;
};
