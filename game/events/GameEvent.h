#pragma once
// The records that travel on the event bus. A record is made by its publisher, handed to the bus
// and then shared read-only by the queue and every subscriber (std::shared_ptr<const GameEvent>).
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "game/match/MatchMode.h"
#include "game/points/Points.h"

namespace com::quennerbolt::social {
// The platform's connection state and an achievement handle of the game service; the bus carries
// them without looking inside.
enum class State : int32_t;
class IAchievement;
}  // namespace com::quennerbolt::social

namespace com::quennerbolt::morvantis {

class Player;

// The kind of a record, and the key under which subscribers register. `Any` is never carried by a
// record: subscribing to it means receiving records of every kind.
enum class GameEventType : int32_t {
  Any = 0,
  Achievement = 1,
  CoinEvent = 2,
  MatchEvent = 3,
  PointsEvent = 4,
  SessionEvent = 5,
};
std::string_view ToString(GameEventType type);

class GameEvent {
 public:
  explicit GameEvent(GameEventType type) : type(type) {}
  virtual ~GameEvent() = default;

  GameEventType type;

  // "GameEvent: " and the name of the kind.
  virtual std::string ToString() const;
};

using GameEventPtr = std::shared_ptr<const GameEvent>;

enum class MatchEventType : int32_t {
  Action = 0,
  MatchStarted = 1,
  MatchEnded = 2,
  TurnStarted = 3,
  TurnEnded = 4,
  BallToCenter = 5,
  Scored = 6,
  Reset = 7,
  Outside = 8,
};
std::string_view ToString(MatchEventType type);

// What happened in a match.
class MatchEvent : public GameEvent {
 public:
  // EventType Action; Minute = UTC hour × 100 + UTC minute (14:05 gives 1405).
  MatchEvent();
  // Minute = UTC hour × 60 + UTC minute (14:05 gives 845).
  explicit MatchEvent(MatchEventType eventType);

  MatchEventType EventType() const { return eventType_; }
  void SetEventType(MatchEventType value) { eventType_ = value; }

  int32_t PlayerId = 0;
  bool IsCpu = false;
  int32_t GoalId = 0;
  ::com::quennerbolt::morvantis::PlayerMode PlayerMode =
      ::com::quennerbolt::morvantis::PlayerMode::SinglePlayer;
  ::com::quennerbolt::morvantis::MatchMode MatchMode =
      ::com::quennerbolt::morvantis::MatchMode::Match;
  int32_t Winner = 0;
  int32_t CpuId = 0;
  bool Terminated = false;
  int32_t MatchTime = 0;
  int32_t CpuLevel = 0;
  bool TieBreaker = false;
  int32_t TurnTimer = 0;
  int32_t Minute = 0;

  // Fourteen lines, each ended by a line feed: "MatchEvent: <kind>" then one tab-indented line per
  // field.
  std::string ToString() const override;

  // The wall clock the constructors read (UTC). Tests may replace it; nullptr restores the system
  // clock.
  using Clock = std::chrono::system_clock::time_point (*)();
  static void SetClock(Clock clock);

 private:
  MatchEventType eventType_ = MatchEventType::Action;
};

enum class CoinEventType : int32_t {
  Flip = 0,
  HitPin = 1,
  HitWall = 2,
  HitFourPins = 3,
  OutOfBounds = 4,
  MovementStarted = 5,
};
std::string_view ToString(CoinEventType type);

// Something happened to the coin.
class CoinEvent : public GameEvent {
 public:
  explicit CoinEvent(CoinEventType eventType)
      : GameEvent(GameEventType::CoinEvent), eventType_(eventType) {}
  CoinEventType EventType() const { return eventType_; }

 private:
  CoinEventType eventType_;
};

// Points were awarded to a player.
class PointsEvent : public GameEvent {
 public:
  PointsEvent(std::shared_ptr<::com::quennerbolt::morvantis::Player> player,
              ::com::quennerbolt::morvantis::Points points)
      : GameEvent(GameEventType::PointsEvent), player_(std::move(player)), points_(points) {}
  const std::shared_ptr<::com::quennerbolt::morvantis::Player>& Player() const { return player_; }
  const ::com::quennerbolt::morvantis::Points& Points() const { return points_; }

 private:
  std::shared_ptr<::com::quennerbolt::morvantis::Player> player_;
  ::com::quennerbolt::morvantis::Points points_;
};

enum class SessionEventType : int32_t {
  PlatformInstantiated = 0,
  UserAuthenticated = 1,
  FailedAuthentication = 2,
  SocialStatusChanged = 3,
};
std::string_view ToString(SessionEventType type);

// A change in the social platform layer.
class SessionEvent : public GameEvent {
 public:
  SessionEvent(SessionEventType eventType, social::State state)
      : GameEvent(GameEventType::SessionEvent), eventType_(eventType), state_(state) {}
  SessionEventType EventType() const { return eventType_; }
  social::State State() const { return state_; }

 private:
  SessionEventType eventType_;
  social::State state_;
};

// An achievement was completed; the publisher sets `achievement` before publishing.
class AchievementEvent : public GameEvent {
 public:
  AchievementEvent() : GameEvent(GameEventType::Achievement) {}
  std::shared_ptr<social::IAchievement> achievement;
};

}  // namespace com::quennerbolt::morvantis
