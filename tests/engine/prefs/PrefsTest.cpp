#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "support/World.h"

using namespace engine;

TEST(SqlitePrefs, ValuesSurviveReopeningAndKeepTheirTypes) {
  testing_support::TempDir dir;
  std::string file = dir.path() + "/prefs.sqlite";
  {
    SqlitePrefsStore s(file);
    s.Set("a", 7);
    s.Set("b", 2.5f);
    s.Set("c", std::string("hé"));
    s.Set("gone", 1);
    s.Delete("gone");
  }
  SqlitePrefsStore s(file);
  EXPECT_EQ(std::get<int>(*s.Get("a")), 7);
  EXPECT_FLOAT_EQ(std::get<float>(*s.Get("b")), 2.5f);
  EXPECT_EQ(std::get<std::string>(*s.Get("c")), "hé");
  EXPECT_FALSE(s.Get("gone").has_value());
}

TEST(SqlitePrefs, DamagedFileIsMovedAsideAndDefaultsServe) {
  testing_support::TempDir dir;
  std::string file = dir.path() + "/prefs.sqlite";
  {
    std::ofstream out(file, std::ios::binary);
    out << "this is not a database, just some damaged bytes................................";
  }
  LogCapture log;
  Prefs::Use(std::make_unique<SqlitePrefsStore>(file));
  EXPECT_EQ(log.Count(LogLevel::Error, "Failed to read preferences file " + file), 1u);
  EXPECT_TRUE(std::filesystem::exists(file + ".damaged-1"));
  EXPECT_EQ(Prefs::GetInt("MatchTime", 3), 3);
  Prefs::SetInt("MatchTime", 5);
  Prefs::Use(std::make_unique<SqlitePrefsStore>(file));
  EXPECT_EQ(Prefs::GetInt("MatchTime", 3), 5);
  Prefs::Use(std::make_unique<MemoryPrefsStore>());
}

TEST(Prefs, TypeMismatchGivesTheDefault) {
  Prefs::Use(std::make_unique<MemoryPrefsStore>());
  Prefs::SetString("k", "text");
  EXPECT_EQ(Prefs::GetInt("k", 4), 4);
  EXPECT_EQ(Prefs::GetString("k", ""), "text");
  Prefs::DeleteAll();
  EXPECT_FALSE(Prefs::HasKey("k"));
}
