#include "engine/prefs/Prefs.h"

#include <sqlite3.h>

#include <filesystem>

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
  ~Db() {
    if (upsert) sqlite3_finalize(upsert);
    if (remove) sqlite3_finalize(remove);
    if (db) sqlite3_close(db);
  }
};

SqlitePrefsStore::SqlitePrefsStore(std::string path) : path_(std::move(path)) {
  std::error_code ec;
  auto dir = std::filesystem::path(path_).parent_path();
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  if (Open()) return;
  Log::Error("Failed to read preferences file " + path_);
  // Keep the damaged file for inspection; never overwrite it.
  if (std::filesystem::exists(path_, ec)) {
    for (int n = 1;; ++n) {
      std::string target = path_ + ".damaged-" + std::to_string(n);
      if (!std::filesystem::exists(target, ec)) {
        std::filesystem::rename(path_, target, ec);
        if (!ec) movedAside_ = target;
        break;
      }
    }
    for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(path_ + suffix, ec);
  }
  if (!Open()) {
    Log::Error("Failed to create preferences file " + path_ + "; settings are kept in memory only");
    db_.reset();
  }
}

SqlitePrefsStore::~SqlitePrefsStore() = default;

bool SqlitePrefsStore::Open() {
  db_ = std::make_unique<Db>();
  cache_.clear();
  if (sqlite3_open_v2(path_.c_str(), &db_->db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    db_.reset();
    return false;
  }
  sqlite3_busy_timeout(db_->db, 2000);
  // WAL with synchronous=NORMAL: every commit is in the file before the call returns (safe against
  // a crash of the program) without an fsync per write.
  const char* setup =
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
      "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
      "value);";
  if (sqlite3_exec(db_->db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
    db_.reset();
    return false;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_->db, "SELECT key, type, value FROM prefs", -1, &st, nullptr) !=
      SQLITE_OK) {
    db_.reset();
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    int type = sqlite3_column_int(st, 1);
    if (type == 0)
      cache_[key] = sqlite3_column_int(st, 2);
    else if (type == 1)
      cache_[key] = static_cast<float>(sqlite3_column_double(st, 2));
    else {
      auto* text = sqlite3_column_text(st, 2);
      cache_[key] = std::string(text ? reinterpret_cast<const char*>(text) : "");
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) {
    db_.reset();
    return false;
  }
  if (sqlite3_prepare_v2(db_->db,
                         "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?, ?, ?)", -1,
                         &db_->upsert, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_->db, "DELETE FROM prefs WHERE key = ?", -1, &db_->remove, nullptr) !=
          SQLITE_OK) {
    db_.reset();
    return false;
  }
  return true;
}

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
  cache_[key] = value;
  if (!db_) return;
  sqlite3_stmt* st = db_->upsert;
  sqlite3_reset(st);
  sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (auto* i = std::get_if<int>(&value)) {
    sqlite3_bind_int(st, 2, 0);
    sqlite3_bind_int(st, 3, *i);
  } else if (auto* f = std::get_if<float>(&value)) {
    sqlite3_bind_int(st, 2, 1);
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
std::shared_ptr<PrefsStore>& Current() {
  static std::shared_ptr<PrefsStore> store = std::make_shared<MemoryPrefsStore>();
  return store;
}
std::shared_ptr<PrefsStore> Get() {
  std::lock_guard lock(StoreMutex());
  return Current();
}
}  // namespace

void Prefs::Use(std::unique_ptr<PrefsStore> store) {
  std::lock_guard lock(StoreMutex());
  Current() = std::shared_ptr<PrefsStore>(std::move(store));
}
PrefsStore& Prefs::Store() { return *Get(); }

int Prefs::GetInt(const std::string& key, int def) {
  auto v = Get()->Get(key);
  if (v)
    if (auto* i = std::get_if<int>(&*v)) return *i;
  return def;
}
void Prefs::SetInt(const std::string& key, int value) { Get()->Set(key, value); }
float Prefs::GetFloat(const std::string& key, float def) {
  auto v = Get()->Get(key);
  if (v)
    if (auto* f = std::get_if<float>(&*v)) return *f;
  return def;
}
void Prefs::SetFloat(const std::string& key, float value) { Get()->Set(key, value); }
std::string Prefs::GetString(const std::string& key, const std::string& def) {
  auto v = Get()->Get(key);
  if (v)
    if (auto* s = std::get_if<std::string>(&*v)) return *s;
  return def;
}
void Prefs::SetString(const std::string& key, const std::string& value) { Get()->Set(key, value); }
bool Prefs::HasKey(const std::string& key) { return Get()->Get(key).has_value(); }
void Prefs::DeleteKey(const std::string& key) { Get()->Delete(key); }
void Prefs::DeleteAll() { Get()->DeleteAll(); }

}  // namespace engine
