/*
 * Exercises the preference stores, both directly and through the static `Prefs` front. The SQLite
 * tests write in a temporary folder and then open a second store on the same file, so a value that
 * comes back must have been on disk. `Prefs::Use` replaces the store for the whole process, so a
 * test that calls it chooses its own store first. Log lines are part of the expected behaviour,
 * and a `LogCapture` has to exist before the store is opened to catch them. The checks on write
 * permissions run in a forked child, because root is not held back by mode bits.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "support/World.h"

using namespace engine;

TEST(SqlitePrefs, ValuesSurviveReopeningAndKeepTheirTypes) {
  testing_support::TempDir dir;
  std::string file = dir.path() + "/prefs.sqlite";
  {
    // The inner scope closes this store before the file is opened again below.
    SqlitePrefsStore s(file);
    s.Set("a", 7);
    s.Set("b", 2.5f);
    s.Set("c", std::string("hé"));
    s.Set("gone", 1);
    s.Delete("gone");
  }
  SqlitePrefsStore s(file);
  // `std::get` throws when the variant holds another type, so these lines check the stored type as
  // well as the value.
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
    // These bytes do not begin with the header of an SQLite file, so the file cannot be opened as
    // a database.
    out << "this is not a database, just some damaged bytes................................";
  }
  LogCapture log;
  Prefs::Use(std::make_unique<SqlitePrefsStore>(file));
  EXPECT_EQ(log.Count(LogLevel::Error, "Failed to read preferences file " + file), 1u);
  // The damaged bytes are kept under a new name, which frees the original path for a new database.
  EXPECT_TRUE(std::filesystem::exists(file + ".damaged-1"));
  EXPECT_EQ(Prefs::GetInt("MatchTime", 3), 3);
  Prefs::SetInt("MatchTime", 5);
  // The new store is built before `Use` can let go of the old one, so 5 must already be in the
  // file by then, not written when the old store closes.
  Prefs::Use(std::make_unique<SqlitePrefsStore>(file));
  EXPECT_EQ(Prefs::GetInt("MatchTime", 3), 5);
  // Leaves later tests a store that does not depend on this test's folder.
  Prefs::Use(std::make_unique<MemoryPrefsStore>());
}

TEST(Prefs, TypeMismatchGivesTheDefault) {
  Prefs::Use(std::make_unique<MemoryPrefsStore>());
  Prefs::SetString("k", "text");
  // Text is not converted to a number: the caller's default 4 comes back, and the stored text
  // stays readable as text.
  EXPECT_EQ(Prefs::GetInt("k", 4), 4);
  EXPECT_EQ(Prefs::GetString("k", ""), "text");
  Prefs::DeleteAll();
  EXPECT_FALSE(Prefs::HasKey("k"));
}

// ---- damaged rows, 64-bit values ----

namespace {
// Returns void because `ASSERT_*` needs that. A failed assertion ends only this helper, not the
// test that called it.
void WriteRows(const std::string& file, const std::vector<std::string>& statements) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // A table without the store's constraints, as a damaged or hand-edited file may hold.
  std::string sql = "CREATE TABLE prefs (key TEXT, type INTEGER, value);";
  for (auto& s : statements) sql += s;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}
}  // namespace

TEST(SqlitePrefs, RowsThatCannotBeValuesAreSkippedWithALineEachAndTheRestIsRead) {
  struct Case {
    std::string row;      // VALUES of one INSERT
    std::string warning;  // the line logged ("" for a good row)
  };
  // The second column is the value's type: 0 for an integer, 1 for a float, 2 for text.
  // 1099511627776 is 2^40, which SQLite stores but an `int` cannot hold, and 1e300 is far above
  // the largest float, about 3.4e38. A NULL of type text is no error and reads as an empty string.
  const Case cases[] = {
      {"(NULL, 0, 5)", "a row without a key is skipped"},
      {"('TurnTimer', 0, 1099511627776)",
       "\"TurnTimer\" holds 1099511627776, beyond a 32-bit "
       "integer; skipped"},
      {"('MatchTime', 0, 'ten')", "\"MatchTime\" holds no integer; skipped"},
      {"('Volume', 0, NULL)", "\"Volume\" holds no integer; skipped"},
      {"('Gain', 1, 1e300)", "\"Gain\" holds a number beyond a float; skipped"},
      {"('Odd', 7, 1)", "\"Odd\" has the unknown value type 7; skipped"},
      {"('AILevel', 0, 4)", ""},
      {"('PlayerOneName', 2, NULL)", ""},
  };
  testing_support::TempDir dir;
  const std::string file = dir.path() + "/prefs.sqlite";
  std::vector<std::string> inserts;
  for (auto& c : cases) inserts.push_back("INSERT INTO prefs VALUES " + c.row + ";");
  WriteRows(file, inserts);
  LogCapture log;
  SqlitePrefsStore s(file);
  for (auto& c : cases) {
    if (c.warning.empty()) continue;
    EXPECT_EQ(log.Count(LogLevel::Warning, "Preferences file " + file + ": " + c.warning), 1u)
        << c.row;
  }
  // Bad rows cost only themselves: they are warnings, and the file is neither reported as
  // unreadable nor moved aside.
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
  EXPECT_TRUE(s.movedAside().empty());
  EXPECT_EQ(std::get<int>(*s.Get("AILevel")), 4);
  EXPECT_EQ(std::get<std::string>(*s.Get("PlayerOneName")), "");
  EXPECT_FALSE(s.Get("TurnTimer").has_value());
  // The store still takes new values.
  s.Set("TurnTimer", 20);
  // Opened while `s` is still alive, so 20 must already be stored, and it must win over the bad
  // row the file held for the same key.
  SqlitePrefsStore again(file);
  EXPECT_EQ(std::get<int>(*again.Get("TurnTimer")), 20);
}

// ---- folders and files the program may not write ----

namespace {
// Runs `body` in a child process without root's right to write anything (as "nobody" when the
// tests run as root) and returns what it reports; "" means every check held.
std::string Unprivileged(const std::function<std::string()>& body) {
  // The child has its own memory, so its findings come back as bytes through this pipe.
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string result;
    // The group goes first: once the user is no longer root, the process may not change its group.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
      result = "cannot drop root";
    else
      result = body();
    // `_exit` leaves without running exit handlers or flushing the output buffers copied from the
    // parent, so the test program does not finish twice.
    if (!result.empty() && write(fds[1], result.data(), result.size()) < 0) _exit(3);
    _exit(0);
  }
  // The parent must close its own writing end, or `read` would never report the end and the loop
  // below would hang.
  close(fds[1]);
  std::string out;
  char buffer[512];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  // Waiting comes after reading to the end: a child with more to say than the pipe holds would
  // otherwise block while the parent waits for it.
  waitpid(pid, &status, 0);
  // A crash or a non-zero exit adds text, so a child that died silently cannot pass for one whose
  // checks held.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += " (the child failed)";
  return out;
}

// A folder the unprivileged child owns (so that only the mode bits decide).
std::string OwnedFolder(const std::string& parent, const std::string& name) {
  // As root the folder is handed to the child's user, and "" tells the caller that this failed.
  // Otherwise the current user owns it already.
  std::string path = parent + "/" + name;
  std::filesystem::create_directories(path);
  if (geteuid() == 0 && chown(path.c_str(), 65534, 65534) != 0) return "";
  return path;
}

// Gives "" for a check that held, so results can be appended and one run reports each failure.
std::string Check(bool ok, const std::string& what) { return ok ? "" : what + "; "; }
}  // namespace

TEST(SqlitePrefs, AStoreThatCannotBeWrittenIsReadKeptInMemoryAndSaidOnce) {
  testing_support::TempDir dir;
  // The child may run as another user and needs to get through this folder to reach the ones
  // inside.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  // Case 1: the data folder cannot be written and holds no store yet.
  const std::string locked = OwnedFolder(dir.path(), "locked");
  // Case 2: a store file that may be read but not written, in a writable folder.
  const std::string open = OwnedFolder(dir.path(), "open");
  // Case 3: a writable store file in a folder that cannot be written.
  const std::string shut = OwnedFolder(dir.path(), "shut");
  ASSERT_FALSE(locked.empty() || open.empty() || shut.empty());
  // Both stores are filled while they are still writable; the permissions are taken away further
  // down.
  for (const std::string& folder : {open, shut}) {
    SqlitePrefsStore s(folder + "/prefs.sqlite");
    s.Set("MatchTime", 7);
    s.Set("PlayerOneName", std::string("Inês"));
  }
  for (const std::string& folder : {open, shut})
    for (auto& e : std::filesystem::directory_iterator(folder))
      if (geteuid() == 0) (void)chown(e.path().c_str(), 65534, 65534);
  namespace fs = std::filesystem;
  const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  // A folder needs its execute bits for the files in it to be reached, so only the right to write
  // is missing.
  const auto readOnlyFolder =
      readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  fs::permissions(locked, readOnlyFolder);
  fs::permissions(open + "/prefs.sqlite", readOnly);
  fs::permissions(shut, readOnlyFolder);
  const auto before = fs::last_write_time(open + "/prefs.sqlite");

  // Runs on the child's copy of the test's variables, so only the returned string reaches the
  // parent.
  std::string result = Unprivileged([&] {
    std::string r;
    {
      LogCapture log;
      SqlitePrefsStore s(locked + "/prefs.sqlite");
      r += Check(log.Count(LogLevel::Warning,
                           "settings will not be kept: " + locked + " is not writable") == 1,
                 "locked: no single line");
      // There is no file here yet, and that must not be reported as a file that failed to be read.
      r += Check(log.CountPrefix("Failed to read preferences file") == 0, "locked: misleading");
      r += Check(s.notKept(), "locked: notKept");
      s.Set("AILevel", 2);
      r += Check(s.Get("AILevel") == PrefValue(2), "locked: value not kept in memory");
      r += Check(!fs::exists(locked + "/prefs.sqlite"), "locked: file made");
    }
    for (const std::string& folder : {open, shut}) {
      const std::string file = folder + "/prefs.sqlite";
      LogCapture log;
      SqlitePrefsStore s(file);
      // The warning names what stands in the way: the file itself in `open`, but the folder in
      // `shut`, whose file is writable. SQLite needs to create its journal next to the database.
      const std::string named = folder == open ? file : folder;
      r += Check(log.Count(LogLevel::Warning,
                           "settings will not be kept: " + named + " is not writable") == 1,
                 folder + ": no single line");
      r += Check(log.CountLevel(LogLevel::Error) == 0, folder + ": an error was logged");
      r += Check(s.movedAside().empty() && fs::exists(file), folder + ": moved aside");
      r += Check(s.Get("MatchTime") == PrefValue(7), folder + ": value not read");
      r += Check(s.Get("PlayerOneName") == PrefValue(std::string("Inês")), folder + ": text");
      s.Set("MatchTime", 9);
      r += Check(s.Get("MatchTime") == PrefValue(9), folder + ": change not kept in memory");
    }
    return r;
  });
  EXPECT_EQ(result, "");
  EXPECT_EQ(fs::last_write_time(open + "/prefs.sqlite"), before);
  // Without the write bit an ordinary user could not remove what these folders hold.
  fs::permissions(locked, fs::perms::all);
  fs::permissions(shut, fs::perms::all);
  SqlitePrefsStore after(open + "/prefs.sqlite");
  EXPECT_EQ(std::get<int>(*after.Get("MatchTime")), 7);  // nothing was written
}
