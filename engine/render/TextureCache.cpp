/*
 * Loads a texture from a file chosen by its key, or generates it and writes that file. Get works
 * out the path under the shared lock, then tries Read and falls back to the generator and Write
 * without it. The setters change the same State under that lock. Read and Write must agree field
 * by field, since nothing in the file describes its layout.
 */
#include "engine/render/TextureCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

constexpr char kMagic[4] = {'T', 'X', 'C', '1'};

struct State {
  std::mutex mutex;
  bool enabled = true;
  std::string folder;   // the textures folder (empty: the default)
  std::string current;  // this build's folder, once made
  bool warned = false;
};
State& S() {
  static State s;
  return s;
}

// The hash only picks the file name. Two keys with the same hash share a file, and the key stored
// inside tells Read which of them it holds. Changing the arithmetic leaves existing files unfound.
uint64_t Fnv1a(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Size and modification time in hex: 4096 bytes and time 256 give "1000-100". When stat fails, the
// fixed name still gives a folder to use.
std::string BuildId() {
  struct stat st {};
  if (stat("/proc/self/exe", &st) != 0) return "unknown";
  char id[64];
  std::snprintf(id, sizeof id, "%llx-%llx", static_cast<unsigned long long>(st.st_size),
                static_cast<unsigned long long>(st.st_mtime));
  return id;
}

// This build's folder, made on first use; other builds' folders beside it are removed.
std::string Folder(State& s) {
  // The caller holds the lock, as `current` is read and filled here. Once it is set, the folders
  // are not looked at again.
  if (!s.current.empty()) return s.current;
  fs::path base =
      s.folder.empty() ? fs::path(Platform::CachePath()) / "textures" : fs::path(s.folder);
  fs::path mine = base / BuildId();
  std::error_code ec;
  fs::create_directories(mine, ec);
  // `current` stays empty, so the next Get tries again; the empty result makes this one go without
  // files.
  if (ec) return {};
  // Other builds' folders go once they have not been written to for a day (several builds of the
  // program may be in use at a time).
  const auto dayAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (auto& entry : fs::directory_iterator(base, ec))
    if (entry.path() != mine && fs::last_write_time(entry.path(), ec) < dayAgo)
      fs::remove_all(entry.path(), ec);
  s.current = mine.string();
  return s.current;
}

template <typename T>
bool ReadValue(std::istream& in, T& v) {
  return static_cast<bool>(in.read(reinterpret_cast<char*>(&v), sizeof v));
}
template <typename T>
void WriteValue(std::ostream& out, const T& v) {
  out.write(reinterpret_cast<const char*>(&v), sizeof v);
}

std::shared_ptr<Texture> Read(const std::string& file, const std::string& key) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  char magic[4];
  uint32_t keyLength = 0, nameLength = 0;
  int32_t width = 0, height = 0;
  uint8_t srgb = 0, wrap = 0, filter = 0;
  if (!in.read(magic, 4) || !std::equal(magic, magic + 4, kMagic)) return nullptr;
  // Comparing the length first keeps a damaged length from sizing the string below.
  if (!ReadValue(in, keyLength) || keyLength != key.size()) return nullptr;
  std::string stored(keyLength, '\0');
  if (!in.read(stored.data(), keyLength) || stored != key) return nullptr;
  if (!ReadValue(in, width) || !ReadValue(in, height) || !ReadValue(in, srgb) ||
      !ReadValue(in, wrap) || !ReadValue(in, filter) || !ReadValue(in, nameLength))
    return nullptr;
  // These bounds come before the allocations they govern and before the casts to the enums.
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192 || nameLength > 256 || wrap > 1 ||
      filter > 2)
    return nullptr;
  std::string name(nameLength, '\0');
  if (!in.read(name.data(), nameLength)) return nullptr;
  auto t = std::make_shared<Texture>(width, height);
  // A file cut short in its pixels gives null, not a partly filled texture.
  if (!in.read(reinterpret_cast<char*>(t->pixels().data()),
               static_cast<std::streamsize>(t->pixels().size())))
    return nullptr;
  t->name = name;
  t->srgb = srgb != 0;
  t->wrap = static_cast<TextureWrap>(wrap);
  t->filter = static_cast<TextureFilter>(filter);
  t->MarkChanged();
  return t;
}

bool Write(const std::string& file, const std::string& key, const Texture& t) {
  // The process number keeps two running programs from writing the same partial file.
  std::string partial = file + "." + std::to_string(getpid()) + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(kMagic, 4);
    WriteValue(out, static_cast<uint32_t>(key.size()));
    out.write(key.data(), static_cast<std::streamsize>(key.size()));
    WriteValue(out, static_cast<int32_t>(t.width()));
    WriteValue(out, static_cast<int32_t>(t.height()));
    WriteValue(out, static_cast<uint8_t>(t.srgb));
    WriteValue(out, static_cast<uint8_t>(t.wrap));
    WriteValue(out, static_cast<uint8_t>(t.filter));
    WriteValue(out, static_cast<uint32_t>(t.name.size()));
    out.write(t.name.data(), static_cast<std::streamsize>(t.name.size()));
    out.write(reinterpret_cast<const char*>(t.pixels().data()),
              static_cast<std::streamsize>(t.pixels().size()));
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(partial, file, ec);  // whole files only: a reader never sees half of one
  return !ec;
}

}  // namespace

std::shared_ptr<Texture> TextureCache::Get(const std::string& key,
                                           const std::function<std::shared_ptr<Texture>()>& make) {
  auto& s = S();
  std::string file;
  {
    // Held only while the path is worked out: a slow `make` does not hold up other callers, and it
    // may call Get itself without locking twice.
    std::lock_guard lock(s.mutex);
    if (s.enabled) {
      std::string folder = Folder(s);
      if (!folder.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "/%016llx.tex",
                      static_cast<unsigned long long>(Fnv1a(key)));
        file = folder + name;
      }
    }
  }
  if (!file.empty())
    if (auto t = Read(file, key)) {
      // The file does not hold this flag, so it is set again after each load.
      t->releaseAfterUpload = true;
      return t;
    }
  auto t = make();
  if (t) t->releaseAfterUpload = true;
  // A null from `make` is returned as it is and nothing is written.
  if (!file.empty() && t && !Write(file, key, *t)) {
    std::lock_guard lock(s.mutex);
    if (!s.warned) Log::Warning("Generated pictures are not kept: cannot write " + file);
    s.warned = true;
  }
  return t;
}

void TextureCache::SetEnabled(bool enabled) {
  std::lock_guard lock(S().mutex);
  S().enabled = enabled;
}

void TextureCache::SetFolder(std::string folder) {
  std::lock_guard lock(S().mutex);
  // Forgetting `current` makes the next Get create and tidy its folder under the new base;
  // otherwise the old one would stay in use.
  S().folder = std::move(folder);
  S().current.clear();
}

}  // namespace engine
