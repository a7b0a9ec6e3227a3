/*
 * Stores preferences behind one interface, in a map or in an SQLite file, and gives the game a
 * process-wide facade over the store in use. The SQLite store reads its whole table into a cache
 * when it is built; from then on reads touch only the cache, and writes change the cache first and
 * the file second. A null db_ means that there is no file to write, and the store then works as a
 * memory store. Facade calls take a shared copy of the current store, so replacing it does not
 * destroy it under a running call.
 */
#include "engine/prefs/Prefs.h"

#include <sqlite3.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/core/Log.h"

namespace engine {

// ---- memory ----
std::optional<PrefValue> MemoryPrefsStore::Get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}
void MemoryPrefsStore::Set(const std::string& key, const PrefValue& value) {
  std::lock_guard lock(mutex_);
  values_[key] = value;
}
void MemoryPrefsStore::Delete(const std::string& key) {
  std::lock_guard lock(mutex_);
  values_.erase(key);
}
void MemoryPrefsStore::DeleteAll() {
  std::lock_guard lock(mutex_);
  values_.clear();
}

// ---- sqlite ----
struct SqlitePrefsStore::Db {
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  // Statements go first, because sqlite3_close refuses to close a connection that still has some.
  // Each pointer may be null when opening stopped half-way.
  ~Db() {
    if (upsert) sqlite3_finalize(upsert);
    if (remove) sqlite3_finalize(remove);
    if (db) sqlite3_close(db);
  }
};

namespace {
bool Writable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

// One stored row into the cache; rows that cannot be a value of the store are logged and skipped.
void ReadRow(sqlite3_stmt* st, const std::string& file, std::map<std::string, PrefValue>& cache) {
  auto* keyText = sqlite3_column_text(st, 0);
  if (!keyText) {
    Log::Warning("Preferences file " + file + ": a row without a key is skipped");
    return;
  }
  // Built with the byte count, so a key with a zero byte inside stays whole.
  std::string key(reinterpret_cast<const char*>(keyText),
                  static_cast<size_t>(sqlite3_column_bytes(st, 0)));
  // The tags are those Set() writes: 0 for an integer, 1 for a float, 2 for a string.
  const int type = sqlite3_column_int(st, 1);
  const int stored = sqlite3_column_type(st, 2);
  auto skip = [&](const std::string& why) {
    Log::Warning("Preferences file " + file + ": \"" + key + "\" " + why + "; skipped");
  };
  if (type == 0) {
    if (stored != SQLITE_INTEGER) return skip("holds no integer");
    // Read as 64 bits and checked before narrowing: 2147483648 is skipped instead of wrapping to a
    // negative number.
    const sqlite3_int64 v = sqlite3_column_int64(st, 2);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
      return skip("holds " + std::to_string(v) + ", beyond a 32-bit integer");
    cache[key] = static_cast<int>(v);
  } else if (type == 1) {
    // Integers pass as well, so a row of type 1 that holds 3 is read as 3.0f.
    if (stored != SQLITE_FLOAT && stored != SQLITE_INTEGER) return skip("holds no number");
    const double v = sqlite3_column_double(st, 2);
    // Checked before the cast, since converting a double outside the range of a float is
    // undefined; 1e39 is skipped here.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
      return skip("holds a number beyond a float");
    cache[key] = static_cast<float>(v);
  } else if (type == 2) {
    auto* text = sqlite3_column_text(st, 2);
    // A null in the value column is read as an empty string.
    cache[key] = text ? std::string(reinterpret_cast<const char*>(text),
                                    static_cast<size_t>(sqlite3_column_bytes(st, 2)))
                      : std::string();
  } else {
    skip("has the unknown value type " + std::to_string(type));
  }
}
}  // namespace

// Tries the gentlest way first: read without writing where permissions forbid writing, then a
// normal open, and only after a failed read move the file aside and open a fresh one. However it
// ends, the object is usable, and db_ is non-null exactly when writes go to the file.
SqlitePrefsStore::SqlitePrefsStore(std::string path) : path_(std::move(path)) {
  std::error_code ec;
  auto dir = std::filesystem::path(path_).parent_path();
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  const std::string folder = dir.empty() ? std::string(".") : dir.string();
  const bool exists = std::filesystem::exists(path_, ec);
  // The store needs its folder too (the write-ahead log lives next to the file).
  if (!Writable(folder) || (exists && !Writable(path_))) {
    // If even the read-only attempt fails, control falls through to Open() below and the file is
    // handled like one that could not be read.
    if (exists && OpenReadOnly()) {
      Log::Warning("settings will not be kept: " + (Writable(folder) ? path_ : folder) +
                   " is not writable");
      notKept_ = true;
      return;
    }
    // No file and nowhere to make one: the store starts empty with db_ null.
    if (!exists) {
      Log::Warning("settings will not be kept: " + folder + " is not writable");
      notKept_ = true;
      return;
    }
  }
  const OpenResult result = Open();
  if (result == OpenResult::Ok) return;
  if (result == OpenResult::ReadOnly) {
    Log::Warning("settings will not be kept: " + path_ + " is not writable");
    notKept_ = true;
    return;
  }
  Log::Error("Failed to read preferences file " + path_);
  // Keep the damaged file for inspection; never overwrite it.
  movedAside_ = MoveAsideDamaged(path_);
  // Anything but Ok is a failure here, ReadOnly included, because a fresh store has to accept
  // writes.
  if (Open() != OpenResult::Ok) {
    Log::Error("Failed to create preferences file " + path_ + "; settings are kept in memory only");
    db_.reset();
    notKept_ = true;
  }
}

SqlitePrefsStore::~SqlitePrefsStore() = default;

std::string MoveAsideDamaged(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return {};
  std::string moved;
  // With "p.damaged-1" already present, the file "p" becomes "p.damaged-2". The loop ends at the
  // first free name whether or not the rename works; a failed rename leaves the result empty.
  for (int n = 1;; ++n) {
    std::string target = path + ".damaged-" + std::to_string(n);
    if (!std::filesystem::exists(target, ec)) {
      std::filesystem::rename(path, target, ec);
      if (!ec) moved = target;
      break;
    }
  }
  // A log left beside the path could be taken for part of the new database created under the same
  // name.
  for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(path + suffix, ec);
  return moved;
}

// Adds the rows to cache_ without clearing it, so callers clear it first. False means that the
// table could not be read to its end.
bool SqlitePrefsStore::ReadAll() {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_->db, "SELECT key, type, value FROM prefs", -1, &st, nullptr) !=
      SQLITE_OK) {
    // An empty file that was never written is an empty store, not a damaged one.
    std::error_code ec;
    // Reached for an empty file through OpenReadOnly(), which cannot create the table; Open()
    // creates it before reading.
    return std::string(sqlite3_errmsg(db_->db)).rfind("no such table", 0) == 0 &&
           std::filesystem::file_size(path_, ec) == 0 && !ec;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) ReadRow(st, path_, cache_);
  sqlite3_finalize(st);
  // The loop also stops on an error, such as a corrupt page, and only SQLITE_DONE shows that the
  // last row was reached.
  return rc == SQLITE_DONE;
}

bool SqlitePrefsStore::OpenReadOnly() {
  db_ = std::make_unique<Db>();
  cache_.clear();
  bool ok = sqlite3_open_v2(path_.c_str(), &db_->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX,
                            nullptr) == SQLITE_OK &&
            ReadAll();
  if (!ok) {
    // A store in write-ahead mode cannot be read where its shared-memory file cannot be made:
    // read the file as it stands.
    db_ = std::make_unique<Db>();
    // The first attempt may have read some rows before it failed.
    cache_.clear();
    // The immutable flag tells SQLite that the file will not change, so it needs no locks and no
    // shared-memory file.
    const std::string uri = "file:" + path_ + "?immutable=1";
    ok = sqlite3_open_v2(uri.c_str(), &db_->db,
                         SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX,
                         nullptr) == SQLITE_OK &&
         ReadAll();
  }
  // Nothing is ever written: the values stay in memory.
  db_.reset();
  return ok;
}

// Leaves db_ set only when it returns Ok. The other results close the connection first, so the
// constructor can rename the file and later writes are skipped.
SqlitePrefsStore::OpenResult SqlitePrefsStore::Open() {
  db_ = std::make_unique<Db>();
  cache_.clear();
  if (sqlite3_open_v2(path_.c_str(), &db_->db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    db_.reset();
    return OpenResult::Damaged;
  }
  // A file the program may read but not write opens read-only: read it, keep it in memory.
  if (sqlite3_db_readonly(db_->db, "main") == 1)
    return OpenReadOnly() ? OpenResult::ReadOnly : OpenResult::Damaged;
  // Waits up to 2000 milliseconds for another connection's lock instead of failing at once.
  sqlite3_busy_timeout(db_->db, 2000);
  // WAL with synchronous=NORMAL: every commit is in the file before the call returns (safe against
  // a crash of the program) without an fsync per write.
  const char* setup =
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
      "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
      "value);";
  // The table must exist before ReadAll() and before the statements below are prepared, since
  // preparing checks the table's name.
  if (sqlite3_exec(db_->db, setup, nullptr, nullptr, nullptr) != SQLITE_OK || !ReadAll()) {
    db_.reset();
    return OpenResult::Damaged;
  }
  if (sqlite3_prepare_v2(db_->db,
                         "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?, ?, ?)", -1,
                         &db_->upsert, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_->db, "DELETE FROM prefs WHERE key = ?", -1, &db_->remove, nullptr) !=
          SQLITE_OK) {
    db_.reset();
    return OpenResult::Damaged;
  }
  return OpenResult::Ok;
}

// Expects the caller to hold mutex_ and does nothing without a database. A failure is logged, not
// returned.
void SqlitePrefsStore::Exec(const char* sql) {
  if (db_ && sqlite3_exec(db_->db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    Log::Error("Failed to write preferences file " + path_);
}

std::optional<PrefValue> SqlitePrefsStore::Get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = cache_.find(key);
  if (it == cache_.end()) return std::nullopt;
  return it->second;
}

void SqlitePrefsStore::Set(const std::string& key, const PrefValue& value) {
  std::lock_guard lock(mutex_);
  // The cache is changed before the file, so a failed write is logged but the new value is still
  // what Get() returns in this run.
  cache_[key] = value;
  if (!db_) return;
  sqlite3_stmt* st = db_->upsert;
  // A statement that has been stepped must be reset before it takes new bindings; otherwise the
  // bind calls fail and the old values stay.
  sqlite3_reset(st);
  // SQLITE_TRANSIENT makes SQLite copy the bytes; the statement outlives this call, and the
  // caller's string may not.
  sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (auto* i = std::get_if<int>(&value)) {
    sqlite3_bind_int(st, 2, 0);
    sqlite3_bind_int(st, 3, *i);
  } else if (auto* f = std::get_if<float>(&value)) {
    sqlite3_bind_int(st, 2, 1);
    // Widening a float to a double is exact, so the same float comes back when the file is read
    // again.
    sqlite3_bind_double(st, 3, *f);
  } else {
    auto& s = std::get<std::string>(value);
    sqlite3_bind_int(st, 2, 2);
    sqlite3_bind_text(st, 3, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  if (sqlite3_step(st) != SQLITE_DONE) Log::Error("Failed to write preferences file " + path_);
}

void SqlitePrefsStore::Delete(const std::string& key) {
  std::lock_guard lock(mutex_);
  cache_.erase(key);
  if (!db_) return;
  sqlite3_reset(db_->remove);
  sqlite3_bind_text(db_->remove, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  // Deleting a key that has no row also ends in SQLITE_DONE, so it is not reported.
  if (sqlite3_step(db_->remove) != SQLITE_DONE)
    Log::Error("Failed to write preferences file " + path_);
}

void SqlitePrefsStore::DeleteAll() {
  std::lock_guard lock(mutex_);
  cache_.clear();
  Exec("DELETE FROM prefs");
}

// ---- facade ----
namespace {
std::mutex& StoreMutex() {
  static std::mutex m;
  return m;
}
// Callers must hold StoreMutex(). It starts as a memory store, so preferences work before the
// first Use(), but are not kept.
std::shared_ptr<PrefsStore>& Current() {
  static std::shared_ptr<PrefsStore> store = std::make_shared<MemoryPrefsStore>();
  return store;
}
// The copy of the pointer keeps the store alive after the lock is released, even if Use() replaces
// it meanwhile.
std::shared_ptr<PrefsStore> CurrentStore() {
  std::lock_guard lock(StoreMutex());
  return Current();
}

std::atomic<uint64_t> generation{0};
}  // namespace

// The store must not be null, since the facade dereferences it unchecked. The old one is destroyed
// when the last call that holds a copy has finished.
void Prefs::Use(std::unique_ptr<PrefsStore> store) {
  std::lock_guard lock(StoreMutex());
  Current() = std::shared_ptr<PrefsStore>(std::move(store));
  generation.fetch_add(1, std::memory_order_relaxed);
}
// Relaxed order is enough for a plain count; it does not order other memory between threads.
uint64_t Prefs::Generation() { return generation.load(std::memory_order_relaxed); }
// The reference does not keep the store alive: it is good until the next Use().
PrefsStore& Prefs::Store() { return *CurrentStore(); }

std::optional<PrefValue> Prefs::Get(const std::string& key) { return CurrentStore()->Get(key); }
// The stored type must match exactly. A float 3.0 under this key gives the default, not 3.
int Prefs::GetInt(const std::string& key, int def) {
  auto v = CurrentStore()->Get(key);
  if (v)
    if (auto* i = std::get_if<int>(&*v)) return *i;
  return def;
}
void Prefs::SetInt(const std::string& key, int value) { CurrentStore()->Set(key, value); }
float Prefs::GetFloat(const std::string& key, float def) {
  auto v = CurrentStore()->Get(key);
  if (v)
    if (auto* f = std::get_if<float>(&*v)) return *f;
  return def;
}
void Prefs::SetFloat(const std::string& key, float value) { CurrentStore()->Set(key, value); }
std::string Prefs::GetString(const std::string& key, const std::string& def) {
  auto v = CurrentStore()->Get(key);
  if (v)
    if (auto* s = std::get_if<std::string>(&*v)) return *s;
  return def;
}
void Prefs::SetString(const std::string& key, const std::string& value) {
  CurrentStore()->Set(key, value);
}
bool Prefs::HasKey(const std::string& key) { return CurrentStore()->Get(key).has_value(); }
void Prefs::DeleteKey(const std::string& key) { CurrentStore()->Delete(key); }
void Prefs::DeleteAll() { CurrentStore()->DeleteAll(); }

}  // namespace engine
