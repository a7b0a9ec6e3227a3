/*
 * Decides which user the game service acts for and gives that user a display name and an
 * identifier that is computed afresh on each call, not stored. A name chosen with SetUserName
 * replaces the system account until it is set back to empty. The mutex guards just that name;
 * Current copies it under the lock and does the rest unlocked.
 */
#include "engine/services/LocalAccount.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>

#include <fmt/format.h>

namespace engine::services {

namespace {

std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
std::string& Override() {
  static std::string name;
  return name;
}

// FNV-1a over the text: a short identifier that stays the same for the same input.
uint64_t Hash(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string MachineId() {
  for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream in(file);
    std::string id;
    if (in && std::getline(in, id) && !id.empty()) return id;
  }
  return "local";
}

}  // namespace

LocalUser LocalAccount::Current() {
  LocalUser user;
  std::string named;
  {
    std::lock_guard lock(Mutex());
    named = Override();
  }
  if (!named.empty()) {
    user.name = named;
    // The "n" prefix keeps named users apart from system accounts, which get "a", even if two
    // hashes were equal.
    user.id = fmt::format("n{:016x}", Hash("user:" + named));
    return user;
  }
  uid_t uid = getuid();
  std::string login = fmt::format("uid{}", uid);
  std::string display;
  if (const passwd* pw = getpwuid(uid)) {
    if (pw->pw_name && *pw->pw_name) login = pw->pw_name;
    if (pw->pw_gecos && *pw->pw_gecos) {
      display = pw->pw_gecos;
      // Keeps the part before the first comma: "Player One,Room 4" gives "Player One". Without a
      // comma, find returns npos and the whole field stays.
      display = display.substr(0, display.find(','));
    }
  }
  user.name = display.empty() ? login : display;
  user.id = fmt::format("a{:016x}", Hash(MachineId() + ":" + std::to_string(uid) + ":" + login));
  return user;
}

void LocalAccount::SetUserName(std::string name) {
  std::lock_guard lock(Mutex());
  Override() = std::move(name);
}

}  // namespace engine::services
