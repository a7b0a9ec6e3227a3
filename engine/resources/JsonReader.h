#pragma once
// The one validating reader of authored JSON files. Every failure reads "FILE: FIELD: PROBLEM",
// e.g. "catalogue/coins.json: list[2].diameter: must lie between 10 and 50"; FIELD is the path of
// the value inside the document ("a.b[3].c"), "(document)" for the text as a whole and "(file)" for
// reading it. Must: check every number finite and inside the range its caller states, in the width
// it is stored in (an integer beyond 32 bits fails instead of wrapping, a double beyond a float's
// range fails instead of becoming infinity); refuse nesting deeper than a limit before parsing, so
// a hostile text cannot exhaust the stack. Assumes the caller names each value's range at its read.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace engine {

// What the reader throws unless its owner asks for another exception type.
class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class JsonReader {
 public:
  using Json = nlohmann::json;
  // Throws the finished message as the owner's exception type (it must not return).
  using Raise = void (*)(const std::string& message);

  /// `file` is the name failures start with; `raise` throws them (JsonError when null).
  explicit JsonReader(std::string file, Raise raise = nullptr);
  const std::string& file() const { return file_; }

  /// Parses a whole document; fails "(document): ..." for a text that is not JSON or is nested
  /// deeper than `maxDepth` (checked in one pass before parsing).
  Json Parse(std::string_view text, int maxDepth = 64) const;
  /// Throws "FILE: FIELD: PROBLEM".
  [[noreturn]] void Fail(const std::string& field, const std::string& problem) const;

  /// "path.key" ("key" at the top); "path[index]".
  static std::string Join(const std::string& path, const std::string& key);
  static std::string At(const std::string& path, size_t index);
  /// The shortest text of a number, for messages ("0.5", "1e+300").
  static std::string Str(double value);

  // ---- values by field path ----
  /// Fails "must be an object" unless `v` is one.
  const Json& ObjectAt(const Json& v, const std::string& field) const;
  /// A list of `minSize` to `maxSize` entries.
  const Json& ArrayAt(const Json& v, const std::string& field, size_t minSize = 0,
                      size_t maxSize = std::numeric_limits<size_t>::max()) const;
  /// A finite number in [lo, hi], checked as a double.
  double DoubleAt(const Json& v, const std::string& field, double lo, double hi) const;
  /// A finite number in [lo, hi] (both within a float's range), checked before narrowing.
  float FloatAt(const Json& v, const std::string& field, float lo, float hi) const;
  /// A whole number in [lo, hi], checked in 64 bits before narrowing to 32.
  int32_t IntAt(const Json& v, const std::string& field, int32_t lo, int32_t hi) const;
  bool BoolAt(const Json& v, const std::string& field) const;
  /// A text of at most `maxLength` bytes; empty only when `allowEmpty`.
  std::string TextAt(const Json& v, const std::string& field, bool allowEmpty = false,
                     size_t maxLength = 65536) const;
  /// A list of exactly three numbers, each finite and in [lo, hi].
  Vector3 Vec3At(const Json& v, const std::string& field, float lo, float hi) const;

  // ---- members of an object (`path` is the object's own field path) ----
  /// Present and not null. False for anything that is not an object.
  static bool Has(const Json& obj, const std::string& key);
  /// Fails "must be an object" for `obj`, "is missing" for an absent member.
  const Json& Member(const Json& obj, const std::string& key, const std::string& path) const;
  const Json& Object(const Json& obj, const std::string& key, const std::string& path) const {
    return ObjectAt(Member(obj, key, path), Join(path, key));
  }
  const Json& Array(const Json& obj, const std::string& key, const std::string& path,
                    size_t minSize = 0, size_t maxSize = std::numeric_limits<size_t>::max()) const {
    return ArrayAt(Member(obj, key, path), Join(path, key), minSize, maxSize);
  }
  double Double(const Json& obj, const std::string& key, const std::string& path, double lo,
                double hi) const {
    return DoubleAt(Member(obj, key, path), Join(path, key), lo, hi);
  }
  float Float(const Json& obj, const std::string& key, const std::string& path, float lo,
              float hi) const {
    return FloatAt(Member(obj, key, path), Join(path, key), lo, hi);
  }
  /// Optional member: `def` when absent.
  float Float(const Json& obj, const std::string& key, const std::string& path, float lo, float hi,
              float def) const {
    return Has(obj, key) ? Float(obj, key, path, lo, hi) : def;
  }
  int32_t Int(const Json& obj, const std::string& key, const std::string& path, int32_t lo,
              int32_t hi) const {
    return IntAt(Member(obj, key, path), Join(path, key), lo, hi);
  }
  int32_t Int(const Json& obj, const std::string& key, const std::string& path, int32_t lo,
              int32_t hi, int32_t def) const {
    return Has(obj, key) ? Int(obj, key, path, lo, hi) : def;
  }
  bool Bool(const Json& obj, const std::string& key, const std::string& path) const {
    return BoolAt(Member(obj, key, path), Join(path, key));
  }
  bool Bool(const Json& obj, const std::string& key, const std::string& path, bool def) const {
    return Has(obj, key) ? Bool(obj, key, path) : def;
  }
  std::string Text(const Json& obj, const std::string& key, const std::string& path,
                   bool allowEmpty = false) const {
    return TextAt(Member(obj, key, path), Join(path, key), allowEmpty);
  }
  /// Optional text: `def` when absent; may be empty when present.
  std::string Text(const Json& obj, const std::string& key, const std::string& path,
                   const std::string& def) const {
    return Has(obj, key) ? Text(obj, key, path, true) : def;
  }
  Vector3 Vec3(const Json& obj, const std::string& key, const std::string& path, float lo,
               float hi) const {
    return Vec3At(Member(obj, key, path), Join(path, key), lo, hi);
  }

 private:
  std::string file_;
  Raise raise_;
};

}  // namespace engine
