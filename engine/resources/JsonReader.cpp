/*
 * Turns JSON text into a document and hands out its values after checking their type and range.
 * Parse comes first; callers then read members by key, or pass a value with its field path to the
 * checking methods, which send each rejection through Fail. Fail does not return, so a check can
 * be a plain line with the conversion right below it.
 */
#include "engine/resources/JsonReader.h"

#include <cmath>

#include <fmt/format.h>

namespace engine {

JsonReader::JsonReader(std::string file, Raise raise) : file_(std::move(file)), raise_(raise) {}

void JsonReader::Fail(const std::string& field, const std::string& problem) const {
  std::string message = file_ + ": " + field + ": " + problem;
  // A null `raise_`, or one that returns, ends in JsonError below, so control does not come back
  // to the caller.
  if (raise_) raise_(message);
  throw JsonError(message);
}

// Paths grow step by step: Join("", "list") gives "list", At adds "[2]", and another Join gives
// "list[2].diameter".
std::string JsonReader::Join(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}
std::string JsonReader::At(const std::string& path, size_t index) {
  return path + "[" + std::to_string(index) + "]";
}
std::string JsonReader::Str(double value) { return fmt::format("{}", value); }

// Brackets inside strings do not count. With a limit of 1, [[1]] fails at its second bracket but
// ["[["] passes. Unbalanced brackets are left for the parser to report.
JsonReader::Json JsonReader::Parse(std::string_view text, int maxDepth) const {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // The escaped character is skipped, so an escaped quote does not end the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth)
        Fail("(document)", "nested deeper than " + std::to_string(maxDepth) + " levels");
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    Fail("(document)", std::string("not valid JSON (") + e.what() + ")");
  }
}

const JsonReader::Json& JsonReader::ObjectAt(const Json& v, const std::string& field) const {
  if (!v.is_object()) Fail(field, "must be an object");
  return v;
}

const JsonReader::Json& JsonReader::ArrayAt(const Json& v, const std::string& field, size_t minSize,
                                            size_t maxSize) const {
  if (!v.is_array()) Fail(field, "must be a list");
  if (v.size() < minSize) Fail(field, "must hold at least " + std::to_string(minSize) + " entries");
  if (v.size() > maxSize) Fail(field, "must hold at most " + std::to_string(maxSize) + " entries");
  return v;
}

double JsonReader::DoubleAt(const Json& v, const std::string& field, double lo, double hi) const {
  if (!v.is_number()) Fail(field, "must be a number");
  const double d = v.get<double>();
  // NaN is neither below `lo` nor above `hi`, so the range check alone would let it through.
  if (!std::isfinite(d)) Fail(field, "must be a finite number");
  if (d < lo || d > hi) Fail(field, "must lie between " + Str(lo) + " and " + Str(hi));
  return d;
}

// The message formats the bounds as floats; widened to double first, 0.1f would print as
// 0.10000000149011612.
float JsonReader::FloatAt(const Json& v, const std::string& field, float lo, float hi) const {
  if (!v.is_number()) Fail(field, "must be a number");
  const double d = v.get<double>();
  if (!std::isfinite(d)) Fail(field, "must be a finite number");
  // The range is checked on the double, so nothing beyond a float's range is ever narrowed.
  if (d < lo || d > hi) Fail(field, fmt::format("must lie between {} and {}", lo, hi));
  return static_cast<float>(d);
}

int32_t JsonReader::IntAt(const Json& v, const std::string& field, int32_t lo, int32_t hi) const {
  if (!v.is_number_integer()) Fail(field, "must be a whole number");
  const std::string range = "must lie between " + std::to_string(lo) + " and " + std::to_string(hi);
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    // A zero or negative `lo` cannot exclude an unsigned value and is not cast: -5 would become a
    // huge number and refuse valid input. 4294967297 fails against a `hi` of 10 here, where
    // narrowing first would have made it 1.
    if (u > static_cast<uint64_t>(hi) || (lo > 0 && u < static_cast<uint64_t>(lo)))
      Fail(field, range);
    return static_cast<int32_t>(u);
  }
  const int64_t i = v.get<int64_t>();
  if (i < lo || i > hi) Fail(field, range);
  return static_cast<int32_t>(i);
}

bool JsonReader::BoolAt(const Json& v, const std::string& field) const {
  if (!v.is_boolean()) Fail(field, "must be true or false");
  return v.get<bool>();
}

std::string JsonReader::TextAt(const Json& v, const std::string& field, bool allowEmpty,
                               size_t maxLength) const {
  if (!v.is_string()) Fail(field, "must be a text");
  const auto& s = v.get_ref<const std::string&>();
  if (!allowEmpty && s.empty()) Fail(field, "must not be empty");
  if (s.size() > maxLength)
    Fail(field, "must be at most " + std::to_string(maxLength) + " bytes long");
  return s;
}

Vector3 JsonReader::Vec3At(const Json& v, const std::string& field, float lo, float hi) const {
  if (!v.is_array() || v.size() != 3) Fail(field, "must be a list of 3 numbers");
  Vector3 r;
  // An entry fails under its own path, such as "pos[1]".
  for (size_t i = 0; i < 3; ++i) r[static_cast<int>(i)] = FloatAt(v[i], At(field, i), lo, hi);
  return r;
}

// A null member counts as absent here, so the optional getters give their default. Member returns
// the null instead, and the type check that follows refuses it.
bool JsonReader::Has(const Json& obj, const std::string& key) {
  if (!obj.is_object()) return false;
  auto it = obj.find(key);
  return it != obj.end() && !it->is_null();
}

const JsonReader::Json& JsonReader::Member(const Json& obj, const std::string& key,
                                           const std::string& path) const {
  if (!obj.is_object()) Fail(path.empty() ? "(document)" : path, "must be an object");
  auto it = obj.find(key);
  if (it == obj.end()) Fail(Join(path, key), "is missing");
  // The reference points into `obj` and lasts no longer than it.
  return *it;
}

}  // namespace engine
