/*
 * Finds the assets folder, then turns resource names into paths and file contents. Load goes
 * through PathOf, which asks Root; the root is kept in one string under a lock.
 */
#include "engine/resources/Resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unistd.h>

#include "engine/platform/Platform.h"

namespace engine {
namespace fs = std::filesystem;
namespace {
std::mutex& M() {
  static std::mutex m;
  return m;
}
std::string& RootRef() {
  static std::string root;
  return root;
}
// The environment's answer is taken unchecked, the installed folder only if it exists. For an
// application named game, /usr/bin/game looks in /usr/share/game/assets.
std::string FindRoot() {
  if (const char* env = Platform::Environment("ASSETS")) return env;
  std::error_code ec;
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    auto installed =
        exe.parent_path().parent_path() / "share" / Platform::ApplicationName() / "assets";
    if (fs::is_directory(installed, ec)) return installed.string();
  }
  return ENGINE_SOURCE_ASSETS_DIR;
}
// An absolute name would replace the root when joined to it. Whole parts are compared, so "a..b"
// passes.
bool SafeName(const std::string& name) {
  if (name.empty() || name[0] == '/') return false;
  for (auto& part : fs::path(name))
    if (part == "..") return false;
  return true;
}
}  // namespace

const std::string& Resources::Root() {
  std::lock_guard lock(M());
  // Empty means not yet searched, so SetRoot with an empty string brings on a new search.
  if (RootRef().empty()) RootRef() = FindRoot();
  return RootRef();
}

void Resources::SetRoot(std::string root) {
  std::lock_guard lock(M());
  RootRef() = std::move(root);
}

std::string Resources::PathOf(const std::string& name) {
  if (!SafeName(name)) return {};
  fs::path base = fs::path(Root()) / name;
  std::error_code ec;
  if (fs::is_regular_file(base, ec)) return base.string();
  fs::path json = base;
  // Appended, not replaced: "v1.2" becomes "v1.2.json".
  json += ".json";
  if (fs::is_regular_file(json, ec)) return json.string();
  auto dir = base.parent_path();
  if (fs::is_directory(dir, ec))
    for (auto& entry : fs::directory_iterator(dir, ec))
      if (entry.is_regular_file() && entry.path().stem() == base.filename())
        return entry.path().string();
  return {};
}

std::optional<std::string> Resources::Load(const std::string& name) {
  std::string path = PathOf(name);
  if (path.empty()) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  // An empty file gives an empty text, not nullopt.
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace engine
