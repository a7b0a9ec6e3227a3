/*
 * Names and prices the kinds of points and adds up awards. PointDescription finds a kind's index
 * in kOrder and uses it for both the amount and the text key. An award given to MatchPoints::Add
 * goes into two books under one lock, the merged records and the exact tallies, and is then
 * published. The readers take the same lock and return copies or a plain sum, so callers never
 * hold a reference into guarded data.
 */
#include <array>
#include <fmt/format.h>

#include "game/events/EventQueue.h"
#include "game/points/Points.h"

namespace com::quennerbolt::morvantis {

std::string_view ToString(PointsType type) {
  switch (type) {
    case PointsType::Goal:
      return "Goal";
    case PointsType::Wall:
      return "Wall";
    case PointsType::Pin:
      return "Pin";
    case PointsType::LongShot:
      return "LongShot";
    case PointsType::FromCenter:
      return "FromCenter";
    case PointsType::Achievement:
      return "Achievement";
    case PointsType::Victory:
      return "Victory";
    case PointsType::Flawless:
      return "Flawless";
    case PointsType::Generic:
      return "Generic";
    case PointsType::Sum:
      return "Sum";
  }
  // Reached only by a number cast to PointsType that names no kind.
  return {};
}

namespace {
// The three parallel arrays: lookup order, amounts, text keys (two more keys no lookup reaches).
constexpr std::array<PointsType, 8> kOrder = {
    PointsType::Goal, PointsType::Victory, PointsType::Flawless, PointsType::Achievement,
    PointsType::Pin,  PointsType::Wall,    PointsType::LongShot, PointsType::FromCenter};
// Positions must match kOrder: Victory is at index 1 and gives 50, Pin at index 4 gives 1.
constexpr std::array<int64_t, 8> kAmounts = {5, 50, 15, 0, 1, 5, 5, 5};
const std::array<std::string, 10>& Keys() {
  // Built on first call, so the keys exist even when another file's static initialiser asks for
  // one.
  static const std::array<std::string, 10> keys = {
      "txt-goal",         "txt-victory",   "txt-flawless",    "txt-achievement", "txt-pins-rebound",
      "txt-wall-rebound", "txt-long-shot", "txt-from-center", "txt-generic",     "txt-sum"};
  return keys;
}
int IndexOf(PointsType type) {
  for (size_t i = 0; i < kOrder.size(); ++i)
    if (kOrder[i] == type) return static_cast<int>(i);
  return -1;
}
}  // namespace

int64_t PointDescription::Amount(PointsType type) {
  int i = IndexOf(type);
  return i < 0 ? 0 : kAmounts[static_cast<size_t>(i)];
}

const std::string& PointDescription::Reason(PointsType type) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string none;
  int i = IndexOf(type);
  return i < 0 ? none : Keys()[static_cast<size_t>(i)];
}

void Points::Add(const Points& amount) {
  if (type == PointsType::Sum) {
    count += 1;
    // A Sum of count 2 and points 10 that takes 3 awards worth 5 becomes count 3 and points 25.
    points += amount.points * amount.count;
  } else {
    count += amount.count;
  }
}

std::string Points::ToString() const {
  return fmt::format("{}: {} x {}", morvantis::ToString(type), points, count);
}

Points operator+(const Points& left, const Points& right) {
  return Points(left.type, left.count + right.count, left.points + right.points);
}

// The first award of a kind is stored whole and so fixes the unit value that later ones of that
// kind are counted under.
void PointsMap::Add(const Points& points) {
  auto it = find(points.type);
  if (it != end())
    it->second.Add(points);
  else
    emplace(points.type, points);
}

void MatchPoints::Add(const Points& amount) {
  {
    // The inner block frees the lock before Publish, so nothing that publishing sets off can wait
    // on a mutex held here.
    std::lock_guard lock(mutex_);
    consolidated_.Add(amount);
    // Achievements of 10 and 20 end as count 2 and total 30 here, while consolidated_ holds 10 x
    // 2.
    Tally& t = totals_[amount.type];
    t.count += amount.count;
    t.total += amount.total();
  }
  Q::Publish(std::make_shared<PointsEvent>(player, amount));
}

PointsMap MatchPoints::Consolidated() const {
  std::lock_guard lock(mutex_);
  return consolidated_;
}

std::map<PointsType, MatchPoints::Tally> MatchPoints::Totals() const {
  std::lock_guard lock(mutex_);
  return totals_;
}

int64_t MatchPoints::Total() const {
  std::lock_guard lock(mutex_);
  int64_t total = 0;
  for (auto& [type, t] : totals_) total += t.total;
  return total;
}

}  // namespace com::quennerbolt::morvantis
