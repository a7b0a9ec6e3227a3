/*
 * Keeps users, achievement progress and best scores in three SQLite tables behind one connection.
 * The constructor opens and checks the file; on failure it has the file moved aside and tries the
 * same path once more. If that fails too, db_ stays null, reads give empty results and writes
 * return false. The table reads and writes hold mutex_ for their whole length, while Open and Exec
 * take no lock themselves.
 */
#include "engine/services/ServiceStore.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace engine::services {

// SQLite may hand back a handle even when opening fails, so it is closed in either case. A close
// is refused while a statement is still open, so statements must go before this does.
struct ServiceStore::Db {
  sqlite3* db = nullptr;
  ~Db() {
    if (db) sqlite3_close(db);
  }
};

namespace {

// A prepared statement that finalizes itself.
struct Statement {
  sqlite3_stmt* st = nullptr;
  Statement(sqlite3* db, const char* sql) {
    // A failed prepare leaves st null, which Run reports as false and the read loops test before
    // stepping.
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) st = nullptr;
  }
  ~Statement() {
    if (st) sqlite3_finalize(st);
  }
  Statement& Bind(int i, const std::string& s) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may go before the statement
    // runs. Parameters count from 1, whereas the columns in Text count from 0.
    sqlite3_bind_text(st, i, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int i, int64_t v) {
    sqlite3_bind_int64(st, i, v);
    return *this;
  }
  bool Run() { return st && sqlite3_step(st) == SQLITE_DONE; }
  std::string Text(int i) const {
    auto* t = sqlite3_column_text(st, i);
    return t ? reinterpret_cast<const char*>(t) : "";
  }
};

const char* kSchema =
    "CREATE TABLE IF NOT EXISTS users (id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS achievements (user TEXT NOT NULL, id TEXT NOT NULL, "
    "state INTEGER NOT NULL, steps INTEGER NOT NULL, updated INTEGER NOT NULL, "
    "PRIMARY KEY (user, id));"
    "CREATE TABLE IF NOT EXISTS scores (user TEXT NOT NULL, board TEXT NOT NULL, "
    "value INTEGER NOT NULL, updated INTEGER NOT NULL, PRIMARY KEY (user, board));";

}  // namespace

ServiceStore::ServiceStore(std::string path) : path_(std::move(path)) {
  std::error_code ec;
  auto dir = std::filesystem::path(path_).parent_path();
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  if (Open()) return;
  movedAside_ = MoveAsideDamaged(path_);
  Log::Error("Failed to read game service store " + path_ +
             (movedAside_.empty() ? std::string() : "; moved aside to " + movedAside_) +
             "; starting empty");
  if (!Open()) {
    Log::Error("Failed to create game service store " + path_ + "; nothing will be kept");
    db_.reset();
  }
}

ServiceStore::~ServiceStore() = default;

bool ServiceStore::Open() {
  db_ = std::make_unique<Db>();
  if (sqlite3_open_v2(path_.c_str(), &db_->db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    db_.reset();
    return false;
  }
  // Set before the first statements, so that a lock held by another connection is waited for up to
  // five seconds instead of failing at once.
  sqlite3_busy_timeout(db_->db, 5000);
  // WAL with synchronous=NORMAL, as the preference store: every commit is in the file before the
  // call returns (safe against a crash of the program) without an fsync per write.
  bool ok = Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;") && Exec(kSchema);
  if (ok) {
    // A file that opens may still be damaged inside: check it before trusting it.
    Statement check(db_->db, "PRAGMA quick_check");
    ok = check.st && sqlite3_step(check.st) == SQLITE_ROW && check.Text(0) == "ok";
  }
  if (ok) {
    // The count yields one row even over empty tables, so a new store passes. Both checks sit in
    // their own blocks so that they are finalized before db_.reset() closes the connection.
    Statement probe(db_->db, "SELECT count(*) FROM achievements, scores, users LIMIT 1");
    ok = probe.st && sqlite3_step(probe.st) == SQLITE_ROW;
  }
  if (!ok) db_.reset();
  return ok;
}

bool ServiceStore::Exec(const char* sql) const {
  return db_ && sqlite3_exec(db_->db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int64_t ServiceStore::NowMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool ServiceStore::RememberUser(const std::string& id, const std::string& name) {
  std::lock_guard lock(mutex_);
  if (!db_) return false;
  Statement st(db_->db, "INSERT OR REPLACE INTO users (id, name) VALUES (?, ?)");
  if (st.Bind(1, id).Bind(2, name).Run()) return true;
  Log::Error("Failed to write game service store " + path_);
  return false;
}

std::map<std::string, StoredAchievement> ServiceStore::Achievements(const std::string& user) const {
  std::lock_guard lock(mutex_);
  std::map<std::string, StoredAchievement> out;
  if (!db_) return out;
  Statement st(db_->db, "SELECT id, state, steps, updated FROM achievements WHERE user = ?");
  st.Bind(1, user);
  while (st.st && sqlite3_step(st.st) == SQLITE_ROW) {
    StoredAchievement a;
    int state = sqlite3_column_int(st.st, 1);
    // A number other than 1 or 2 reads as Hidden, so a stored 7 does not become an invalid enum
    // value.
    a.state = state == 2 ? AchievementState::Unlocked
                         : (state == 1 ? AchievementState::Revealed : AchievementState::Hidden);
    a.steps = sqlite3_column_int(st.st, 2);
    a.updated = sqlite3_column_int64(st.st, 3);
    out[st.Text(0)] = a;
  }
  return out;
}

bool ServiceStore::SaveAchievement(const std::string& user, const std::string& id,
                                   const StoredAchievement& value) {
  std::lock_guard lock(mutex_);
  if (!db_) return false;
  Statement st(db_->db,
               "INSERT OR REPLACE INTO achievements (user, id, state, steps, updated) "
               "VALUES (?, ?, ?, ?, ?)");
  st.Bind(1, user).Bind(2, id).Bind(3, static_cast<int64_t>(value.state));
  st.Bind(4, static_cast<int64_t>(value.steps)).Bind(5, value.updated);
  if (st.Run()) return true;
  Log::Error("Failed to write game service store " + path_);
  return false;
}

bool ServiceStore::SubmitScore(const std::string& user, const std::string& board, int64_t value) {
  std::lock_guard lock(mutex_);
  if (!db_) return false;
  // One statement: insert, or raise the stored score when the new one is higher.
  Statement st(db_->db,
               "INSERT INTO scores (user, board, value, updated) VALUES (?, ?, ?, ?) "
               "ON CONFLICT (user, board) DO UPDATE SET value = excluded.value, "
               "updated = excluded.updated WHERE excluded.value > scores.value");
  // When the WHERE is false the statement still ends with SQLITE_DONE, so a lower score also
  // returns true. An equal score leaves the old time in place, which keeps the earlier holder
  // first in Scores.
  if (st.Bind(1, user).Bind(2, board).Bind(3, value).Bind(4, NowMillis()).Run()) return true;
  Log::Error("Failed to write game service store " + path_);
  return false;
}

std::vector<StoredScore> ServiceStore::Scores(const std::string& board) const {
  std::lock_guard lock(mutex_);
  std::vector<StoredScore> out;
  if (!db_) return out;
  // The left join keeps scores whose user has no row in users; coalesce then gives the identifier
  // as the name.
  Statement st(db_->db,
               "SELECT s.user, coalesce(u.name, s.user), s.value, s.updated FROM scores s "
               "LEFT JOIN users u ON u.id = s.user WHERE s.board = ? "
               "ORDER BY s.value DESC, s.updated ASC, s.user ASC");
  st.Bind(1, board);
  while (st.st && sqlite3_step(st.st) == SQLITE_ROW) {
    StoredScore s;
    s.user = st.Text(0);
    s.userName = st.Text(1);
    s.value = sqlite3_column_int64(st.st, 2);
    s.updated = sqlite3_column_int64(st.st, 3);
    // out.size() is the number of rows already placed, so values 50, 40, 40, 30 get ranks 1, 2, 2,
    // 4.
    s.rank =
        out.empty() ? 1 : (out.back().value == s.value ? out.back().rank : int(out.size()) + 1);
    out.push_back(std::move(s));
  }
  return out;
}

bool ServiceStore::Reset() {
  std::lock_guard lock(mutex_);
  if (Exec("BEGIN; DELETE FROM achievements; DELETE FROM scores; DELETE FROM users; COMMIT;"))
    return true;
  // sqlite3_exec stops at the first failing statement, which can leave the transaction open;
  // rolling back restores the deleted rows and lets later writes commit on their own.
  Exec("ROLLBACK");
  Log::Error("Failed to write game service store " + path_);
  return false;
}

}  // namespace engine::services
