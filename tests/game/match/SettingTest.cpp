/*
 * These tests pin down how Setting reads and writes the preference store: key names, defaults,
 * range checks on both paths, and survival across processes. A read that finds an unusable value
 * gives the default and leaves the store alone, while a write of an unusable value is dropped. To
 * get bad values in at all, the tests write through Prefs and bypass Setting. The restart test
 * launches this same binary a second time as the writer, waits for it to end, then opens the file
 * it left and starts a match from it.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "MatchFixture.h"

using namespace match_test;

// POSIX leaves it to the program to declare this variable.
extern char** environ;

// The stored names are what saved preferences are found by, so changing one would cut players off
// from their saved value, even where the constant is spelt differently.
TEST(Setting, KeysAreTheirNamesButTheMisspelledSensitivity) {
  EXPECT_STREQ(Setting::ControlSensitiviry.name, "ControlSensitivity");
  EXPECT_STREQ(Setting::SinglePlayerVictoriesInARow.name, "SinglePlayerVictoriesInARow");
  EXPECT_STREQ(Setting::CurrentLanguage.name, "CurrentLanguage");
  EXPECT_EQ(Constants::UserPreferences, "/user_prefs.db");
}

TEST(Setting, AFreshStoreGivesEveryReaderTheTableDefaults) {
  testing_support::World world;
  EXPECT_EQ(Setting::Get(Setting::MatchTime), 3);
  EXPECT_EQ(Setting::Get(Setting::TurnTimer), 15);
  EXPECT_EQ(Setting::Get(Setting::AILevel), 1);
  EXPECT_EQ(Setting::Get(Setting::Volume), 9);
  EXPECT_EQ(Setting::Get(Setting::CameraIndex), 1);
  EXPECT_EQ(Setting::Get(Setting::ControlSensitiviry), 3);
  EXPECT_EQ(Setting::Get(Setting::BoardIndex), -1);
  EXPECT_EQ(Setting::Get(Setting::PlayerOneName), "");
  // Flags: absent is off, only 1 is on.
  EXPECT_FALSE(Setting::IsOn(Setting::Turbo));
  EXPECT_FALSE(Setting::IsOn(Setting::Vibration));
  EXPECT_FALSE(Setting::IsOn(Setting::Head2Head));
  // An absent key takes its default, and for this flag the default is on.
  EXPECT_TRUE(Setting::IsOn(Setting::EnableBoost));
  Setting::Set(Setting::Turbo, 0);
  EXPECT_FALSE(Setting::IsOn(Setting::Turbo));
  Setting::Set(Setting::Turbo, 1);
  EXPECT_TRUE(Setting::IsOn(Setting::Turbo));
}

// A stored value outside its key's range, or of another type, is logged once and the default
// serves; nothing is written back.
TEST(Setting, StoredValuesOutsideTheirRangeGiveTheDefaultWithOneWarning) {
  struct Case {
    IntSetting key;
    engine::PrefValue stored;
    int expected;
    bool warned;
  };
  // The rows sit on the edges of the ranges: a turn timer of 0 is refused and 1 accepted, a volume
  // of 0 accepted and 11 refused. A float is not rounded either: 2.5 gives the default 3, not 2.
  const Case cases[] = {
      {Setting::MatchTime, 2147483647, 3, true},
      {Setting::MatchTime, -5, 3, true},
      {Setting::MatchTime, std::string("ten"), 3, true},
      {Setting::MatchTime, 2.5f, 3, true},
      {Setting::MatchTime, 120, 120, false},
      {Setting::TurnTimer, 0, 15, true},
      {Setting::TurnTimer, 1, 1, false},
      {Setting::AILevel, 6, 1, true},
      {Setting::Volume, 11, 9, true},
      {Setting::Volume, 0, 0, false},
      {Setting::PlayerOneColor, -1, 0, true},
      {Setting::CameraIndex, 256, 1, true},
      {Setting::Turbo, 2, 0, true},
      {Setting::ControlSensitiviry, 7, 3, true},
  };
  for (const Case& c : cases) {
    testing_support::World world;
    engine::LogCapture log;
    engine::Prefs::Store().Set(c.key.name, c.stored);
    EXPECT_EQ(Setting::Get(c.key), c.expected) << c.key.name;
    // The second read must give the same result without logging again, which is why the count
    // below is 1 and not 2.
    EXPECT_EQ(Setting::Get(c.key), c.expected) << c.key.name;
    size_t warnings = log.CountPrefix("Setting \"" + std::string(c.key.name) + "\": stored value");
    EXPECT_EQ(warnings, c.warned ? 1u : 0u) << c.key.name;
    EXPECT_EQ(*engine::Prefs::Get(c.key.name), c.stored) << "written back: " << c.key.name;
  }
  // Texts too long for their key.
  testing_support::World world;
  engine::Prefs::SetString(Setting::PlayerOneName.name, std::string(500, 'x'));
  EXPECT_EQ(Setting::Get(Setting::PlayerOneName), "");
  engine::Prefs::SetInt(Setting::PlayerOneName.name, 4);
  EXPECT_EQ(Setting::Get(Setting::PlayerOneName), "");
}

TEST(Setting, ValuesOutsideTheRangeAreNotStored) {
  testing_support::World world;
  engine::LogCapture log;
  Setting::Set(Setting::MatchTime, 7);
  Setting::Set(Setting::MatchTime, 0);
  // This value does not fit a 32-bit int; it has to be refused rather than cut down, and with the
  // 0 above it makes two warnings.
  Setting::Set(Setting::MatchTime, int64_t{1} << 40);
  EXPECT_EQ(Setting::Get(Setting::MatchTime), 7);
  EXPECT_EQ(log.CountPrefix("Setting \"MatchTime\": "), 2u);
  Setting::Set(Setting::PlayerTwoName, std::string(129, 'y'));
  // An overlong name is dropped whole, not shortened to fit, so the key does not appear at all.
  EXPECT_FALSE(engine::Prefs::HasKey(Setting::PlayerTwoName.name));
  Setting::Clear(Setting::MatchTime);
  EXPECT_EQ(Setting::Get(Setting::MatchTime), 3);
}

// ---- Surviving a restart ---------------------------------------------------------------------

// Run as a separate process by the test below: writes settings into the SQLite store of the folder
// it is given and ends at once, without closing anything.
TEST(SettingRestartWriter, DISABLED_WriterProcess) {
  const char* dir = std::getenv("MORVANTIS_PREFS_DIR");
  // A failure here makes the process end with a non-zero status, which the parent test notices.
  ASSERT_NE(dir, nullptr);
  Prefs::Use(std::make_unique<engine::SqlitePrefsStore>(std::string(dir) + "/prefs.sqlite"));
  Setting::Set(Setting::PlayerOneName, "Inês");
  Setting::Set(Setting::PlayerTwoName, "Bruno");
  Setting::Set(Setting::PlayerOneColor, 3);
  Setting::Set(Setting::PlayerOneAlternateColor, 2);
  Setting::Set(Setting::MatchTime, 5);
  Setting::Set(Setting::AILevel, 2);
  // _Exit skips destructors and exit handlers, so a setting survives only if it had reached the
  // database by the time Set returned.
  std::_Exit(0);
}

class SettingRestart : public MatchFixture {};

TEST_F(SettingRestart, SettingsWrittenByAnotherProcessFeedTheNextMatch) {
  testing_support::TempDir dir;
  std::string env = "MORVANTIS_PREFS_DIR=" + dir.path();
  // The path names the running binary itself. Tests with the DISABLED_ prefix are skipped unless
  // the first flag is given, and the filter keeps the child from running the rest of the suite,
  // this test included.
  std::vector<std::string> args = {"/proc/self/exe", "--gtest_also_run_disabled_tests",
                                   "--gtest_filter=SettingRestartWriter.DISABLED_WriterProcess"};
  // The pointers refer to the strings in args and env, which must therefore stay alive and
  // unchanged until the spawn. Both arrays end with a null pointer, as posix_spawn requires.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  envp.push_back(env.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The exit status has a meaning only if the process ended normally and was not killed by a
  // signal.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  Prefs::Use(std::make_unique<engine::SqlitePrefsStore>(dir.path() + "/prefs.sqlite"));
  MatchState state(true);
  state.StartMatch();
  EXPECT_EQ(state.PlayerNames()[0], "Inês");
  EXPECT_EQ(state.Players()[0]->colorIndex, 3);
  EXPECT_EQ(state.Players()[0]->secondaryColorIndex, 2);
  // The stored match time is in minutes: 5 gives 300 seconds.
  EXPECT_FLOAT_EQ(state.RemainingTime(), 300.0f);
  EXPECT_EQ(state.CpuLevel(), 2);
  state.EndMatch();
  // The store is shared by the whole process, so the one in the temporary folder is replaced
  // before later tests can write to it.
  Prefs::Use(std::make_unique<engine::MemoryPrefsStore>());
}
