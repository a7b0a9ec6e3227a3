/*
 * Shows the in-game rating dialog and turns whatever the player does with it into a single call of
 * `done`. A launch either ends at once, when "Never" is stored or a dialog is already open, or
 * builds a popup whose buttons and close event share one `finish` function. The file-wide
 * `showing` pointer is set at launch and cleared by `finish`, which keeps it to one dialog at a
 * time across all clients.
 */
#include "game/review/ReviewClient.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/resources/Resources.h"
#include "game/locale/LocaleManager.h"
#include "game/match/Setting.h"
#include "game/ui/Controls.h"
#include "game/ui/Widgets.h"

namespace com::quennerbolt::review {

namespace m = com::quennerbolt::morvantis;
namespace mui = com::quennerbolt::morvantis::ui;
using m::Setting;

namespace {
mui::Popup* showing = nullptr;
}

DesktopReviewClient::DesktopReviewClient(engine::Scene& scene) : scene_(scene) {}

mui::Popup* DesktopReviewClient::Showing() { return showing; }

std::string DesktopReviewClient::ProjectPage() {
  auto text = engine::Resources::Load("services/review");
  if (!text) return {};
  // With exceptions switched off, malformed JSON gives a value that is not an object, so it ends
  // in the same logged error as a missing key. A missing resource returns empty earlier, without a
  // log line.
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_object() && doc.contains("projectPage") && doc["projectPage"].is_string())
    return doc["projectPage"].get<std::string>();
  engine::Log::Error("services/review.json: projectPage: must be an address");
  return {};
}

void DesktopReviewClient::RequestReviewFlow(std::function<void(std::string, ReviewInfo)> done) {
  // The flow is always available here; the answer comes as the platform's would, not at once.
  done(std::string(), ReviewInfo{"dialog"});
}

void DesktopReviewClient::LaunchReviewFlow(const ReviewInfo& info,
                                           std::function<void(std::string)> done) {
  // A player who answered "Never" is not asked again: the flow ends quietly, as a platform's may.
  if (Setting::Get(Setting::UserReviewNever) == 1 || showing) {
    done(std::string());
    return;
  }
  mui::Popup* popup = nullptr;
  scene_.Build([&] {
    popup = mui::MakePopup(scene_, "ReviewPrompt", {900, 420}, 70);
    engine::Transform* c = popup->content;
    mui::MakeLabel(scene_, c, "Question", mui::LocaleManager::Localized("review-title"),
                   mui::Place::At({0, 90}, {800, 110}), 54, mui::palette::kCream);
    struct Choice {
      const char* control;
      const char* key;
      float x;
      engine::Color color;
      ReviewAnswer answer;
    };
    const Choice choices[] = {
        {"ReviewRate", "review-rate", -270, mui::palette::kGreen, ReviewAnswer::Rate},
        {"ReviewLater", "review-later", 0, mui::palette::kBlue, ReviewAnswer::Later},
        {"ReviewNever", "review-never", 270, mui::palette::kGrey, ReviewAnswer::Never},
    };
    // `finish` is copied into each button and into `onClosed`, so the flag is shared between the
    // copies. The first answer wins: if hiding the popup raises `onClosed`, the "Later" it sends
    // is ignored.
    auto finished = std::make_shared<bool>(false);
    auto finish = [popup, done, finished](ReviewAnswer answer) {
      if (*finished) return;
      *finished = true;
      // Only "Never" is stored. After "Rate" or "Later" a future flow shows the dialog again.
      if (answer == ReviewAnswer::Rate) {
        std::string page = ProjectPage();
        auto open = OpenURL ? OpenURL
                            : [](const std::string& url) { return engine::Platform::OpenURL(url); };
        // Without a valid address nothing is opened, yet the flow still ends normally.
        if (!page.empty()) open(page);
      } else if (answer == ReviewAnswer::Never) {
        Setting::Set(Setting::UserReviewNever, 1);
      }
      // Cleared before `done` runs, so the caller may launch another flow from inside its
      // callback.
      showing = nullptr;
      popup->Hide();
      engine::Destroy(&popup->gameObject());
      done(std::string());
    };
    for (const auto& choice : choices) {
      auto* b =
          mui::MakeButton(scene_, c, choice.control, mui::LocaleManager::Localized(choice.key),
                          mui::Place::At({choice.x, -90}, {240, 100}), choice.color);
      ReviewAnswer answer = choice.answer;
      // The answer is captured by value, because `choices` is gone by the time a button is
      // clicked.
      b->onClick += [finish, answer] { finish(answer); };
    }
    // Escape (or closing it any other way) is "Later".
    popup->onClosed += [finish] { finish(ReviewAnswer::Later); };
    return &popup->gameObject();
  });
  showing = popup;
  popup->Show();
}

}  // namespace com::quennerbolt::review
