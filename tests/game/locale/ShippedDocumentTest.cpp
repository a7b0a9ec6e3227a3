// The shipped localisation document: complete in every language the language choice can produce,
// holding every key the game looks up, with consistent placeholders and enough computer names.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/resources/Resources.h"
#include "game/locale/LocaleManager.h"

using namespace com::quennerbolt::morvantis;

namespace {

// Keys the game's code and scenes look up. Keys of catalogue entries are their ids.
const char* const kLookedUp[] = {
    // match display, computer opponent, player set-up, results panel, customisation
    "label-thinking",
    "label-playerOne",
    "label-playerTwo",
    "label-goal",
    "label-throwIn",
    "label-shootAgain",
    "label-total",
    "label-draw",
    "label-playerWin",
    "label-random",
    "label-default-camera",
    // reasons of the points kinds, in their lookup order, then the two no lookup reaches
    "txt-goal",
    "txt-victory",
    "txt-flawless",
    "txt-achievement",
    "txt-pins-rebound",
    "txt-wall-rebound",
    "txt-long-shot",
    "txt-from-center",
    "txt-generic",
    "txt-sum",
    // formation types: "qrx-formation-" and the type's name in lower case
    "qrx-formation-sparse",
    "qrx-formation-tight",
    "qrx-formation-packed",
    "qrx-formation-custom",
    // (every catalogue entry's id is checked against the catalogue itself: Catalogue.CheckTexts)
    // camera views
    "label-camera-behind",
    "label-camera-high",
    "label-camera-top",
    "label-camera-wide",
    // screens: start-up, main menu, in game, results, customisation, options, lobby, challenge,
    // review
    "label-game-title",
    "label-loading",
    "label-privacy-title",
    "text-privacy-notice",
    "button-privacy-policy",
    "button-agree",
    "label-whats-new-title",
    "text-whats-new",
    "button-continue",
    "button-play",
    "button-one-player",
    "button-two-players",
    "button-match",
    "button-shootout",
    "button-start",
    "button-customize",
    "button-options",
    "button-achievements",
    "button-leaderboards",
    "button-sign-in",
    "button-lan",
    "button-challenge",
    "button-credits",
    "button-quit",
    "button-back",
    "button-close",
    "button-yes",
    "button-no",
    "label-quit-confirm",
    "label-coin-resource",
    "label-signed-in-as",
    "label-signed-out",
    "text-credits",
    "label-version",
    "button-pause",
    "label-paused",
    "button-resume",
    "button-main-menu",
    "button-end-match",
    "button-camera",
    "button-replay",
    "label-replay",
    "label-time",
    "label-turn-of",
    "label-your-turn",
    "label-kick-off",
    "label-own-goal",
    "label-out",
    "label-turn-time-up",
    "label-full-time",
    "label-shootout",
    "label-penalty",
    "label-sudden-death",
    "label-match-over",
    "button-play-again",
    "button-go-to-penalties",
    "label-score",
    "label-points",
    "format-points",
    "label-coins-earned",
    "label-customize",
    "tab-boards",
    "tab-coins",
    "tab-nails",
    "tab-formations",
    "tab-players",
    "label-board-all",
    "label-board-wood",
    "label-board-plastic",
    "label-board-painted",
    "label-board-laminate",
    "label-player-name",
    "label-enter-name",
    "label-player-color",
    "label-alternate-color",
    "label-choose-color",
    "label-settings",
    "label-match-time",
    "format-minutes",
    "label-turn-time",
    "format-seconds",
    "label-ai-level",
    "label-ai-level-1",
    "label-ai-level-2",
    "label-ai-level-3",
    "label-ai-level-4",
    "label-ai-level-5",
    "label-volume",
    "label-sensitivity",
    "label-sensitivity-1",
    "label-sensitivity-2",
    "label-sensitivity-3",
    "label-sensitivity-4",
    "label-sensitivity-5",
    "label-turbo",
    "label-vibration",
    "label-head2head",
    "text-head2head",
    "label-boost",
    "label-camera-view",
    "label-drag-to-shoot",
    "label-high-fps",
    "label-vsync",
    "label-on",
    "label-off",
    "label-privacy-settings",
    "label-lan-title",
    "label-lan-sign-in",
    "label-lan-searching",
    "label-lan-waiting",
    "label-lan-connected",
    "button-ready",
    "label-ready",
    "label-not-ready",
    "label-match-starting",
    "label-match-starting-in",
    "label-you",
    "label-opponent",
    "label-connection-lost",
    "label-challenge",
    "text-challenge-intro",
    "label-challenge-time",
    "label-challenge-points",
    "label-challenge-multiplier",
    "label-challenge-accumulated",
    "label-best-score",
    "label-new-record",
    "label-challenge-over",
    "label-review-title",
    "text-review",
    "button-rate",
    "button-later",
    // achievement names: "achievement-" and the achievement's name
    "achievement-SinglePlayerMaster",
    "achievement-NailedThatCoin",
    "achievement-Victory",
    "achievement-ZeroedIn",
    "achievement-TurnAround",
    "achievement-FiveIsAMagicNumber",
    "achievement-Fifth",
    "achievement-Tenth",
    "achievement-Twentieth",
    "achievement-Fiftieth",
    "achievement-Centennial",
    "achievement-FiveInARow",
    "achievement-HighFive",
    "achievement-HighTen",
    "achievement-NotThatEasyHuh",
    "achievement-TieBreaker",
    "achievement-ShootOut",
    "achievement-ShootOutMaster",
    "achievement-NailedItMyFriend",
    "achievement-NowWereQuits",
    "achievement-IOweYouOne",
    "achievement-HowRout",
    "achievement-HowLong",
    "achievement-ILoveThatDolphin",
    "achievement-OwnNo",
    "achievement-Flipped",
    "achievement-AllBetsAreOff",
    "achievement-WoodYouNailThatCoin",
    "achievement-OneTouch",
    "achievement-PullAFifty",
    "achievement-PullAHundred",
    "achievement-PullATovrasco",
    "achievement-PullABelquino",
    "achievement-PullAAmbrel",
    "achievement-GotSomeMileage",
};

// Compared with the declared languages as a list, so the document must name them in this order
// too.
const std::vector<std::string> kLanguages = {"en", "es", "pt"};

// The placeholders of a text ("{0}", "{1:N0}", …) in order of appearance; doubled braces skipped.
std::multiset<std::string> Placeholders(const std::string& text, int& highest) {
  // A multiset ignores order but counts repeats: "{1} {0}" equals "{0} {1}", while "{0}{0}"
  // differs from "{0}". Translations may therefore reorder their placeholders but not drop or
  // double one.
  std::multiset<std::string> out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Skips both braces of a pair. In "{{{0}}}" the scan passes the first two and takes "{0}" from
    // the third.
    if (text[i] == '{' && i + 1 < text.size() && text[i + 1] == '{') {
      ++i;
      continue;
    }
    if (text[i] != '{') continue;
    size_t end = text.find('}', i);
    // An opening brace that is never closed ends the scan, and what was found up to there is
    // returned.
    if (end == std::string::npos) break;
    std::string p = text.substr(i, end - i + 1);
    out.insert(p);
    // Skips the brace and reads digits up to the first other character, so "{1:N0}" gives 1. The
    // value only ever grows, so the caller must set it first; -1 stands for no placeholder.
    highest = std::max(highest, std::atoi(p.c_str() + 1));
    // The loop's own increment then moves past the closing brace.
    i = end;
  }
  return out;
}

// The document is loaded once and shared by all tests of the suite. They only read it, so they can
// run in any order; a test that edits the table would need its own LocaleSet.
class ShippedDocument : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto text = engine::Resources::Load(LocaleSet::resourceName);
    // Loading needs the text, so a missing resource stops the set-up here. The message names the
    // root because a wrong root looks the same as a missing document.
    ASSERT_TRUE(text) << "no resource \"localization\" under " << engine::Resources::Root();
    set_ = new LocaleSet();
    set_->LoadLocaleFromText(*text, std::nullopt);  // every language
  }
  // Frees the table made in SetUpTestSuite; the suite owns it through a plain pointer, and
  // clearing it leaves nothing dangling.
  static void TearDownTestSuite() {
    delete set_;
    set_ = nullptr;
  }
  static LocaleSet* set_;
};
LocaleSet* ShippedDocument::set_ = nullptr;

TEST_F(ShippedDocument, DeclaresTheThreeLanguagesAndTranslatesEveryKeyIntoEach) {
  EXPECT_EQ(set_->Languages(), kLanguages);
  for (const auto& key : set_->Keys())
    for (const auto& lang : kLanguages) {
      // Must stop the test on failure, because indexing a missing translation in the next
      // statement throws LocaleError and would hide this message.
      ASSERT_TRUE((*set_)[key].Contains(lang)) << key << " has no " << lang;
      const std::string& value = (*set_)[key][lang];
      // Also stops the test, since front() and back() are undefined on an empty string.
      ASSERT_FALSE(value.empty()) << key << " " << lang;
      // Looks for the space character alone; a tab or line end at either edge would pass.
      EXPECT_TRUE(value.front() != ' ' && value.back() != ' ')
          << key << " " << lang << ": \"" << value << "\"";
    }
}

TEST_F(ShippedDocument, HoldsEveryKeyTheGameLooksUp) {
  // Works in one direction only: a listed key must exist, but a key of the document that is not
  // listed here goes unnoticed.
  for (const char* key : kLookedUp) EXPECT_TRUE(set_->Contains(key)) << key;
}

TEST_F(ShippedDocument, TranslationsUseTheSamePlaceholdersAndFormatCleanly) {
  for (const auto& key : set_->Keys()) {
    // Starts at -1 so that a text without placeholders leads to an empty parameter list; a highest
    // index of 2 leads to three parameters.
    int highest = -1;
    // English is the reference for the other languages, and its own highest index sizes the
    // parameter list.
    auto english = Placeholders((*set_)[key]["en"], highest);
    // Numbers for placeholders with a format string, texts for plain ones.
    LocaleParameters numbers(
        std::vector<LocaleParameter>(static_cast<size_t>(highest + 1), LocaleParameter(1234.5)));
    for (const auto& lang : kLanguages) {
      // Filled only because Placeholders asks for it. Once the two sets are equal, the highest
      // index is the same as in English.
      int h = -1;
      // The format strings count as well, so "{0:N0}" in one language and "{0}" in another is a
      // mismatch.
      EXPECT_EQ(Placeholders((*set_)[key][lang], h), english) << key << " " << lang;
      if (highest >= 0) {
        // Each parameter is the double 1234.5. A text that used D or X would fail here, because
        // those formats throw for anything but integers.
        EXPECT_NO_THROW(set_->Localized(lang, key, numbers)) << key << " " << lang;
      }
    }
  }
  EXPECT_EQ(set_->Localized("en", "label-playerWin", {"Ana"}), "Ana wins!");
  // Shows that the language of the text also sets the number format: 12500 is grouped with a point
  // in Spanish, where English would use a comma.
  EXPECT_EQ(set_->Localized("es", "format-points", {12500}), "12.500 ptos");
}

TEST_F(ShippedDocument, EachLanguageHasAnAmpleListOfDistinctComputerNames) {
  for (const auto& lang : kLanguages) {
    // Stops the test when a list is missing, because at() below would throw without naming the
    // language.
    ASSERT_TRUE(set_->names.count(lang)) << lang;
    const auto& names = set_->names.at(lang);
    EXPECT_GE(names.size(), 20u) << lang;
    // A set drops duplicates, so equal sizes mean that no name occurs twice; 20 names with one
    // repeat would give 19 against 20.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << lang;
    // The loader splits the lists at line ends, so a carriage return or line feed inside a name
    // would mean a faulty split; a tab is refused as well.
    for (const auto& n : names)
      EXPECT_EQ(n.find_first_of("\r\n\t"), std::string::npos) << lang << " " << n;
  }
}

}  // namespace
