#pragma once
// One data file per stored type in the persistent data folder, named by the MD5 digest of the
// type's fully qualified name. The file is readable JSON with a version and a SHA-256 checksum:
//   {"format":"morvantis-data","version":1,"type":"<name>","sha256":"<hex>","data":{...}}
// A write goes to a temporary file that replaces the old one only once it is complete, so a
// failure part-way never leaves half a file. A damaged file (not JSON, wrong checksum, unknown
// version) is reported in the log, moved aside and read as absent; a file of another type is read
// as absent and left alone.
//
// A stored type T names itself with `static std::string_view DataTypeName()` (its fully qualified
// name) and converts with nlohmann's to_json/from_json.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace com::quennerbolt::morvantis {

template <typename T>
concept StoredType = requires {
  { T::DataTypeName() } -> std::convertible_to<std::string_view>;
};

class DataSerializer {
 public:
  static constexpr int Version = 1;

  // 32 lowercase hexadecimal digits of the MD5 digest of the name's UTF-8 bytes.
  static std::string TypeName(std::string_view qualifiedName);
  // The data folder, "/", TypeName, ".data".
  static std::string TypePath(std::string_view qualifiedName);

  // True once the file is written whole; false on any failure (nothing is logged).
  template <StoredType T>
  static bool Serialize(const T& data) {
    try {
      return Write(T::DataTypeName(), nlohmann::json(data));
    } catch (const std::exception&) {
      return false;
    }
  }
  // The stored object, or none when the file is missing, damaged or holds another type.
  template <StoredType T>
  static std::optional<T> Deserialize() {
    auto data = Read(T::DataTypeName());
    if (!data) return std::nullopt;
    try {
      return data->template get<T>();
    } catch (const std::exception&) {
      MoveAside(TypePath(T::DataTypeName()), "its data do not fit the type");
      return std::nullopt;
    }
  }

  // The untyped halves (the template forms above are the interface).
  static bool Write(std::string_view qualifiedName, const nlohmann::json& data);
  static std::optional<nlohmann::json> Read(std::string_view qualifiedName);
  static void MoveAside(const std::string& path, const std::string& reason);
};

}  // namespace com::quennerbolt::morvantis
