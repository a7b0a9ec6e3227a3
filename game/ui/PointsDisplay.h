#pragma once
// The points of a match on screen: a popup for each award of the player, rising from where it was
// earned and counted into the points counter when it is gone; the awards turned into stored coins
// ("CoinResource", one coin per `scoreToCoinsFactor` points); and the coin counter.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "game/events/EventQueue.h"

namespace engine::ui {
class Text;
}

namespace com::quennerbolt::morvantis {

class MatchPointsCounter;

struct ScoreText {
  std::string scoreText;
  int64_t score = 0;
};

// On a popup: when the popup goes, its award is counted.
class ScoreTextController : public engine::Behaviour {
 public:
  MatchPointsCounter* counter = nullptr;
  int64_t score = 0;
  void OnDestroy() override;
};

// A popup rises, holds and fades over `life` seconds of real time, then removes itself.
class ScorePopup : public engine::Behaviour {
 public:
  float life = 1.4f;
  float rise = 140;  // canvas units
  void Update() override;
  // Where the rise alone puts it this frame (its animator may lift it higher, out of the way of a
  // newer popup).
  float RisenY() const;

 private:
  float risenY_ = 0;
  float age_ = 0;
  float startY_ = 0;
  bool started_ = false;
};

class ScoreAnimator : public engine::Behaviour, public IEventSubscriber {
 public:
  int playerId = 0;
  float scoreToCoinsFactor = 1200;
  float partialScore = 0;
  engine::Transform* transformParent = nullptr;
  // Makes one popup under the given parent (a label with a ScoreTextController).
  std::function<engine::GameObject*(engine::Transform*)> textAnimation;
  MatchPointsCounter* matchPoints = nullptr;
  // Where the award was earned, in canvas units from the centre (empty: the centre).
  std::function<std::optional<engine::Vector2>()> where;

  void Awake() override;
  void OnDestroy() override;
  // Popups earned together keep apart: each stays at least its height above the next newer one
  // it would cover.
  void LateUpdate() override;
  void Listen(const GameEventPtr& data) override;
  // Bus worker: counts the award towards the coins and queues its popup.
  void AddScore(int64_t value, const std::string& description);
  // Main loop: shows the oldest waiting award (every 0.2 s).
  void AnimateText();
  int CoinResource() const;
  void CoinResource(int value);
  size_t Waiting();

 private:
  // Where a new popup starts: at `at`, or under the popups still that low, so none is covered.
  engine::Vector2 StartUnder(engine::Vector2 at, const engine::GameObject* popup) const;
  std::list<ScoreText> textToAnimate;
  std::mutex lock_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Shows the stored coins ("CoinResource") in thousands groups: "1,234".
class ResourceCounter : public engine::Behaviour {
 public:
  engine::ui::Text* counter = nullptr;
  void Start() override;
  void Update() override;
  static std::string Format(int64_t coins, const std::string& groupSeparator = ",");
};

}  // namespace com::quennerbolt::morvantis
