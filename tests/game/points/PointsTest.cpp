// The points model and the typed data files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "game/achievements/DataSerializer.h"
#include "game/points/Points.h"
#include "support/World.h"

namespace {

namespace m = com::quennerbolt::morvantis;
using m::Points;
using m::PointsType;

// The flag in the three-argument form decides whether the award counts: with false, a goal at
// level 3 still totals 0. With true, the standard amount is multiplied by the level.
TEST(Points, StandardAmountsTextsAndSums) {
  struct Case {
    PointsType type;
    int64_t amount;
    const char* reason;
  } cases[] = {
      {PointsType::Goal, 5, "txt-goal"},
      {PointsType::Wall, 5, "txt-wall-rebound"},
      {PointsType::Pin, 1, "txt-pins-rebound"},
      {PointsType::LongShot, 5, "txt-long-shot"},
      {PointsType::FromCenter, 5, "txt-from-center"},
      {PointsType::Achievement, 0, "txt-achievement"},
      {PointsType::Victory, 50, "txt-victory"},
      {PointsType::Flawless, 15, "txt-flawless"},
      {PointsType::Generic, 0, ""},
      {PointsType::Sum, 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(m::PointDescription::Amount(c.type), c.amount) << m::ToString(c.type);
    EXPECT_EQ(m::PointDescription::Reason(c.type), c.reason) << m::ToString(c.type);
  }
  EXPECT_EQ(Points(PointsType::Victory, true, 1).ToString(), "Victory: 50 x 1");
  EXPECT_EQ(Points(PointsType::Goal, false, 3).total(), 0);
  // A standard pin award at level 3, twice: one entry of count 2 worth 3, total 6.
  m::PointsMap map;
  Points pin(PointsType::Pin, true, 3);
  EXPECT_EQ(pin.count, 1);
  EXPECT_EQ(pin.points, 3);
  map.Add(pin);
  map.Add(pin);
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map[PointsType::Pin].count, 2);
  EXPECT_EQ(map[PointsType::Pin].total(), 6);
  // A sum counts awards and adds their whole value.
  Points sum(PointsType::Sum, 0, int64_t{0});
  // The award of 2 times 5 enters the sum as one award worth 10, so the count tells how many
  // awards were added and not their own counts.
  sum.Add(Points(PointsType::Goal, 2, int64_t{5}));
  EXPECT_EQ(sum.count, 1);
  EXPECT_EQ(sum.points, 10);
  // Plain addition differs from Sum: it adds counts (1 + 2) and points (5 + 3) separately and
  // keeps the type of the left side.
  Points both = Points(PointsType::Goal, 1, int64_t{5}) + Points(PointsType::Wall, 2, int64_t{3});
  EXPECT_EQ(both.type, PointsType::Goal);
  EXPECT_EQ(both.count, 3);
  EXPECT_EQ(both.points, 8);
}

// A sample type with what the data files need: a type name, from which the file name is derived,
// and the two JSON functions below. Those must stay in the same namespace as Best, or the JSON
// library won't find them.
struct Best {
  static std::string_view DataTypeName() { return "com.quennerbolt.morvantis.test.Best"; }
  std::vector<int> scores;
  std::string name;
  bool operator==(const Best&) const = default;
};
void to_json(nlohmann::json& j, const Best& b) { j = {{"scores", b.scores}, {"name", b.name}}; }
void from_json(const nlohmann::json& j, Best& b) {
  j.at("scores").get_to(b.scores);
  j.at("name").get_to(b.name);
}

// Each test gets its own empty folder as the data path, so files can't carry over between tests.
class DataFiles : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  engine::LogCapture log;
  void SetUp() override { engine::Platform::SetDataPath(dir.path()); }
  std::string Path() { return m::DataSerializer::TypePath(Best::DataTypeName()); }
};

TEST_F(DataFiles, AStoredObjectComesBackEqualFromItsOwnFile) {
  // A published MD5 test value pins the hash itself; comparing TypeName only with its own output
  // would miss a changed algorithm.
  EXPECT_EQ(m::DataSerializer::TypeName("abc"), "900150983cd24fb0d6963f7d28e17f72");  // MD5
  EXPECT_FALSE(m::DataSerializer::Deserialize<Best>()) << "no file yet";
  Best best{{30, 20, 10}, "Ana"};
  ASSERT_TRUE(m::DataSerializer::Serialize(best));
  EXPECT_EQ(Path(), dir.path() + "/" + m::DataSerializer::TypeName(Best::DataTypeName()) + ".data");
  auto back = m::DataSerializer::Deserialize<Best>();
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, best);
  // Also covers the first read above: a file that does not exist yet is no error.
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0u);
}

// The changed value leaves well-formed JSON, so parsing alone would not notice it. The version
// case needs the exact text `"version": 1`, 12 characters with the space; if the writer's spacing
// changes, find fails and replace throws.
TEST_F(DataFiles, ADamagedFileIsReportedMovedAsideAndReadAsAbsent) {
  struct Case {
    const char* name;
    std::function<std::string(std::string)> damage;
  } cases[] = {
      {"cut short", [](std::string s) { return s.substr(0, s.size() / 2); }},
      {"one value changed", [](std::string s) { return s.replace(s.find("30"), 2, "99"); }},
      {"unknown version",
       [](std::string s) { return s.replace(s.find("\"version\": 1"), 12, "\"version\": 7"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the entries of the previous case, so the count of 1 below belongs to this one.
    log.Clear();
    ASSERT_TRUE(m::DataSerializer::Serialize(Best{{30}, "Ana"}));
    std::string text;
    {
      // The inner block closes the reader before the file is rewritten.
      std::ifstream in(Path());
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The temporary stream closes at the end of this statement, so the damaged text is on disk
    // before Deserialize opens the file.
    std::ofstream(Path(), std::ios::trunc) << c.damage(text);
    EXPECT_FALSE(m::DataSerializer::Deserialize<Best>());
    EXPECT_EQ(log.CountPrefix("Damaged data file " + Path()), 1u);
    EXPECT_FALSE(std::filesystem::exists(Path()));
    // Clears out whatever was moved aside, so the next case starts with an empty folder.
    for (auto& f : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove(f.path());
  }
}

}  // namespace
