/*
 * Keeps one JSON document per type name on disk, wrapped with a format mark, a version, the type
 * name and a checksum of the data. Write builds the whole text, puts it in a temporary file and
 * renames that over the old one, so a failed write leaves the earlier file in place. Read checks
 * the wrapper field by field before it returns the data, and moves a file it cannot accept aside.
 */
#include "game/achievements/DataSerializer.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace com::quennerbolt::morvantis {

namespace {

std::string Digest(const EVP_MD* md, std::string_view text) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), out, &size, md, nullptr);
  static const char* hex = "0123456789abcdef";
  std::string s;
  // High half of the byte first: 0xAF gives "af".
  for (unsigned i = 0; i < size; ++i) {
    s += hex[out[i] >> 4];
    s += hex[out[i] & 15];
  }
  return s;
}

constexpr const char* kFormat = "morvantis-data";

}  // namespace

// Gives a fixed 32-character file name, whatever characters the type name contains.
std::string DataSerializer::TypeName(std::string_view qualifiedName) {
  return Digest(EVP_md5(), qualifiedName);
}

std::string DataSerializer::TypePath(std::string_view qualifiedName) {
  return engine::Platform::DataPath() + "/" + TypeName(qualifiedName) + ".data";
}

bool DataSerializer::Write(std::string_view qualifiedName, const nlohmann::json& data) {
  std::string path = TypePath(qualifiedName);
  // The checksum covers this compact form, not the indented text in the file, so Read must dump
  // the data the same way.
  std::string body = data.dump();
  nlohmann::json doc = {{"format", kFormat},
                        {"version", Version},
                        {"type", std::string(qualifiedName)},
                        {"sha256", Digest(EVP_sha256(), body)},
                        {"data", data}};
  std::string text = doc.dump(1) + "\n";
  std::error_code ec;
  std::filesystem::create_directories(engine::Platform::DataPath(), ec);
  std::string temp = path + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // Flushed before the rename, so the final name never points to contents still waiting to be
  // written.
  bool ok = done == text.size() && ::fsync(fd) == 0;
  // close stands first so that the descriptor is released even when an earlier step failed.
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) std::filesystem::remove(temp, ec);
  return ok;
}

void DataSerializer::MoveAside(const std::string& path, const std::string& reason) {
  std::error_code ec;
  std::string target;
  // Takes the first free number, so earlier damaged copies are kept.
  for (int n = 1;; ++n) {
    target = path + ".damaged-" + std::to_string(n);
    if (!std::filesystem::exists(target, ec)) break;
  }
  std::filesystem::rename(path, target, ec);
  engine::Log::Error("Damaged data file " + path + " (" + reason + "): moved aside to " + target);
}

std::optional<nlohmann::json> DataSerializer::Read(std::string_view qualifiedName) {
  std::string path = TypePath(qualifiedName);
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    MoveAside(path, "not a data file");
    return std::nullopt;
  }
  // A missing field reads as null, which fails the comparisons below instead of throwing.
  auto field = [&](const char* name) { return doc.contains(name) ? doc[name] : nlohmann::json(); };
  if (field("format") != kFormat || !field("version").is_number_integer()) {
    MoveAside(path, "not a data file");
    return std::nullopt;
  }
  if (field("version").get<int>() != Version) {
    MoveAside(path, "version " + field("version").dump() + " is not known");
    return std::nullopt;
  }
  if (field("type") != std::string(qualifiedName)) return std::nullopt;  // another type's file
  // Objects keep their keys sorted, so new indentation in the file still passes while a changed
  // value does not.
  if (!doc.contains("data") || field("sha256") != Digest(EVP_sha256(), doc["data"].dump())) {
    MoveAside(path, "its checksum does not match");
    return std::nullopt;
  }
  return doc["data"];
}

}  // namespace com::quennerbolt::morvantis
