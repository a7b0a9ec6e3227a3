/*
 * Reads and writes the preference store through typed keys, checking type and range in both
 * directions. A bad stored value yields the key's default and a warning, while the store itself
 * stays untouched; a bad new value is logged as an error and dropped. Warnings pass through a
 * shared, locked set of messages already given.
 */
#include "game/match/Setting.h"

#include <mutex>
#include <set>
#include <variant>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace com::quennerbolt::morvantis {

namespace {

// Some settings are read every frame: a bad stored value is reported once for each store, not
// sixty times a second.
void WarnOnce(const std::string& message) {
  static std::mutex mutex;
  static std::set<std::string> said;
  static uint64_t store = 0;
  {
    std::lock_guard lock(mutex);
    // A changed generation means another store, so the messages already given are forgotten and
    // may appear again.
    if (store != engine::Prefs::Generation()) {
      store = engine::Prefs::Generation();
      said.clear();
    }
    // The whole text is the key, so a different bad value under the same setting is still
    // reported.
    if (!said.insert(message).second) return;
  }
  // Logged after the lock is released, so other callers don't wait for the log.
  engine::Log::Warning(message);
}

std::string Describe(const engine::PrefValue& v) {
  if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
  if (auto* f = std::get_if<float>(&v)) return fmt::format("{} (a number with a fraction)", *f);
  // Cut to 40 bytes to keep the log line short; texts that differ only after that count as the
  // same message.
  return fmt::format("\"{}\" (a text)", std::get<std::string>(v).substr(0, 40));
}

}  // namespace

int32_t Setting::Get(const IntSetting& key) {
  auto stored = engine::Prefs::Get(key.name);
  if (!stored) return key.defaultValue;
  // A stored float is refused, not converted, even when it holds a whole number such as 3.0.
  if (auto* i = std::get_if<int>(&*stored); i && key.Contains(*i)) return *i;
  WarnOnce(
      fmt::format("Setting \"{}\": stored value {} is not a whole number from {} to {}; "
                  "using the default {}",
                  key.name, Describe(*stored), key.min, key.max, key.defaultValue));
  return key.defaultValue;
}

std::string Setting::Get(const TextSetting& key) {
  auto stored = engine::Prefs::Get(key.name);
  if (!stored) return key.defaultValue;
  if (auto* s = std::get_if<std::string>(&*stored); s && s->size() <= key.maxLength) return *s;
  WarnOnce(
      fmt::format("Setting \"{}\": stored value {} is not a text of at most {} bytes; using "
                  "the default \"{}\"",
                  key.name, Describe(*stored), key.maxLength, key.defaultValue));
  return key.defaultValue;
}

bool Setting::IsOn(const IntSetting& key) { return Get(key) == 1; }

int32_t Setting::GetIndex(const IntSetting& key, int length) {
  const int32_t stored = Get(key);
  // Only the upper end is checked, so a key that admits −1 returns it, and the caller must be
  // ready for it.
  if (stored < length) return stored;
  // With a stored 9 and a default of 1, a list of five gives 1, but a list of one gives 0.
  const int32_t fallback = key.defaultValue < length ? key.defaultValue : 0;
  WarnOnce(fmt::format("Setting \"{}\": {} is not among the {} entries of its list; using {}",
                       key.name, stored, length, fallback));
  return fallback;
}

void Setting::Set(const IntSetting& key, int64_t value) {
  // Checked at 64 bits, so 2147483648 is refused instead of wrapping to a negative number; after
  // this the cast to int loses nothing.
  if (!key.Contains(value)) {
    engine::Log::Error(
        fmt::format("Setting \"{}\": {} is not a whole number from {} to {}; not "
                    "stored",
                    key.name, value, key.min, key.max));
    return;
  }
  engine::Prefs::SetInt(key.name, static_cast<int>(value));
}

void Setting::Set(const TextSetting& key, const std::string& value) {
  if (value.size() > key.maxLength) {
    engine::Log::Error(
        fmt::format("Setting \"{}\": a text of {} bytes is longer than {}; not "
                    "stored",
                    key.name, value.size(), key.maxLength));
    return;
  }
  engine::Prefs::SetString(key.name, value);
}

void Setting::Clear(const IntSetting& key) { engine::Prefs::DeleteKey(key.name); }
void Setting::Clear(const TextSetting& key) { engine::Prefs::DeleteKey(key.name); }

}  // namespace com::quennerbolt::morvantis
