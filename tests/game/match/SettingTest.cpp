#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "MatchFixture.h"

using namespace match_test;

extern char** environ;

TEST(Setting, KeysAreTheirNamesButTheMisspelledSensitivity) {
  EXPECT_EQ(Setting::ControlSensitiviry, "ControlSensitivity");
  EXPECT_EQ(Setting::SinglePlayerVictoriesInARow, "SinglePlayerVictoriesInARow");
  EXPECT_EQ(Constants::UserPreferences, "/user_prefs.db");
}

TEST(Setting, AFreshStoreGivesEveryReaderTheTableDefaults) {
  testing_support::World world;
  EXPECT_EQ(Setting::GetMatchTime(), 3);
  EXPECT_EQ(Setting::GetTurnTimer(), 15);
  EXPECT_EQ(Setting::GetAILevel(), 1);
  EXPECT_EQ(Setting::GetVolume(), 9);
  EXPECT_EQ(Setting::GetCameraIndex(), 1);
  EXPECT_EQ(Setting::GetControlSensitivity(), 3);
  // Flags: absent is off whichever default a reader passes; only 1 is on.
  EXPECT_FALSE(Setting::IsOn(Setting::Turbo, Setting::Default::TurboAfterGoal));
  EXPECT_FALSE(Setting::IsOn(Setting::Turbo, Setting::Default::TurboOnResume));
  EXPECT_FALSE(Setting::IsOn(Setting::Vibration, Setting::Default::Vibration));
  EXPECT_TRUE(Setting::IsOn(Setting::EnableBoost, Setting::Default::EnableBoost));
  Prefs::SetInt(Setting::Turbo, 2);
  EXPECT_FALSE(Setting::IsOn(Setting::Turbo, Setting::Default::TurboOnResume));
  Prefs::SetInt(Setting::Turbo, 1);
  EXPECT_TRUE(Setting::IsOn(Setting::Turbo, Setting::Default::TurboAfterGoal));
}

// ---- Surviving a restart ---------------------------------------------------------------------

// Run as a separate process by the test below: writes settings into the SQLite store of the folder
// it is given and ends at once, without closing anything.
TEST(SettingRestartWriter, DISABLED_WriterProcess) {
  const char* dir = std::getenv("MORVANTIS_PREFS_DIR");
  ASSERT_NE(dir, nullptr);
  Prefs::Use(std::make_unique<engine::SqlitePrefsStore>(std::string(dir) + "/prefs.sqlite"));
  Prefs::SetString(Setting::PlayerOneName, "Inês");
  Prefs::SetString(Setting::PlayerTwoName, "Bruno");
  Prefs::SetInt(Setting::PlayerOneColor, 3);
  Prefs::SetInt(Setting::PlayerOneAlternateColor, 2);
  Prefs::SetInt(Setting::MatchTime, 5);
  Prefs::SetInt(Setting::AILevel, 2);
  std::_Exit(0);
}

class SettingRestart : public MatchFixture {};

TEST_F(SettingRestart, SettingsWrittenByAnotherProcessFeedTheNextMatch) {
  testing_support::TempDir dir;
  std::string env = "MORVANTIS_PREFS_DIR=" + dir.path();
  std::vector<std::string> args = {"/proc/self/exe", "--gtest_also_run_disabled_tests",
                                   "--gtest_filter=SettingRestartWriter.DISABLED_WriterProcess"};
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
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  Prefs::Use(std::make_unique<engine::SqlitePrefsStore>(dir.path() + "/prefs.sqlite"));
  MatchState state(true);
  state.StartMatch();
  EXPECT_EQ(state.PlayerNames()[0], "Inês");
  EXPECT_EQ(state.Players()[0]->colorIndex, 3);
  EXPECT_EQ(state.Players()[0]->secondaryColorIndex, 2);
  EXPECT_FLOAT_EQ(state.RemainingTime(), 300.0f);
  EXPECT_EQ(state.CpuLevel(), 2);
  state.EndMatch();
  Prefs::Use(std::make_unique<engine::MemoryPrefsStore>());
}
