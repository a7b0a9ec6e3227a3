/*
 * Builds the text form of bus records and stamps match records with the UTC time of their
 * creation. Both MatchEvent constructors read the hour and minute through one helper, which asks a
 * replaceable clock, and store the result in Minute. The ToString members turn enum values into
 * names through the free ToString overloads, with a numeric fallback for values that have no name.
 * The clock override is the only mutable state shared between records.
 */
#include "game/events/GameEvent.h"

#include <atomic>
#include <ctime>

#include <fmt/format.h>

namespace com::quennerbolt::morvantis {

namespace {
// Atomic because a record may be constructed on one thread while another replaces the clock; null
// selects the system clock.
std::atomic<MatchEvent::Clock> clockOverride{nullptr};

struct HourMinute {
  int hour;
  int minute;
};
HourMinute UtcNow() {
  // Loaded once into a local, so the null test and the call use the same pointer even if SetClock
  // runs in between.
  auto clock = clockOverride.load();
  auto now = clock ? clock() : std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  // gmtime_r fills the caller's own buffer, whereas gmtime returns shared storage that concurrent
  // constructors could overwrite.
  gmtime_r(&t, &utc);
  return {utc.tm_hour, utc.tm_min};
}

// An empty name is the signal the ToString overloads give for an unknown value: a MatchEventType
// cast from 42 comes out as "42".
template <typename E>
std::string Name(E value, std::string_view name) {
  // An unnamed value is written as its number.
  if (name.empty()) return std::to_string(static_cast<int32_t>(value));
  return std::string(name);
}
// Keeps the capitalised spelling; fmt would write a bare bool as "true" or "false".
const char* Bool(bool b) { return b ? "True" : "False"; }
}  // namespace

std::string_view ToString(GameEventType type) {
  switch (type) {
    case GameEventType::Any:
      return "Any";
    case GameEventType::Achievement:
      return "Achievement";
    case GameEventType::CoinEvent:
      return "CoinEvent";
    case GameEventType::MatchEvent:
      return "MatchEvent";
    case GameEventType::PointsEvent:
      return "PointsEvent";
    case GameEventType::SessionEvent:
      return "SessionEvent";
  }
  // Reached only by a value that matches no enumerator. The switch has no default, so compilers
  // can warn when a new kind lacks a case.
  return {};
}

std::string_view ToString(MatchEventType type) {
  switch (type) {
    case MatchEventType::Action:
      return "Action";
    case MatchEventType::MatchStarted:
      return "MatchStarted";
    case MatchEventType::MatchEnded:
      return "MatchEnded";
    case MatchEventType::TurnStarted:
      return "TurnStarted";
    case MatchEventType::TurnEnded:
      return "TurnEnded";
    case MatchEventType::BallToCenter:
      return "BallToCenter";
    case MatchEventType::Scored:
      return "Scored";
    case MatchEventType::Reset:
      return "Reset";
    case MatchEventType::Outside:
      return "Outside";
  }
  return {};
}

std::string_view ToString(CoinEventType type) {
  switch (type) {
    case CoinEventType::Flip:
      return "Flip";
    case CoinEventType::HitPin:
      return "HitPin";
    case CoinEventType::HitWall:
      return "HitWall";
    case CoinEventType::HitFourPins:
      return "HitFourPins";
    case CoinEventType::OutOfBounds:
      return "OutOfBounds";
    case CoinEventType::MovementStarted:
      return "MovementStarted";
  }
  return {};
}

std::string_view ToString(SessionEventType type) {
  switch (type) {
    case SessionEventType::PlatformInstantiated:
      return "PlatformInstantiated";
    case SessionEventType::UserAuthenticated:
      return "UserAuthenticated";
    case SessionEventType::FailedAuthentication:
      return "FailedAuthentication";
    case SessionEventType::SocialStatusChanged:
      return "SocialStatusChanged";
  }
  return {};
}

std::string GameEvent::ToString() const {
  // The namespace qualifier is required: inside the class, the member ToString hides the free
  // overloads.
  return "GameEvent: " + Name(type, morvantis::ToString(type));
}

MatchEvent::MatchEvent() : GameEvent(GameEventType::MatchEvent) {
  auto [hour, minute] = UtcNow();
  Minute = hour * 100 + minute;
}

MatchEvent::MatchEvent(MatchEventType eventType)
    : GameEvent(GameEventType::MatchEvent), eventType_(eventType) {
  auto [hour, minute] = UtcNow();
  // The scale follows the constructor, not the event type, so a later SetEventType leaves Minute
  // unchanged. Here it runs from 0 to 1439.
  Minute = hour * 60 + minute;
}

// Affects only records constructed afterwards, since Minute is computed once at construction.
void MatchEvent::SetClock(Clock clock) { clockOverride.store(clock); }

std::string MatchEvent::ToString() const {
  std::string out;
  // Only a capacity hint to avoid regrowth; longer text still fits.
  out.reserve(320);
  out += "MatchEvent: " + Name(eventType_, morvantis::ToString(eventType_)) + "\n";
  out += fmt::format("\tPlayerId: {}\n", PlayerId);
  out += fmt::format("\tIsCpu: {}\n", Bool(IsCpu));
  out += fmt::format("\tGoalId: {}\n", GoalId);
  out += "\tPlayerMode: " + Name(PlayerMode, morvantis::ToString(PlayerMode)) + "\n";
  out += "\tMatchMode: " + Name(MatchMode, morvantis::ToString(MatchMode)) + "\n";
  out += fmt::format("\tWinner: {}\n", Winner);
  out += fmt::format("\tCpuId: {}\n", CpuId);
  out += fmt::format("\tTerminated: {}\n", Bool(Terminated));
  out += fmt::format("\tMatchTime: {}\n", MatchTime);
  out += fmt::format("\tCpuLevel: {}\n", CpuLevel);
  out += fmt::format("\tTieBreaker: {}\n", Bool(TieBreaker));
  out += fmt::format("\tTurnTimer: {}\n", TurnTimer);
  out += fmt::format("\tMinute: {}\n", Minute);
  return out;
}

}  // namespace com::quennerbolt::morvantis
