/*
 * Turns screen visits, interface actions and match events into JSON reports, appended one per line
 * to a file in the data folder. Screen events go straight to the sink, while match events are
 * first copied into plain data and queued through I, whose functions then call the shared
 * instance. The sink drops reports until the privacy setting is on, stamps the rest with the time
 * and keeps the file near its size cap. One mutex guards the file, another the creation of the
 * instance.
 */
#include "game/session/UserAnalytics.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fstream>
#include <memory>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "game/match/Setting.h"
#include "engine/ui/UI.h"
#include "game/events/GameEvent.h"
#include "game/events/Invoker.h"

namespace com::quennerbolt::morvantis::session {

using nlohmann::json;

// SendEvent uses these names as keys for the seen settings; the text that goes into the report
// comes from ScreenName.
std::string_view ToString(UserAnalyticsEvent event) {
  switch (event) {
    case UserAnalyticsEvent::SetName:
      return "SetName";
    case UserAnalyticsEvent::SetColor:
      return "SetColor";
    case UserAnalyticsEvent::ViewBoards:
      return "ViewBoards";
    case UserAnalyticsEvent::ViewCoins:
      return "ViewCoins";
    case UserAnalyticsEvent::ViewPins:
      return "ViewPins";
    case UserAnalyticsEvent::ViewSettings:
      return "ViewSettings";
    case UserAnalyticsEvent::ViewPauseSettings:
      return "ViewPauseSettings";
    case UserAnalyticsEvent::ViewAchievements:
      return "ViewAchievements";
    case UserAnalyticsEvent::ViewLeaderboards:
      return "ViewLeaderboards";
    case UserAnalyticsEvent::ChangeCamera:
      return "ChangeCamera";
    case UserAnalyticsEvent::MainMenu:
      return "MainMenu";
    case UserAnalyticsEvent::Credits:
      return "Credits";
    case UserAnalyticsEvent::PrivacySettings:
      return "PrivacySettings";
  }
  return "Unknown";
}

// The spelling written to the report, which can differ from the key: ViewPauseSettings is reported
// as "Pause".
std::string_view ScreenName(UserAnalyticsEvent event) {
  switch (event) {
    case UserAnalyticsEvent::SetName:
      return "setName";
    case UserAnalyticsEvent::SetColor:
      return "setColor";
    case UserAnalyticsEvent::ViewBoards:
      return "boards";
    case UserAnalyticsEvent::ViewCoins:
      return "coins";
    case UserAnalyticsEvent::ViewPins:
      return "pins";
    case UserAnalyticsEvent::ViewSettings:
      return "Settings";
    case UserAnalyticsEvent::ViewPauseSettings:
      return "Pause";
    case UserAnalyticsEvent::ViewAchievements:
      return "Achievements";
    case UserAnalyticsEvent::ViewLeaderboards:
      return "Leaderboard";
    case UserAnalyticsEvent::ChangeCamera:
      return "camera";
    case UserAnalyticsEvent::MainMenu:
      return "MainMenu";
    case UserAnalyticsEvent::Credits:
      return "Credits";
    case UserAnalyticsEvent::PrivacySettings:
      return "privacy";
  }
  return "unknown";
}

// ---- AnalyticsSink

AnalyticsSink::AnalyticsSink(std::string path, size_t maxBytes)
    : path_(std::move(path)), maxBytes_(maxBytes) {}

namespace {
std::string Timestamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  // The remainder is the part of the current second: 5123 ms since the epoch leaves 123.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0, hence the two additions; the Z fits because
  // gmtime_r fills in UTC.
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1,
                     tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
}
}  // namespace

bool AnalyticsSink::Write(json report) {
  // Nothing is reported before the player agreed to the privacy notice.
  if (!Setting::IsOn(Setting::PrivacyPolicy)) return false;
  // Sets the report's outer key. The match time that MatchRecord passes lies inside "data" and is
  // not overwritten.
  report["time"] = Timestamp();
  // Covers the append and the trim together, so no line can be added between Trim's read and its
  // rename and then be lost.
  std::lock_guard lock(mutex_);
  {
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    if (!out) {
      engine::Log::Warning("Analytics: cannot write " + path_);
      return false;
    }
    out << report.dump() << '\n';
    // After an append the write position is the file's size. Leaving this block closes the stream,
    // so the new line is flushed before Trim reads the file.
    if (static_cast<size_t>(out.tellp()) <= maxBytes_) return true;
  }
  Trim();
  return true;
}

// Needs mutex_ held by the caller. With a cap of 1000 and ten lines of 101 bytes, newlines
// counted, the total of 1010 falls to 909, 808 and then 707, so three lines go before it is within
// 750.
void AnalyticsSink::Trim() {
  // Past the cap the oldest lines go until the file is at three quarters of it.
  std::ifstream in(path_, std::ios::binary);
  std::deque<std::string> lines;
  size_t total = 0;
  for (std::string line; std::getline(in, line);) {
    // getline strips the newline, so it is added back to keep the total in file bytes.
    total += line.size() + 1;
    lines.push_back(std::move(line));
  }
  in.close();
  while (!lines.empty() && total > maxBytes_ * 3 / 4) {
    total -= lines.front().size() + 1;
    lines.pop_front();
  }
  // The kept lines go to a second file that is then renamed over the first, so the old file is not
  // cut short while they are being written.
  const std::string tmp = path_ + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc | std::ios::binary);
    for (const auto& l : lines) out << l << '\n';
  }
  std::rename(tmp.c_str(), path_.c_str());
}

// ---- UserAnalytics

namespace {
std::mutex lockInstance;
std::unique_ptr<UserAnalytics>& Slot() {
  static std::unique_ptr<UserAnalytics> instance;
  return instance;
}
}  // namespace

UserAnalytics::UserAnalytics(const std::string& folder) : sink_(folder + "/analytics.jsonl") {}

// The lock covers only the creation and lookup. The returned reference is used without it and is
// no longer valid after ResetForTests.
UserAnalytics& UserAnalytics::Instance() {
  std::lock_guard lock(lockInstance);
  auto& slot = Slot();
  if (!slot) slot = std::make_unique<UserAnalytics>(engine::Platform::DataPath());
  return *slot;
}

void UserAnalytics::ResetForTests() {
  std::lock_guard lock(lockInstance);
  Slot().reset();
}

void UserAnalytics::SendEvent(UserAnalyticsEvent event) {
  const std::string key(ToString(event));
  const IntSetting seen = Setting::ScreenEvent(key.c_str());
  // The flag is written on the first visit only and does not depend on the privacy setting,
  // whereas a report is attempted on every call.
  if (Setting::Get(seen) == 0) Setting::Set(seen, 1);
  Screen(std::string(ScreenName(event)));
}

void UserAnalytics::Screen(const std::string& name) {
  // A braced list made only of pairs that start with a string becomes a JSON object, not an array.
  sink_.Write({{"kind", "screen"}, {"name", name}});
}

void UserAnalytics::CustomEvent(const std::string& name, json data) {
  sink_.Write({{"kind", "event"}, {"name", name}, {"data", std::move(data)}});
}

void UserAnalytics::GameStart(json data) {
  sink_.Write({{"kind", "game_start"}, {"data", std::move(data)}});
}

void UserAnalytics::GameOver(const std::string& name, json data) {
  sink_.Write({{"kind", "game_over"}, {"name", name}, {"data", std::move(data)}});
}

void UserAnalytics::MatchRecord(const GameEventPtr& record) {
  auto* e = dynamic_cast<const MatchEvent*>(record.get());
  if (!e) return;
  switch (e->EventType()) {
    case MatchEventType::MatchStarted: {
      // Multiplayer starts are neither counted nor reported here.
      if (e->PlayerMode == PlayerMode::Multiplayer) return;
      const bool two = e->PlayerMode == PlayerMode::TwoPlayers;
      json data = {{"players", two ? 2 : 1},
                   {"mode", e->MatchMode == MatchMode::Shootout ? "Shootout" : "Match"},
                   {"level", e->CpuLevel},
                   {"time", e->MatchTime},
                   {"tieBreaker", e->TieBreaker},
                   {"minute", e->Minute}};
      // Remembered for MatchEnded, whose report takes the player count and the winner check from
      // these values.
      playerId = e->PlayerId;
      players = two ? 2 : 1;
      const IntSetting counter = two ? Setting::TPStarts : Setting::SPStarts;
      // The closure owns copies of the data and the counter, so it does not need the event to live
      // until it runs.
      I::Add([data, counter] {
        // Widened before the addition, so that a counter at the top of the int range does not
        // overflow in the sum.
        Setting::Set(counter, int64_t{Setting::Get(counter)} + 1);
        Instance().GameStart(data);
      });
      break;
    }
    case MatchEventType::MatchEnded: {
      json data = {{"players", players.load()},
                   {"terminated", e->Terminated},
                   {"winner", e->Winner == playerId.load()}};
      I::Add([data] { Instance().GameOver("match", data); }, 0, true);
      break;
    }
    case MatchEventType::Scored:
      I::Add([] { Instance().CustomEvent("scored"); }, 0, true);
      break;
    case MatchEventType::Outside:
      if (e->PlayerId == 0) I::Add([] { Instance().CustomEvent("outside"); }, 0, true);
      break;
    default:
      break;
  }
}

// ---- MatchAnalytics

void MatchAnalytics::Awake() { Q::Subscribe(this, {GameEventType::MatchEvent}); }
// The queue was given this object's pointer, so it has to be withdrawn before the object goes
// away.
void MatchAnalytics::OnDestroy() { Q::Unsubscribe(this); }
void MatchAnalytics::Listen(const GameEventPtr& data) {
  UserAnalytics::Instance().MatchRecord(data);
}

// ---- AnalyticsButton, NameInputAnalytics

void AnalyticsButton::Awake() {
  // Without a button on the object nothing is hooked up. The type is read at each click, so a
  // later change to it takes effect.
  if (auto* button = GetComponent<engine::ui::Button>())
    button->onClick += [this] { UserAnalytics::Instance().SendEvent(type); };
}

// Counts each time the object is enabled, not just the first.
void ScreenVisit::OnEnable() { UserAnalytics::Instance().SendEvent(type); }

void NameInputAnalytics::Awake() {
  if (auto* field = GetComponent<engine::ui::InputField>())
    field->onEndEdit += [](const std::string&) {
      // Sent at every end of an edit, whatever the text; the name itself is not passed on.
      UserAnalytics::Instance().SendEvent(UserAnalyticsEvent::SetName);
    };
}

}  // namespace com::quennerbolt::morvantis::session
