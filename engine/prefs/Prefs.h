#pragma once
// The key-value preference store. Values are integers, floats or strings; reading a key of another
// type, or an absent key, gives the caller's default. Thread-safe.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace engine {

using PrefValue = std::variant<int, float, std::string>;

class PrefsStore {
 public:
  virtual ~PrefsStore() = default;
  virtual std::optional<PrefValue> Get(const std::string& key) const = 0;
  virtual void Set(const std::string& key, const PrefValue& value) = 0;
  virtual void Delete(const std::string& key) = 0;
  virtual void DeleteAll() = 0;
};

// Keeps values in memory only (tests, demos).
class MemoryPrefsStore : public PrefsStore {
 public:
  std::optional<PrefValue> Get(const std::string& key) const override;
  void Set(const std::string& key, const PrefValue& value) override;
  void Delete(const std::string& key) override;
  void DeleteAll() override;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, PrefValue> values_;
};

// Moves a damaged SQLite file aside to "<file>.damaged-<n>" (the first free n: an earlier one is
// never overwritten) and removes its "-wal" and "-shm" companions. Returns the new name, or empty
// when there was no file or it could not be moved.
std::string MoveAsideDamaged(const std::string& path);

// Keeps values in an SQLite file; each write is committed before the call returns, so a crash of
// the program loses nothing. A file that cannot be opened or read is logged as an error naming the
// file, moved aside to "<file>.damaged-<n>" and replaced by an empty store. A file or folder the
// program may not write is not damaged: its values are read and kept in memory, and one warning
// says "settings will not be kept: PATH is not writable". Rows that cannot be values (no key, an
// integer beyond 32 bits, a value of the wrong kind) are logged and skipped.
class SqlitePrefsStore : public PrefsStore {
 public:
  explicit SqlitePrefsStore(std::string path);
  ~SqlitePrefsStore() override;
  std::optional<PrefValue> Get(const std::string& key) const override;
  void Set(const std::string& key, const PrefValue& value) override;
  void Delete(const std::string& key) override;
  void DeleteAll() override;
  const std::string& path() const { return path_; }
  // Where a damaged file was moved (empty when none was).
  const std::string& movedAside() const { return movedAside_; }
  // True when changes stay in memory only (the file or its folder cannot be written).
  bool notKept() const { return notKept_; }

 private:
  enum class OpenResult { Ok, ReadOnly, Damaged };
  OpenResult Open();
  bool OpenReadOnly();
  bool ReadAll();
  void Exec(const char* sql);
  std::string path_;
  std::string movedAside_;
  bool notKept_ = false;
  struct Db;
  std::unique_ptr<Db> db_;
  mutable std::mutex mutex_;
  std::map<std::string, PrefValue> cache_;
};

// The process-wide store the game reads and writes.
class Prefs {
 public:
  static void Use(std::unique_ptr<PrefsStore> store);
  static PrefsStore& Store();
  /// Counts the calls of Use: tells a reader that the store it looked at was replaced.
  static uint64_t Generation();

  /// The stored value of any type, or none for an absent key.
  static std::optional<PrefValue> Get(const std::string& key);
  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetInt(const std::string& key, int value);
  static float GetFloat(const std::string& key, float defaultValue = 0);
  static void SetFloat(const std::string& key, float value);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
};

}  // namespace engine
