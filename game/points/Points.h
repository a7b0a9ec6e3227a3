#pragma once
// The points model of a match: the kinds of points, their standard amounts and text keys
// (PointDescription), one award or a running sum (Points), the awards by kind (PointsMap) and one
// player's points in one match (MatchPoints), each award published as a PointsEvent.
#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace com::quennerbolt::morvantis {

class Player;

enum class PointsType : int32_t {
  Goal = 0,
  Wall = 1,
  Pin = 2,
  LongShot = 3,
  FromCenter = 4,
  Achievement = 5,
  Victory = 6,
  Flawless = 7,
  Generic = 8,
  Sum = 9,
};

std::string_view ToString(PointsType type);

// The standard amount and the text key of each kind. Generic and Sum have neither (Amount gives 0
// and Reason the empty text; no caller asks for them).
class PointDescription {
 public:
  static int64_t Amount(PointsType type);
  static const std::string& Reason(PointsType type);
};

// One award (or a running sum of awards): `count` units worth `points` each.
struct Points {
  PointsType type = PointsType::Generic;
  int32_t count = 0;
  int64_t points = 0;

  Points() = default;
  // With getStandard: count 1 worth multiplier × the standard amount; without: count 0, points 0.
  // (Only a real bool picks this form, so Points(type, 1, 5) is always count 1 worth 5.)
  Points(PointsType type, std::same_as<bool> auto getStandard, int32_t multiplier)
      : type(type),
        count(getStandard ? 1 : 0),
        points(getStandard ? multiplier * PointDescription::Amount(type) : 0) {}
  Points(PointsType type, int32_t count, int64_t points)
      : type(type), count(count), points(points) {}
  Points(int32_t count, int64_t points) : type(PointsType::Generic), count(count), points(points) {}

  int64_t total() const { return points * count; }
  // A Sum record counts one more award and adds its whole value; any other kind adds the count
  // only (the unit value stays that of the first award).
  void Add(const Points& amount);
  // "Goal: 5 x 1".
  std::string ToString() const;
};

// A record of left's kind with the counts and the unit values added.
Points operator+(const Points& left, const Points& right);

// The awards of a player by kind.
class PointsMap : public std::map<PointsType, Points> {
 public:
  void Add(const Points& points);
};

// The points of one player in one match. Awards come from the bus worker; the results read them
// on the main loop: every access holds the object's lock.
class MatchPoints {
 public:
  explicit MatchPoints(std::shared_ptr<morvantis::Player> player) : player(std::move(player)) {}

  const std::shared_ptr<morvantis::Player> player;
  // Adds the award and publishes a PointsEvent for the player and the award.
  void Add(const Points& amount);
  // A copy of every kind of this match together.
  PointsMap Consolidated() const;
  // Each kind's awards counted and their values summed exactly. (Consolidated keeps a kind's first
  // unit value, so its total is wrong for awards of different values, as achievements are.)
  struct Tally {
    int32_t count = 0;
    int64_t total = 0;
  };
  std::map<PointsType, Tally> Totals() const;
  // The value of every award together.
  int64_t Total() const;

 private:
  mutable std::mutex mutex_;
  PointsMap consolidated_;
  std::map<PointsType, Tally> totals_;
};

}  // namespace com::quennerbolt::morvantis
