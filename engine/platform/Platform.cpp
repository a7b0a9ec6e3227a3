/*
 * Keeps one process-wide record of the program's name, paths, language, screen and quit state, and
 * fills what was not set from environment variables and defaults. The application name feeds the
 * data folder, the cache folder and the prefix of the environment variables, so it has to be set
 * first. The mutex is not recursive: a function that holds it reads the record directly and calls
 * no other function that locks.
 */
#include "engine/platform/Platform.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {
namespace {
struct State {
  std::mutex mutex;
  std::string name = "engine", version = "0";
  std::string dataPath;
  // Empty until SetLanguage is called; while empty, Language() works the answer out from the
  // environment at each call.
  std::optional<SystemLanguage> language;
  int vibrations = 0;
  bool quit = false;
  std::function<void()> quitHandler;
  int width = 1280, height = 720;
  float dpi = 96;
  std::optional<Rect> safe;
  std::vector<Rect> cutouts;
};
State& S() {
  // Built at the first call, so code that runs during static initialisation can use it too.
  static State s;
  return s;
}
// A variable that is set but empty counts as unset. For "tabletop" with HOME=/home/u and no
// XDG_DATA_HOME the result is /home/u/.local/share/tabletop; with neither it is ./tabletop-data,
// relative to the working directory.
std::string DefaultDataPath(const std::string& name) {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::string(xdg) + "/" + name;
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share/" + name;
  return "./" + name + "-data";
}
}  // namespace

void Platform::SetApplication(std::string name, std::string version) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  // An empty name keeps the earlier one, while the version is replaced even by an empty string.
  if (!name.empty()) s.name = std::move(name);
  s.version = std::move(version);
}

std::string Platform::ApplicationName() {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  return s.name;
}

std::string Platform::EnvironmentName(const std::string& key) {
  std::string out;
  // Other characters become underscores: "my-game" and "quality" give MY_GAME_QUALITY. The casts
  // to unsigned char matter because isalnum and toupper are undefined for negative values.
  for (char c : ApplicationName() + "_" + key)
    out += std::isalnum(static_cast<unsigned char>(c))
               ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
               : '_';
  return out;
}

const char* Platform::Environment(const std::string& key) {
  const char* value = std::getenv(EnvironmentName(key).c_str());
  return value && *value ? value : nullptr;
}

const std::string& Platform::DataPath() {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  // Worked out once and then kept, so a name set after the first call no longer moves the folder.
  if (s.dataPath.empty()) s.dataPath = DefaultDataPath(s.name);
  return s.dataPath;
}

std::string Platform::CachePath() {
  const std::string name = ApplicationName();
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
    return std::string(xdg) + "/" + name;
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.cache/" + name;
  return DataPath() + "/" + name + "-cache";
}

void Platform::SetDataPath(std::string path) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // An empty path makes the next DataPath() go back to the default. Trailing slashes are gone by
  // now: "/data//" is stored as "/data", and "/" alone stays.
  s.dataPath = std::move(path);
}

SystemLanguage Platform::Language() {
  auto& s = S();
  {
    std::lock_guard lock(s.mutex);
    if (s.language) return *s.language;
  }
  const char* value = nullptr;
  // The first non-empty variable decides alone: LC_ALL=fr_FR with LANG=es_ES gives Other, not
  // Spanish.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) {
      value = v;
      break;
    }
  if (!value) return SystemLanguage::English;
  std::string lang(value);
  if (lang.rfind("es", 0) == 0) return SystemLanguage::Spanish;
  if (lang.rfind("pt", 0) == 0) return SystemLanguage::Portuguese;
  // "C" and "POSIX" are compared whole, since a bare prefix "C" would also catch unrelated names;
  // "C.UTF-8" is let in by its dot.
  if (lang.rfind("en", 0) == 0 || lang == "C" || lang.rfind("C.", 0) == 0 || lang == "POSIX")
    return SystemLanguage::English;
  return SystemLanguage::Other;
}

void Platform::SetLanguage(SystemLanguage language) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  s.language = language;
}

std::string Platform::Version() {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  return s.version;
}

bool Platform::OpenURL(const std::string& url) {
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
    Log::Warning("Refused to open address: " + url);
    return false;
  }
  // No shell: the address is passed as one argument.
  pid_t pid;
  const char* args[] = {"xdg-open", url.c_str(), nullptr};
  // Returns an error number rather than setting errno. Success means that the process was started,
  // not that a browser showed the page.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(args), environ) !=
      0) {
    Log::Warning("Could not open address: " + url);
    return false;
  }
  return true;
}

void Platform::Vibrate() {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  ++s.vibrations;  // a desktop has no vibrator; counted so the game's calls can be seen
}
int Platform::VibrationCount() {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  return s.vibrations;
}

void Platform::Quit() {
  std::function<void()> handler;
  {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.quit = true;
    // Copied so that it runs after the lock is released; a handler that calls QuitRequested() or
    // SetQuitHandler() would otherwise deadlock.
    handler = s.quitHandler;
  }
  if (handler) handler();
}
bool Platform::QuitRequested() {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  return s.quit;
}
void Platform::SetQuitHandler(std::function<void()> handler) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  s.quitHandler = std::move(handler);
  // A new handler starts with no pending request, so an earlier Quit() is forgotten and not passed
  // on to it.
  s.quit = false;
}

int Platform::ScreenWidth() { return S().width; }
int Platform::ScreenHeight() { return S().height; }
void Platform::SetScreenSize(int width, int height) {
  S().width = width;
  S().height = height;
}
float Platform::Dpi() { return S().dpi; }
void Platform::SetDpi(float dpi) { S().dpi = dpi; }
Rect Platform::SafeArea() {
  auto& s = S();
  if (s.safe) return *s.safe;
  // With no area set, the answer follows the current screen size.
  return {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
}
std::vector<Rect> Platform::Cutouts() { return S().cutouts; }
void Platform::SetSafeArea(Rect safe, std::vector<Rect> cutouts) {
  S().safe = safe;
  S().cutouts = std::move(cutouts);
}

}  // namespace engine
