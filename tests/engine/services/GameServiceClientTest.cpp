// The local game-service client: answers later on the main loop, writes committed before they are
// acknowledged, each user's data apart, a damaged store moved aside, and bad catalogues refused.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/services/GameServiceClient.h"
#include "support/World.h"

namespace es = engine::services;

namespace {

// The tests index the achievements in this order: 0 is simple, 1 is steps, 2 is secret. Only
// simple and the board have Spanish names, so the others exercise the fallback to English.
const char* kCatalogue = R"({
  "achievements": [
    {"id": "simple", "name": {"en": "Simple", "es": "Sencillo"}, "description": {"en": "d"},
     "points": 5, "icon": "S"},
    {"id": "steps", "name": {"en": "Steps"}, "description": {"en": "d"}, "steps": 3},
    {"id": "secret", "name": {"en": "Secret"}, "description": {"en": "d"}, "hidden": true}
  ],
  "leaderboards": [{"id": "board", "name": {"en": "Board", "es": "Tabla"}}]
})";

// Each test gets its own folder and store file. SignedIn can be called several times in one test,
// which gives several clients over the same file, as if the program had been started again by the
// same user or another one.
class ClientTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  engine::LogCapture log;
  // Built from `dir`, so it must be declared after it: members are initialised in the order of
  // declaration.
  std::string path = dir.path() + "/services.sqlite";

  std::shared_ptr<es::GameServiceClient> SignedIn(const std::string& user,
                                                  const std::string& lang = "en") {
    // The user name is a static setting, so it is set before the client signs in and cleared again
    // in TearDown.
    es::LocalAccount::SetUserName(user);
    es::GameServiceClient::Options o;
    o.storePath = path;
    o.catalogue = es::ServiceCatalogue::Parse(kCatalogue, "test.json");
    o.language = lang;
    auto client = std::make_shared<es::GameServiceClient>(std::move(o));
    // Starts as a failure, so the check below also fails if the answer never arrives. Authenticate
    // only queues the answer; Pump delivers it.
    es::SignInStatus status = es::SignInStatus::Canceled;
    client->Authenticate([&](es::SignInStatus s) { status = s; });
    client->Pump();
    EXPECT_EQ(status, es::SignInStatus::Success);
    return client;
  }
  void TearDown() override { es::LocalAccount::SetUserName(""); }
};

TEST_F(ClientTest, AnswersComeAtTheNextPumpAndOnlyAfterTheWriteIsCommitted) {
  auto client = SignedIn("ana");
  bool answered = false;
  client->IncrementAchievement("steps", 2, [&](bool ok, const es::AchievementRecord& r) {
    answered = true;
    EXPECT_TRUE(ok);
    EXPECT_EQ(r.currentSteps, 2);
  });
  EXPECT_FALSE(answered);
  // Before the answer is delivered, a second reader of the file already sees the steps.
  es::ServiceStore other(path);
  // Opened before Pump and independent of the client, so it sees only what is already written to
  // the file.
  auto stored = other.Achievements(client->localUser().id);
  ASSERT_TRUE(stored.count("steps"));
  EXPECT_EQ(stored["steps"].steps, 2);
  client->Pump();
  EXPECT_TRUE(answered);
}

TEST_F(ClientTest, StepsCompleteAtTheirTotalAndTheUnlockIsAnnouncedOnce) {
  auto client = SignedIn("ana", "es");
  std::vector<std::string> unlocked;
  client->OnUnlocked += [&](const es::AchievementRecord& r) { unlocked.push_back(r.id); };
  // Three times 2 on a total of 3: the first gives 2, the second reaches the total and unlocks,
  // and the third has nothing left to add or announce.
  for (int i = 0; i < 3; ++i) client->IncrementAchievement("steps", 2, nullptr);
  client->UnlockAchievement("simple", nullptr);
  client->UnlockAchievement("simple", nullptr);
  client->Pump();
  // One entry for each achievement, in the order they were unlocked, although both were asked for
  // more than once before the single Pump.
  EXPECT_EQ(unlocked, (std::vector<std::string>{"steps", "simple"}));
  auto list = client->Achievements();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].title, "Sencillo");  // the language asked for
  EXPECT_EQ(list[1].title, "Steps");     // the fallback where it has no text
  EXPECT_EQ(list[1].currentSteps, 3);    // never above the total
  EXPECT_TRUE(list[1].completed);
  EXPECT_TRUE(list[2].hidden);
  // The list shows the change straight away: no Pump is needed between this call and the check.
  client->RevealAchievement("secret", nullptr);
  EXPECT_FALSE(client->Achievements()[2].hidden);
  // Steps on an achievement without steps, or an unknown one, are refused.
  bool ok = true;
  // `ok` starts true, so the check passes only if the answer arrives and says false.
  client->IncrementAchievement("simple", 1, [&](bool r, auto) { ok = r; });
  client->Pump();
  EXPECT_FALSE(ok);
}

TEST_F(ClientTest, ScoresKeepEachUsersBestAndRankEveryUserOfTheStore) {
  // Each score comes from a new client on the same file, so the best one must be kept in the store
  // and not in the client. Ana's later 30 must not replace her 40.
  for (auto [user, score] : std::vector<std::pair<std::string, int>>{
           {"ana", 40}, {"bea", 70}, {"ana", 30}, {"cris", 40}}) {
    auto client = SignedIn(user);
    client->ReportScore("board", score, nullptr);
    client->Pump();
  }
  auto client = SignedIn("ana");
  es::ScoresAnswer answer;
  client->LoadScores("board", {}, [&](es::ScoresAnswer a) { answer = std::move(a); });
  client->Pump();
  ASSERT_TRUE(answer.success);
  ASSERT_EQ(answer.scores.size(), 3u);
  EXPECT_EQ(answer.scores[0].userName, "bea");
  EXPECT_EQ(answer.scores[0].rank, 1);
  // The ranks are 1, 2, 2 for the scores 70, 40, 40: equal scores share a rank.
  EXPECT_EQ(answer.scores[1].rank, 2);  // ana and cris share the second place
  EXPECT_EQ(answer.scores[2].rank, 2);
  ASSERT_TRUE(answer.localUserScore);
  EXPECT_EQ(answer.localUserScore->value, 40);  // her best, not her last
  // Each user's achievements are apart.
  client->UnlockAchievement("simple", nullptr);
  client->Pump();
  // Signs in as another user on the same file, where ana's unlock has just been stored; index 0 is
  // that same achievement.
  EXPECT_TRUE(SignedIn("bea")->Achievements()[0].completed == false);
}

TEST_F(ClientTest, ADamagedStoreIsMovedAsideAndTheServiceStartsEmpty) {
  {
    // The inner block closes the stream, so all 8192 bytes are on disk before the store opens the
    // file. They do not begin with the header of an SQLite database.
    std::ofstream out(path, std::ios::binary);
    out << std::string(8192, 'x');
  }
  es::ServiceStore store(path);
  EXPECT_TRUE(store.ok());
  // The damaged file is kept under a numbered name, which leaves the original path free for a new
  // store.
  EXPECT_EQ(store.movedAside(), path + ".damaged-1");
  EXPECT_EQ(log.CountPrefix("Failed to read game service store " + path), 1u);
  EXPECT_TRUE(std::filesystem::exists(path + ".damaged-1"));
  // Writing and reading back shows that the replacement store really works, beyond ok() being
  // true.
  EXPECT_TRUE(store.SubmitScore("u", "board", 5));
  EXPECT_EQ(store.Scores("board").size(), 1u);
}

TEST(ServiceCatalogue, BadDocumentsAreRefusedNamingTheFileAndTheField) {
  struct Case {
    const char* doc;
    const char* message;
  } cases[] = {
      {"{", "c.json: (document): not valid JSON"},
      {R"({"leaderboards": []})", "c.json: achievements: is missing"},
      {R"({"achievements": [{"name": {"en": "a"}, "description": {"en": "b"}}], "leaderboards": []})",
       "c.json: achievements[0].id: is missing"},
      {R"({"achievements": [{"id": "a", "name": {"es": "a"}, "description": {"en": "b"}}],
           "leaderboards": []})",
       "c.json: achievements[0].name.en: missing (every text needs the fallback language)"},
      {R"({"achievements": [{"id": "a", "name": {"en": "a"}, "description": {"en": "b"},
           "steps": -1}], "leaderboards": []})",
       "c.json: achievements[0].steps: must lie between 0 and 1000000"},
      {R"({"achievements": [], "leaderboards": [{"id": "b", "name": {"en": "x"}},
           {"id": "b", "name": {"en": "y"}}]})",
       "c.json: leaderboards[1].id: repeats \"b\""},
  };
  // Each document has one fault, and the path in its message must point at it; for a repeated id
  // that is the second entry, leaderboards[1].
  for (const auto& c : cases) {
    try {
      es::ServiceCatalogue::Parse(c.doc, "c.json");
      // Reached only when Parse returns normally, which means that a bad document was accepted.
      ADD_FAILURE() << "accepted: " << c.doc;
    } catch (const es::CatalogueError& e) {
      // The message, whole (a parse error adds the parser's own words after it).
      EXPECT_EQ(std::string(e.what()).substr(0, std::strlen(c.message)), c.message) << e.what();
    }
  }
}

}  // namespace
