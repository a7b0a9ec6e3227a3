// The localisation table and its access point: language choice, lookups, computer names, editing
// and damaged documents.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/resources/Resources.h"
#include "game/locale/LocaleManager.h"
#include "support/World.h"

using namespace com::quennerbolt::morvantis;
using com::quennerbolt::morvantis::ui::LocaleManager;
using engine::SystemLanguage;

namespace {

// Exercises LocaleManager and LocaleSet with small JSON texts. The manager tests write
// localization.json into a temporary folder, set the stored or system language and then make the
// first lookup, because that lookup creates the shared instance and fixes its language. The
// editing and damage tests pass the text straight to a LocaleSet of their own. Several tests rely
// on gaps in this document: "score-{0}" has no Portuguese, "label-braces" and "only-text" are
// English only, and the Portuguese name list is empty.
constexpr const char* kDocument = R"({
  "languages": ["en", "es", "pt"],
  "strings": [
    { "id": "label-goal", "description": "goal",
      "languages": [ { "lang": "en", "value": "Goal!" }, { "lang": "es", "value": "¡Gol!" },
                     { "lang": "pt", "value": "Gol!" } ] },
    { "id": "label-playerWin", "description": "winner",
      "languages": [ { "lang": "en", "value": "{0} wins!" }, { "lang": "es", "value": "¡Gana {0}!" },
                     { "lang": "pt", "value": "{0} venceu!" } ] },
    { "id": "label-braces", "description": "literal braces",
      "languages": [ { "lang": "en", "value": "{{{0}}} of {1,3}" } ] },
    { "id": "score-{0}", "description": "no Portuguese",
      "languages": [ { "lang": "en", "value": "Score {0}" }, { "lang": "es", "value": "Marcador {0}" } ] },
    { "id": "only-text", "languages": [ { "lang": "en", "value": "plain" } ] }
  ],
  "cpuNames": [
    { "lang": "en", "names": "Rusty\r\nPebble\nChip\n\n" },
    { "lang": "es", "names": "Tornillo" },
    { "lang": "pt", "names": "" }
  ]
})";

// Writes documents into a temporary assets folder and points the resources at it; gives every test
// a fresh preference store and a fresh instance.
class LocaleTest : public ::testing::Test {
 protected:
  // The old root is read before it is replaced, or TearDown would have nothing to restore. With
  // the preferences empty and the system language English, a test that sets neither runs in "en".
  void SetUp() override {
    previousRoot_ = engine::Resources::Root();
    engine::Resources::SetRoot(dir_.path());
    engine::Prefs::Use(std::make_unique<engine::MemoryPrefsStore>());
    engine::Platform::SetLanguage(SystemLanguage::English);
    LocaleManager::ResetForTests();
  }
  // Drops the instance so that no later test sees a table loaded from this test's folder, then
  // puts the old root back.
  void TearDown() override {
    LocaleManager::ResetForTests();
    engine::Resources::SetRoot(previousRoot_);
  }
  // Binary mode keeps the bytes exactly as given, which ReadDocument relies on when a test
  // compares them. The stream is a temporary that closes at the end of the statement, so the text
  // is on disk before the next lookup. A second call replaces the first document.
  void WriteDocument(const std::string& text) {
    std::ofstream(std::filesystem::path(dir_.path()) / "localization.json", std::ios::binary)
        << text;
  }
  std::string ReadDocument() const {
    std::ifstream in(std::filesystem::path(dir_.path()) / "localization.json", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Stands for a new start of the game with a stored language. The reset has to be followed by a
  // lookup before anything is loaded, so the document may be written before or after this call. A
  // code the texts do not have would run in the system's language instead.
  void RunIn(const std::string& lang) {
    engine::Prefs::SetString("CurrentLanguage", lang);
    LocaleManager::ResetForTests();
  }

  testing_support::TempDir dir_;
  // The root in force before the test, put back so that other suites find their resources where
  // they did before.
  std::string previousRoot_;
};

// ---- language choice ----

struct LanguageCase {
  // Empty means that the test stores nothing, so the preference stays unset.
  std::string stored;
  // Used twice: as the first choice when nothing is stored, and as the fallback when the texts
  // lack the stored language.
  SystemLanguage system;
  std::string expected;  // the stored choice after the run
  std::string run;       // the language of the run
};
// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// LanguageCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const LanguageCase& c, std::ostream* os) {
  *os << "stored \"" << c.stored << "\" -> " << c.run;
}

// LocaleTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LanguageChoice : public LocaleTest, public ::testing::WithParamInterface<LanguageCase> {};

// The choice and the language of the run are separate results. With "de" stored on a Spanish
// system the choice stays "de", while the texts are served in "es".
TEST_P(LanguageChoice, ComesFromTheStoredChoiceElseTheSystemLanguageAndIsStored) {
  const auto& c = GetParam();
  WriteDocument(kDocument);
  if (!c.stored.empty()) engine::Prefs::SetString("CurrentLanguage", c.stored);
  engine::Platform::SetLanguage(c.system);
  EXPECT_EQ(LocaleManager::GetCurrentLanguage(), c.expected);
  // Read before the instance is asked for, so asking for the current language must itself store
  // the pick: with nothing stored and a Portuguese system, the preference now holds "pt".
  EXPECT_EQ(engine::Prefs::GetString("CurrentLanguage"), c.expected);
  EXPECT_EQ(LocaleManager::Instance().lang, c.run);
}

INSTANTIATE_TEST_SUITE_P(Cases, LanguageChoice,
                         ::testing::Values(LanguageCase{"", SystemLanguage::Portuguese, "pt", "pt"},
                                           LanguageCase{"", SystemLanguage::Spanish, "es", "es"},
                                           LanguageCase{"", SystemLanguage::English, "en", "en"},
                                           // a French phone
                                           LanguageCase{"", SystemLanguage::Other, "en", "en"},
                                           LanguageCase{"es", SystemLanguage::Portuguese, "es",
                                                        "es"},
                                           // a language the texts do not have: the system's
                                           // pick serves (logged), the stored choice stays
                                           LanguageCase{"de", SystemLanguage::Spanish, "de", "es"},
                                           LanguageCase{"xx", SystemLanguage::Other, "xx", "en"}));

TEST_F(LocaleTest, TheLanguageOfARunDoesNotChangeUntilTheNextRun) {
  WriteDocument(kDocument);
  engine::Platform::SetLanguage(SystemLanguage::Portuguese);
  // This first lookup creates the instance and fixes the run's language as Portuguese.
  EXPECT_EQ(LocaleManager::Localized("label-goal"), "Gol!");
  engine::Prefs::SetString("CurrentLanguage", "es");
  // The stored and the system language now differ from the run and from each other. After the
  // reset "¡Gol!" therefore proves that the stored one wins; the system's would give "Goal!".
  engine::Platform::SetLanguage(SystemLanguage::English);
  EXPECT_EQ(LocaleManager::Localized("label-goal"), "Gol!");
  LocaleManager::ResetForTests();  // next run
  EXPECT_EQ(LocaleManager::Localized("label-goal"), "¡Gol!");
}

// ---- lookups ----

TEST_F(LocaleTest, LooksUpTextsOfTheRunsLanguage) {
  WriteDocument(kDocument);
  RunIn("es");
  EXPECT_EQ(LocaleManager::Localized("label-goal"), "¡Gol!");
  EXPECT_EQ(LocaleManager::Localized("label-playerWin", {"Ana"}), "¡Gana Ana!");
  // With no parameters the stored text comes back exactly, placeholders included.
  EXPECT_EQ(LocaleManager::Localized("label-playerWin"), "¡Gana {0}!");
  // Keys and language codes compare exactly.
  EXPECT_EQ(LocaleManager::Localized("Label-goal"), "Label-goal");
  // The table keeps the run's language only: another language yields the key.
  EXPECT_EQ(LocaleManager::LocalizedLanguage("en", "label-goal"), "label-goal");
  EXPECT_EQ(LocaleManager::LocalizedLanguage("es", "label-goal"), "¡Gol!");
  EXPECT_FALSE(LocaleManager::Locale()["label-goal"].Contains("en"));
  // The declared list stays complete although the translations of the other languages were not
  // kept.
  EXPECT_EQ(LocaleManager::Locale().Languages(), (std::vector<std::string>{"en", "es", "pt"}));
}

TEST_F(LocaleTest, AMissingKeyOrTranslationYieldsTheKey) {
  WriteDocument(kDocument);
  RunIn("pt");
  // Unknown key: the key, unformatted even with parameters.
  EXPECT_EQ(LocaleManager::Localized("unknown-{0}", {7}), "unknown-{0}");
  // A key with "en" and "es" only, looked up in Portuguese: the key, formatted.
  EXPECT_EQ(LocaleManager::Localized("score-{0}"), "score-{0}");
  // With no Portuguese text the key "score-{0}" serves as the format, and 3 fills it to give
  // "score-3". An unknown key is returned without this step.
  EXPECT_EQ(LocaleManager::Localized("score-{0}", {3}), "score-3");
  // Indexing is strict where Localized falls back: a missing translation and a missing key both
  // throw.
  EXPECT_THROW(LocaleManager::Locale()["score-{0}"]["pt"], LocaleError);
  EXPECT_THROW(LocaleManager::Locale()["no-such-key"], LocaleError);
}

TEST_F(LocaleTest, PlaceholdersAreFilledAndABadOneReachesTheCaller) {
  WriteDocument(kDocument);
  RunIn("en");
  // The doubled braces become single ones around "x", and {1,3} pads 5 with two spaces to a width
  // of three.
  EXPECT_EQ(LocaleManager::Localized("label-braces", {"x", 5}), "{x} of   5");
  EXPECT_EQ(LocaleManager::Localized("label-braces"), "{{{0}}} of {1,3}");
  // {1,3} has no parameter here. The FormatError passes through Localized and is not replaced by
  // the key.
  EXPECT_THROW(LocaleManager::Localized("label-braces", {"only one"}), FormatError);
  EXPECT_EQ(LocaleManager::Localized("only-text", {"ignored"}), "plain");
}

TEST_F(LocaleTest, ValueReadsAndWritesTranslations) {
  WriteDocument(kDocument);
  RunIn("en");
  EXPECT_EQ(LocaleManager::Value("en", "missing"), "missing");
  // A known key without the translation reads as empty, whereas an unknown key reads as itself.
  // Localized returns the key in both cases.
  EXPECT_EQ(LocaleManager::Value("es", "label-goal"), "");  // the table holds English only
  EXPECT_EQ(LocaleManager::Value("en", "label-goal"), "Goal!");
  // With a third argument Value writes. An unknown key gets a new entry whose id is the key; an
  // existing translation, as further down, is replaced.
  LocaleManager::Value("en", "label-new", "Fresh");
  EXPECT_EQ(LocaleManager::Locale()["label-new"].id, "label-new");
  EXPECT_EQ(LocaleManager::Localized("label-new"), "Fresh");
  LocaleManager::Value("en", "label-goal", "GOAL");
  EXPECT_EQ(LocaleManager::Localized("label-goal"), "GOAL");
}

TEST_F(LocaleTest, WithoutADocumentEveryLookupReturnsItsKey) {
  // Must exist before the first lookup, because that lookup makes the instance and logs the
  // message counted below.
  engine::LogCapture log;
  EXPECT_EQ(LocaleManager::Localized("label-goal"), "label-goal");
  EXPECT_EQ(log.Count(engine::LogLevel::Normal, "Load data from text"), 1u);
  // An absent document gives an empty table and no exception, unlike a damaged one, which throws
  // at each use.
  EXPECT_TRUE(LocaleManager::Locale().Keys().empty());
}

TEST_F(LocaleTest, TheInstanceIsMadeOnceWhenManyThreadsAskAtOnce) {
  WriteDocument(kDocument);
  engine::LogCapture log;
  // Start gate: the threads spin on it until all of them have been created, so that their first
  // calls to Instance overlap as far as possible.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  // Sized before the threads start and never resized; each thread writes only its own slot, so no
  // lock is needed.
  std::vector<LocaleManager*> seen(8, nullptr);
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      seen[i] = &LocaleManager::Instance();
    });
  go = true;
  // The slots may be read only after the joins, which make the threads' writes visible here.
  for (auto& t : threads) t.join();
  for (auto* p : seen) EXPECT_EQ(p, seen[0]);
  // Equal pointers alone would not reveal a second table that was loaded and thrown away; a second
  // load message would.
  EXPECT_EQ(log.Count("Load data from text"), 1u);
}

// ---- computer names ----

TEST_F(LocaleTest, NameListsAreSplitAtLineEndsWithoutEmptyNames) {
  WriteDocument(kDocument);
  RunIn("en");
  // Both "\r\n" and "\n" end a name, and the blank line at the end of the list adds none.
  EXPECT_EQ(LocaleManager::Locale().names.at("en"),
            (std::vector<std::string>{"Rusty", "Pebble", "Chip"}));
  // CpuNames keeps the text as the document has it, line ends included, beside the split lists in
  // names.
  EXPECT_EQ(LocaleManager::Locale().CpuNames().at("en"), "Rusty\r\nPebble\nChip\n\n");
  // An empty text still gets an entry, since at() would throw for an absent one. Name lists are
  // kept for every language here, although the run is English.
  EXPECT_TRUE(LocaleManager::Locale().names.at("pt").empty());
}

TEST_F(LocaleTest, RandomNameMakesAtMostThreePicksToAvoidTheGivenName) {
  WriteDocument(kDocument);
  RunIn("en");
  // Must match the order in kDocument, because the picks below are indexes into this list.
  const std::vector<std::string> names = {"Rusty", "Pebble", "Chip"};
  for (uint32_t seed = 0; seed < 40; ++seed) {
    // What three picks of the shared generator give from this seed.
    engine::Random::InitState(seed);
    std::string expected;
    // Repeats the rule by hand: stop at the first name other than "Rusty", and after the third
    // pick keep whatever came. "Rusty" is thus still possible, in about one of 27 calls if the
    // picks are uniform.
    for (int pick = 0; pick < 3; ++pick) {
      expected = names[static_cast<size_t>(engine::Random::Range(0, 3))];
      if (expected != "Rusty") break;
    }
    // Seeding again makes RandomName see the same sequence. The comparison holds only while it
    // draws once per pick with the same range.
    engine::Random::InitState(seed);
    EXPECT_EQ(LocaleManager::RandomName("Rusty"), expected) << "seed " << seed;
  }
}

TEST_F(LocaleTest, RandomNameEdgeCases) {
  WriteDocument(kDocument);
  RunIn("es");
  // The only name equals the avoided one: it is returned after three picks.
  EXPECT_EQ(LocaleManager::RandomName("Tornillo"), "Tornillo");
  // A name that is not in the list avoids nothing, so the first pick is returned.
  EXPECT_EQ(LocaleManager::RandomName("Ana"), "Tornillo");
  // An empty list and a language without a list fail.
  EXPECT_THROW(LocaleManager::Locale().RandomName("pt", "Ana"), LocaleError);
  EXPECT_THROW(LocaleManager::Locale().RandomName("fr", "Ana"), LocaleError);
}

// ---- editing ----

TEST_F(LocaleTest, RenameMovesAnEntryOnlyToAFreeKey) {
  LocaleSet set;
  // No language given means that all translations are kept, so English and Spanish can both be
  // checked after the move.
  set.LoadLocaleFromText(kDocument, std::nullopt);
  // The target key is taken, so Rename reports false and must leave both entries as they were.
  EXPECT_FALSE(set.Rename("label-goal", "label-playerWin"));
  EXPECT_EQ(set["label-goal"].Translation("en"), "Goal!");
  EXPECT_EQ(set["label-playerWin"].Translation("en"), "{0} wins!");
  EXPECT_FALSE(set.Rename("missing", "label-new"));
  EXPECT_FALSE(set.Contains("label-new"));

  EXPECT_TRUE(set.Rename("label-goal", "label-score"));
  EXPECT_FALSE(set.Contains("label-goal"));
  // The entry's own id has to change with its key, or the two would disagree.
  EXPECT_EQ(set["label-score"].id, "label-score");
  EXPECT_EQ(set.Localized("es", "label-score"), "¡Gol!");
  EXPECT_EQ(set.Localized("es", "label-goal"), "label-goal");
}

TEST_F(LocaleTest, RemoveLanguageActsOnlyOnDeclaredLanguages) {
  LocaleSet set;
  // The entry has a Spanish text although only English is declared; the loader accepts that, and
  // it makes the first removal below a real test.
  set.LoadLocaleFromText(R"({ "languages": ["en"], "strings": [
      { "id": "k", "languages": [ { "lang": "en", "value": "E" }, { "lang": "es", "value": "S" } ] } ] })",
                         std::nullopt);
  set.RemoveLanguage("es");  // not declared: nothing changes
  EXPECT_EQ(set["k"].Translation("es"), "S");
  EXPECT_EQ(set.Languages(), std::vector<std::string>{"en"});

  set.AddLanguage("es");
  // The second call finds the language declared already and must not list it twice.
  set.AddLanguage("es");
  EXPECT_EQ(set.Languages(), (std::vector<std::string>{"en", "es"}));
  // Now that "es" is declared, removal drops it from the list and from the entry, while English
  // stays.
  set.RemoveLanguage("es");
  EXPECT_FALSE(set["k"].Contains("es"));
  EXPECT_TRUE(set["k"].Contains("en"));
  EXPECT_EQ(set.Languages(), std::vector<std::string>{"en"});
}

TEST_F(LocaleTest, ARefreshWithoutNameListsKeepsTheOldOnes) {
  LocaleSet set;
  set.LoadLocaleFromText(kDocument, "en");
  // An absent "languages" empties the declared list and the strings are replaced, but an absent
  // "cpuNames" leaves the three loaded names alone.
  set.LoadLocaleFromText(R"({ "strings": [] })", "en");
  EXPECT_TRUE(set.Keys().empty());
  EXPECT_TRUE(set.Languages().empty());
  EXPECT_EQ(set.names.at("en").size(), 3u);
}

// ---- damaged documents ----

struct DamagedCase {
  // Also becomes the test's name, so two rows must still differ after their spaces and signs turn
  // into underscores.
  const char* name;
  std::string text;
  const char* mentions;  // part of the error message
};
// Prints the name only, since a text may hold an invalid UTF-8 byte or hundreds of brackets.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedDocument : public LocaleTest, public ::testing::WithParamInterface<DamagedCase> {};

// A load must check the whole document before it replaces anything. In the row with two English
// name lists the empty "strings" is valid, so storing it early would already have wiped
// "label-goal".
TEST_P(DamagedDocument, FailsClearlyAndKeepsWhatTheTableHad) {
  const auto& c = GetParam();
  LocaleSet set;
  set.LoadLocaleFromText(kDocument, "en");
  try {
    set.LoadLocaleFromText(c.text, "en");
    // Reached only if the load returned normally. The failure is not fatal, so the checks on the
    // table still run.
    ADD_FAILURE() << "no error for " << c.name;
  } catch (const LocaleError& e) {
    EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(std::string(e.what()).rfind("localization.json: ", 0), 0u) << e.what();
  }
  EXPECT_EQ(set.Localized("en", "label-goal"), "Goal!");
  EXPECT_EQ(set.Languages().size(), 3u);
  EXPECT_EQ(set.names.at("en").size(), 3u);
}

// Messages give the path to the fault with indexes from zero, and "(document)" stands for the top
// level. Parts that are not kept are checked as well: a doubled Spanish text fails an English
// load, and the depth limit applies inside "x", which is not one of the known members.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedDocument,
    ::testing::Values(
        DamagedCase{"not JSON", R"({ "strings": [ )", "not valid JSON"},
        DamagedCase{"empty", "", "not valid JSON"},
        DamagedCase{"bad UTF-8", "{ \"strings\": [ { \"id\": \"\xff\", \"languages\": [] } ] }",
                    "not valid JSON"},
        DamagedCase{"array at the top", R"([1, 2])", "(document): must be an object"},
        DamagedCase{"no strings", R"({ "languages": ["en"] })", "strings: is missing"},
        DamagedCase{"strings not an array", R"({ "strings": {} })", "strings: must be a list"},
        DamagedCase{"entry not an object", R"({ "strings": [ 3 ] })",
                    "strings[0]: must be an object"},
        DamagedCase{"entry without languages", R"({ "strings": [ { "id": "k" } ] })",
                    "strings[0].languages: is missing"},
        DamagedCase{"entry without id", R"({ "strings": [ { "languages": [] } ] })",
                    "strings[0].id: is missing"},
        DamagedCase{"id not a text", R"({ "strings": [ { "id": 5, "languages": [] } ] })",
                    "strings[0].id: must be a text"},
        DamagedCase{
            "two entries with one id",
            R"({ "strings": [ { "id": "k", "languages": [] }, { "id": "k", "languages": [] } ] })",
            "strings[1].id: \"k\" is used twice"},
        DamagedCase{"two translations of one language (not the loaded one)",
                    R"({ "strings": [ { "id": "k", "languages": [ { "lang": "es", "value": "a" },
                                                                   { "lang": "es", "value": "b" } ] } ] })",
                    "strings[0].languages[1].lang: a second \"es\" translation"},
        DamagedCase{
            "value not a text",
            R"({ "strings": [ { "id": "k", "languages": [ { "lang": "en", "value": 1 } ] } ] })",
            "strings[0].languages[0].value: must be a text"},
        DamagedCase{"translation without lang",
                    R"({ "strings": [ { "id": "k", "languages": [ { "value": "x" } ] } ] })",
                    "strings[0].languages[0].lang: is missing"},
        DamagedCase{"languages not texts", R"({ "languages": [1], "strings": [] })",
                    "languages[0]: must be a text"},
        DamagedCase{"name list without names",
                    R"({ "strings": [], "cpuNames": [ { "lang": "en" } ] })",
                    "cpuNames[0].names: is missing"},
        DamagedCase{
            "two name lists of one language",
            R"({ "strings": [], "cpuNames": [ { "lang": "en", "names": "a" }, { "lang": "en", "names": "b" } ] })",
            "cpuNames[1].lang: a second name list"},
        DamagedCase{
            "nested too deeply",
            "{ \"strings\": [], \"x\": " + std::string(200, '[') + std::string(200, ']') + " }",
            "(document): nested deeper than 32 levels"}),
    [](const auto& info) {
      // googletest allows only letters, digits and underscores in these names, so "bad UTF-8"
      // becomes "bad_UTF_8".
      std::string n;
      for (char ch : std::string(info.param.name))
        n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

TEST_F(LocaleTest, ADamagedDocumentLeavesNoInstanceAndTheNextUseTriesAgain) {
  const std::string damaged = R"({ "strings": [ { "id": "k" } ] })";
  WriteDocument(damaged);
  RunIn("en");
  EXPECT_THROW(LocaleManager::Instance(), LocaleError);
  // Throws again because the failed load left no instance behind, so each use reads the document
  // anew.
  EXPECT_THROW(LocaleManager::Localized("label-goal"), LocaleError);
  EXPECT_EQ(ReadDocument(), damaged);  // the document itself is never written
  WriteDocument(kDocument);
  // Succeeds without a reset: correcting the document is enough, even within the same run.
  EXPECT_EQ(LocaleManager::Localized("label-goal"), "Goal!");
}

}  // namespace
