/*
 * Counts finished matches from the event queue and, when the count passes the current threshold,
 * runs a coroutine that requests and launches a review flow. Listen only filters events and queues
 * the counting, which IncreaseMatchCount does with its progress kept in Setting. Start has to run
 * first, since it subscribes and reads whether a victory has been had.
 */
#include "game/review/UserReview.h"

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/platform/Platform.h"
#include "game/events/GameEvent.h"
#include "game/events/Invoker.h"
#include "game/match/Setting.h"
#include "game/review/ReviewClient.h"

namespace com::quennerbolt::review {

namespace m = com::quennerbolt::morvantis;
using engine::Log;
using m::Setting;

UserReview::UserReview() = default;
UserReview::~UserReview() = default;

void UserReview::Start() {
  hasVictory = Setting::Get(Setting::UserReviewHasVictory) == 1;
  m::Q::Subscribe(this, {m::GameEventType::MatchEvent});
  Log::Info("Verion: " + engine::Platform::Version());
}

void UserReview::OnDestroy() {
  *alive_ = false;
  // The flag is lowered as well as the subscription ended, because a count queued earlier may
  // still be waiting to run.
  m::Q::Unsubscribe(this);
}

void UserReview::Listen(const m::GameEventPtr& data) {
  auto* e = dynamic_cast<const m::MatchEvent*>(data.get());
  if (!e || e->EventType() != m::MatchEventType::MatchEnded || e->Terminated) return;
  bool winner = e->PlayerId == e->Winner;
  std::weak_ptr<bool> alive = alive_;
  // The queued function may outlive this component. The weak pointer no longer locks once the
  // object is freed, and the flag covers the time between OnDestroy and that.
  m::I::Add(
      [this, alive, winner] {
        if (auto a = alive.lock(); a && *a) IncreaseMatchCount(winner);
      },
      0, true);
}

void UserReview::IncreaseMatchCount(bool winner) {
  if (!hasVictory) {
    if (!winner) return;  // not counted before the first victory
    hasVictory = true;
    Setting::Set(Setting::UserReviewHasVictory, 1);
  }
  int count = Setting::Get(Setting::UserReviewEventCount) + 1;
  Setting::Set(Setting::UserReviewEventCount, count);
  int scale = Setting::Get(Setting::UserReviewCurrentScale);
  if (askUserScale.empty()) return;
  // A stored step beyond the end of the list, say after the list was shortened, uses the last
  // threshold.
  scale = std::min(scale, static_cast<int>(askUserScale.size()) - 1);
  // The count must exceed the threshold: with 10, the eleventh counted match asks. The next
  // request then takes 101 more matches, and later ones 201 each.
  if (count <= askUserScale[static_cast<size_t>(scale)]) return;
  Setting::Set(Setting::UserReviewEventCount, 0);
  if (scale < static_cast<int>(askUserScale.size()) - 1)
    Setting::Set(Setting::UserReviewCurrentScale, scale + 1);
  StartCoroutine(Request());
}

engine::Routine UserReview::Request() {
  Log::Info("Asking for review");
  reviewManager =
      makeClient ? makeClient() : std::make_unique<DesktopReviewClient>(gameObject().scene());
  // The results live in shared pointers copied into the callbacks, so a late answer still writes
  // to valid memory if the coroutine is gone. The flag is tested before the first wait, so an
  // answer given inside the call costs no frame.
  auto requested = std::make_shared<bool>(false);
  auto error = std::make_shared<std::string>();
  auto info = std::make_shared<ReviewInfo>();
  reviewManager->RequestReviewFlow([=](std::string e, ReviewInfo i) {
    *error = std::move(e);
    *info = std::move(i);
    *requested = true;
  });
  // (A loop of NextFrame, not WaitUntil: GCC 12 destroys a co_await temporary that holds a
  // std::function twice.)
  while (!*requested) co_await engine::NextFrame();
  // A failed request is only logged. The count was already reset, so the next try waits for the
  // next threshold.
  if (!error->empty()) {
    Log::Error("Error requesting review flow: " + *error);
    co_await engine::NextFrame();
  } else {
    auto launched = std::make_shared<bool>(false);
    reviewManager->LaunchReviewFlow(*info, [=](std::string e) {
      *error = std::move(e);
      *launched = true;
    });
    while (!*launched) co_await engine::NextFrame();
    if (!error->empty()) Log::Error("Error on review: " + *error);
  }
  Log::Info("Finish coroutine");
  co_await engine::NextFrame();
}

}  // namespace com::quennerbolt::review
