// The stored best scores: the file, replacing and missing entries, failures that lose nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/resources/Resources.h"
#include "game/challenge/ChallengeDescription.h"
#include "game/challenge/ChallengeScores.h"
#include "support/World.h"

namespace challenge {

namespace m = com::quennerbolt::morvantis;

// Exercises the two JSON tables of the challenge mode, the stored best scores and the list of
// challenges. The score tests write in a temporary folder and call Make again on the same path, so
// that a fresh component reads what the earlier one left, as after a restart. The list tests feed
// Parse broken texts and compare the start of the error, then load the authored list and check it
// against the localization table.
class Scores : public ::testing::Test {
 protected:
  testing_support::World world;
  testing_support::TempDir dir;
  std::string File() const { return dir.path() + "/" + m::ChallengeScores::FileName; }
  m::ChallengeScores* Make(const std::string& path) {
    m::ChallengeScores* s = nullptr;
    world.scene().Build([&] {
      auto* o = world.scene().CreateObject("Scores");
      s = o->AddComponent<m::ChallengeScores>();
      // The path is set inside the build callback because the table has already been read when
      // Make returns: the damaged-file test looks at scores and the log without running a frame.
      s->path = path;
      return o;
    });
    return s;
  }
};

TEST_F(Scores, AddScoreReplacesAnEntryAndTheTableSurvivesARestart) {
  auto* s = Make(File());
  EXPECT_FALSE(s->GetScore(3));
  s->AddScore({3, 250});
  // AddScore overwrites without comparing, so the lower 120 takes the place of 250. Keeping the
  // higher value is the work of Submit.
  s->AddScore({3, 120});
  s->AddScore({5, 40});
  EXPECT_EQ(s->GetScore(3)->highScore, 120);
  EXPECT_EQ(s->GetScore(3)->ToString(), "ID: 3, Score: 120");
  auto* again = Make(File());
  EXPECT_EQ(again->GetScore(3)->highScore, 120);
  EXPECT_EQ(again->GetScore(5)->highScore, 40);
  EXPECT_FALSE(again->GetScore(4));
}

TEST_F(Scores, SubmitNeverLowersABestAndStoresNoEmptyRun) {
  auto* s = Make(File());
  // A run of 0 points is refused even with no entry to beat, and leaves none behind.
  EXPECT_FALSE(s->Submit(1, 0));
  EXPECT_FALSE(s->GetScore(1));
  EXPECT_TRUE(s->Submit(1, 300));
  EXPECT_FALSE(s->Submit(1, 200));
  // Equalling the best is not a new best; 301 is the first value that beats 300.
  EXPECT_FALSE(s->Submit(1, 300));
  EXPECT_TRUE(s->Submit(1, 301));
  EXPECT_EQ(Make(File())->Best(1), 301);
}

// A damaged table gives an empty one with one line naming the field, and is kept aside so that the
// next best score does not write over it.
TEST_F(Scores, ADamagedFileGivesAnEmptyTableAndIsKeptAside) {
  struct Case {
    const char* text;
    const char* line;
  };
  // The last value is 2^32 + 100, which would become a believable 100 if it were cut to 32 bits,
  // so the range has to be checked on the wider number.
  const Case cases[] = {
      {"", "challenge-scores.json: (document): not valid JSON"},
      {"{", "challenge-scores.json: (document): not valid JSON"},
      {"[1,2]", "challenge-scores.json: (document): must be an object"},
      {R"({"scores":[{"challengeId":"x"}]})",
       "challenge-scores.json: scores[0].challengeId: must be a whole number"},
      {R"({"scores":[{"challengeId":1,"highScore":4294967396}]})",
       "challenge-scores.json: scores[0].highScore: must lie between 0 and 2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Removes the copy set aside by the previous case, so the check below can only be met by this
    // one.
    std::filesystem::remove(File() + ".damaged");
    // The temporary stream closes at the end of the statement, so the text is on disk before Make
    // reads it.
    std::ofstream(File(), std::ios::trunc) << c.text;
    // Without this, lines from earlier cases would be counted too; the first two cases expect the
    // same message.
    world.log().Clear();
    EXPECT_TRUE(Make(File())->scores.empty());
    EXPECT_EQ(world.log().CountPrefix(c.line), 1u);
    EXPECT_TRUE(std::filesystem::exists(File() + ".damaged"));
    EXPECT_FALSE(std::filesystem::exists(File()));
  }
}

TEST_F(Scores, AFailedWriteIsLoggedAndTheScoreKeptInMemory) {
  auto* s = Make(dir.path() + "/no-such-folder/scores.json");
  s->AddScore({2, 90});
  EXPECT_TRUE(world.log().Contains("Failed to write scores"));
  EXPECT_EQ(s->GetScore(2)->highScore, 90);
  // An unwritable table on a good file leaves the old file whole.
  auto* good = Make(File());
  good->AddScore({1, 10});
  // A directory with the temporary file's name blocks the write before the real file is touched.
  // Memory then holds 20 while a fresh component still reads 10.
  std::filesystem::create_directory(File() + ".tmp");
  good->AddScore({1, 20});
  EXPECT_EQ(good->Best(1), 20);
  EXPECT_EQ(Make(File())->Best(1), 10);
}

struct BadFile {
  const char* name;
  const char* text;
  const char* message;
};

class ChallengeFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(ChallengeFile, NamesTheFileAndTheField) {
  try {
    m::ChallengeList::Parse(GetParam().text, "challenges.json");
    // Reached only if Parse does not throw, so a text that is accepted fails the test.
    FAIL() << "accepted";
  } catch (const m::ChallengeFileError& e) {
    // Only the start is compared, which leaves room for further detail after the expected words.
    EXPECT_TRUE(std::string(e.what()).starts_with(GetParam().message)) << e.what();
  }
}

// A valid file with one challenge, to which extra adds fields after the last one, so it must begin
// with a comma. A repeated key replaces the earlier value when parsed: adding "map":"b" overrides
// "map":"a". The pieces are joined as adjacent literals, so extra must be a string literal.
#define ONE(extra)                                                                   \
  R"({"maps":{"a":[[0,0,0]]},"challenges":[{"id":1,"level":1,"challengeName":"n",)"  \
  R"("description":"d","difficulty":"Basic","basePoints":100,"bonusPoints":1,)"      \
  R"("multiplier":{"min":0,"max":8},"multiplierExpiration":1.5,"maxTime":60,)"       \
  R"("onScoreBonusTime":15,"onScoreTimeFactor":0.9,"spawnTime":2,"minSpawnTime":1,)" \
  R"("spawnIncrement":0.9,"coinId":-1,"seed":0,"map":"a")" extra "}]}"

// The name of each case becomes part of the test's name, so names must be unique and free of
// spaces. The seed 4294967296 is 2^32, which would wrap to an ordinary 0 in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Errors, ChallengeFile,
    ::testing::Values(
        BadFile{"NotJson", "{", "challenges.json: (document): not valid JSON"},
        BadFile{"NoMaps", R"({"challenges":[]})", "challenges.json: maps: is missing"},
        BadFile{"UnknownMap", ONE(R"(,"map":"b")"),
                "challenges.json: challenges[0].map: names no map of the file: b"},
        BadFile{"BadDifficulty", ONE(R"(,"difficulty":"Easy")"),
                "challenges.json: challenges[0].difficulty: must be Basic, Intermidiate, "
                "Advanced or Master"},
        BadFile{"NegativeTime", ONE(R"(,"maxTime":-1)"),
                "challenges.json: challenges[0].maxTime: must lie between 1 and 3600"},
        BadFile{"HugeSeed", ONE(R"(,"seed":4294967296)"),
                "challenges.json: challenges[0].seed: must lie between -2147483648 and "
                "2147483647"},
        BadFile{"FarPosition", R"({"maps":{"a":[[0,0,1e300]]},"challenges":[]})",
                "challenges.json: maps.a[0][2]: must lie between -100 and 100"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChallengeFile, TheAuthoredListHasTwoOfEachDifficultyWithNamesInEveryLanguage) {
  auto list = m::ChallengeList::LoadAuthored();
  // Indexed by the difficulty's numeric value. The four difficulties are 1 to 4, so slot 0 is not
  // checked.
  int count[5] = {};
  for (const auto& c : list.challenges) {
    ++count[static_cast<int>(c.difficulty)];
    EXPECT_FALSE(c.map->positions.empty());
  }
  for (int d = 1; d <= 4; ++d) EXPECT_GE(count[d], 2) << d;
  // Every name and description in English, Spanish and Portuguese.
  auto doc = nlohmann::json::parse(*engine::Resources::Load("localization"));
  // Maps a string's id to the languages that have a text for it; an empty translation does not
  // count.
  std::map<std::string, std::set<std::string>> languages;
  for (const auto& entry : doc["strings"])
    for (const auto& l : entry["languages"])
      if (!l["value"].get<std::string>().empty())
        languages[entry["id"].get<std::string>()].insert(l["lang"].get<std::string>());
  // A key absent from the table yields an empty set here, so it fails the comparison and is named
  // in the message.
  for (const auto& c : list.challenges)
    for (const auto& key : {c.challengeName, c.descriptionKey})
      EXPECT_EQ(languages[key], (std::set<std::string>{"en", "es", "pt"})) << key;
  // Next returns a pointer into the list itself, so addresses are compared, and null after the
  // last challenge.
  EXPECT_EQ(list.Next(list.challenges[0].id), &list.challenges[1]);
  EXPECT_EQ(list.Next(list.challenges.back().id), nullptr);
}

}  // namespace challenge
