#pragma once
// The screens of the challenge mode, on the game's widget kit: the list of challenges (with the
// stored best scores and the locks), the display of a run (information bar, digit drums, popups,
// pause button), the pause screen and the end screen.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/challenge/ChallengeDescription.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

class InfoBar;
class SpinText;
class SpinTextController;
class SpinWheel;

namespace com::quennerbolt::morvantis {
class ChallengeController;
class ChallengeScores;
class EventAnimation;
}  // namespace com::quennerbolt::morvantis

namespace com::quennerbolt::morvantis::ui {

// The points a challenge's best must reach to unlock the next one: one goal's base points.
inline constexpr int kUnlockScore = 100;
// Whether the challenge at `index` of the list may be played: the first always, any other once
// the one before it has a stored best of at least kUnlockScore.
bool ChallengeUnlocked(const ChallengeList& list, const ChallengeScores& scores, size_t index);
// The text key of a difficulty ("label-difficulty-basic" …).
const char* DifficultyKey(ChallengeDescription::Difficulty difficulty);

class ChallengeListScreen : public engine::Behaviour {
 public:
  const ChallengeList* list = nullptr;
  ChallengeScores* scores = nullptr;
  engine::GameObject* panel = nullptr;
  // One per challenge, named "Challenge/ID".
  std::vector<engine::ui::Button*> rows;
  std::vector<engine::ui::Text*> bests;
  std::function<void(const ChallengeDescription&)> onPlay;
  std::function<void()> onBack;

  static ChallengeListScreen* Build(engine::Scene& scene, const ChallengeList& list,
                                    ChallengeScores& scores);
  // Shows the list with the stored bests and locks as they are now.
  void Show();
  void Hide();
  bool IsShowing() const;
  // The back key is the Back button.
  void LateUpdate() override;
};

class ChallengeHud : public engine::Behaviour {
 public:
  engine::GameObject* root = nullptr;
  InfoBar* bar = nullptr;
  engine::ui::Text* title = nullptr;
  EventAnimation* popups = nullptr;
  engine::ui::Button* pause = nullptr;
  // The lowest drums of the rows: points, multiplier, bonus, seconds, minutes.
  std::vector<SpinWheel*> wheels;

  static ChallengeHud* Build(engine::Scene& scene, ChallengeController& controller);
  void Show(const ChallengeDescription& challenge);
  void Hide();
};

class ChallengePauseScreen : public engine::Behaviour {
 public:
  ChallengeController* controller = nullptr;
  engine::GameObject* panel = nullptr;
  std::function<void()> onQuit;

  void Update() override;
  // The back key and the pause button: only while a run plays.
  void PauseRun();
  void ResumeRun();
  bool IsShowing() const;
  static ChallengePauseScreen* Build(engine::Scene& scene, ChallengeController& controller);
};

class ChallengeEndScreen : public engine::Behaviour {
 public:
  engine::GameObject* panel = nullptr;
  engine::ui::Text* title = nullptr;
  // The run's points, rolling up from 0 (driven by `rolling`).
  SpinText* points = nullptr;
  SpinTextController* rolling = nullptr;
  engine::ui::Text* goals = nullptr;
  engine::ui::Text* best = nullptr;
  engine::ui::Text* record = nullptr;
  engine::ui::Button* next = nullptr;
  std::function<void()> onRetry, onNext, onBack;

  static ChallengeEndScreen* Build(engine::Scene& scene, ChallengeController& controller);
  void Show(const ChallengeDescription& challenge, int points, int goals, int best, bool newBest,
            bool nextUnlocked);
  void Hide();
  bool IsShowing() const;
  // The back key is the Back button.
  void LateUpdate() override;
};

}  // namespace com::quennerbolt::morvantis::ui
