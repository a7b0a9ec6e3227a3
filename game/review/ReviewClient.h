#pragma once
// The platform's in-app review flow: a request for a review flow, then its launch with the
// information the request returned, each completing later (on the main loop) with success or an
// error name. On this computer the flow is a small in-game dialog ("Enjoying the game? Rate it":
// Rate, Later, Never); Rate opens the project page, Never ends every later flow quietly.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"

namespace com::quennerbolt::morvantis::ui {
class Popup;
}

namespace com::quennerbolt::review {

struct ReviewInfo {
  std::string flow;  // what the request returned (opaque to the caller)
};

class IReviewClient {
 public:
  virtual ~IReviewClient() = default;
  // `done(error, info)`: error empty on success.
  virtual void RequestReviewFlow(std::function<void(std::string, ReviewInfo)> done) = 0;
  // `done(error)`, once the flow has ended (whatever the player did in it).
  virtual void LaunchReviewFlow(const ReviewInfo& info, std::function<void(std::string)> done) = 0;
};

// The player's answers, kept in the preference store.
enum class ReviewAnswer { None, Rate, Later, Never };

class DesktopReviewClient : public IReviewClient {
 public:
  // The dialog is built in `scene` when the flow is launched.
  explicit DesktopReviewClient(engine::Scene& scene);
  void RequestReviewFlow(std::function<void(std::string, ReviewInfo)> done) override;
  void LaunchReviewFlow(const ReviewInfo& info, std::function<void(std::string)> done) override;

  // The address "Rate" opens ("projectPage" of assets/services/review.json).
  static std::string ProjectPage();
  // Opens an address (the browser; tests replace it).
  static inline std::function<bool(const std::string&)> OpenURL;
  // The dialog of the flow in progress (nullptr when none is shown).
  static morvantis::ui::Popup* Showing();

 private:
  engine::Scene& scene_;
};

}  // namespace com::quennerbolt::review
