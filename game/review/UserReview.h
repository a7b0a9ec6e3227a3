#pragma once
// Asks the player to rate the game through the platform's in-app review flow. It counts finished
// matches from the player's first victory on, and asks when the count passes a threshold of a
// rising scale; after each request the count starts again.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/events/EventQueue.h"

namespace com::quennerbolt::review {

class IReviewClient;

class UserReview : public engine::Behaviour, public morvantis::IEventSubscriber {
 public:
  // Thresholds: the first request when the count passes the first, the next at the second, and
  // every later one at the last.
  std::vector<int> askUserScale = {10, 100, 200};
  // Makes the platform's review client for each request (the desktop dialog by default).
  std::function<std::unique_ptr<IReviewClient>()> makeClient;

  UserReview();
  ~UserReview() override;
  void Start() override;
  void OnDestroy() override;
  void Listen(const morvantis::GameEventPtr& data) override;
  // Main loop: counts one finished match (`winner`: player one won it).
  void IncreaseMatchCount(bool winner);

 private:
  engine::Routine Request();
  bool hasVictory = false;
  std::unique_ptr<IReviewClient> reviewManager;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace com::quennerbolt::review
