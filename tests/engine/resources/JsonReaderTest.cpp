// The shared validating reader: every failure is "FILE: FIELD: PROBLEM", numbers are checked
// finite and in range in the width they are stored in.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/resources/JsonReader.h"

using engine::JsonError;
using engine::JsonReader;

namespace {

// A type unrelated to JsonError, so that catching it proves the reader used the function it was
// given.
class OwnError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
[[noreturn]] void RaiseOwn(const std::string& m) { throw OwnError(m); }

// Reads member "v" of a one-member document with `read`; returns the failure message ("" if none).
template <class Read>
std::string Failure(const std::string& value, Read read) {
  // The file name given here begins every expected message.
  JsonReader r("data/f.json");
  try {
    // The value is pasted in as raw JSON, so text cases carry their own quotes. A value the parser
    // refuses fails here, before `read` is called, and is reported in the same way.
    auto doc = r.Parse("{\"v\": " + value + "}");
    read(r, doc);
  } catch (const JsonError& e) {
    // Only JsonError becomes a message; another exception type would escape and fail the test.
    return e.what();
  }
  return "";
}

TEST(JsonReader, NumbersAreCheckedFiniteAndInRangeInTheirOwnWidth) {
  struct Case {
    const char* kind;
    std::string value;
    std::string problem;  // "" when accepted
  };
  // 4294967300 is 2^32 + 4 and -4294967292 is -2^32 + 4: cut to 32 bits before the check, both
  // would become 4 and pass as 1 to 16. 1e300 parses and fails on its range, but 1e400 is too
  // large even for a double, so the parser itself refuses it. 4.0 and 1e1 have whole values but
  // are written as floating-point numbers, which Int does not take.
  const Case cases[] = {
      {"float", "2.5", ""},
      {"float", "1e300", "data/f.json: v: must lie between -10 and 10"},
      {"float", "1e400",
       "data/f.json: (document): not valid JSON ([json.exception.out_of_range.406] number "
       "overflow parsing '1e400')"},
      {"float", "-10.5", "data/f.json: v: must lie between -10 and 10"},
      {"float", "\"3\"", "data/f.json: v: must be a number"},
      {"float", "true", "data/f.json: v: must be a number"},
      {"int", "7", ""},
      {"int", "4294967300", "data/f.json: v: must lie between 1 and 16"},
      {"int", "18446744073709551615", "data/f.json: v: must lie between 1 and 16"},
      {"int", "-4294967292", "data/f.json: v: must lie between 1 and 16"},
      {"int", "0", "data/f.json: v: must lie between 1 and 16"},
      {"int", "4.0", "data/f.json: v: must be a whole number"},
      {"int", "1e1", "data/f.json: v: must be a whole number"},
      {"double", "1e300", ""},
      {"double", "-1e300", "data/f.json: v: must lie between 0 and 1e+300"},
      {"vec3", "[1, 2, 3]", ""},
      {"vec3", "[1, 2]", "data/f.json: v: must be a list of 3 numbers"},
      {"vec3", "[1, 2, 1e39]", "data/f.json: v[2]: must lie between -100 and 100"},
      {"text", "\"\"", "data/f.json: v: must not be empty"},
      {"text", "5", "data/f.json: v: must be a text"},
      {"list", "[1, 2, 3, 4]", "data/f.json: v: must hold at most 3 entries"},
      {"list", "{}", "data/f.json: v: must be a list"},
  };
  for (const Case& c : cases) {
    std::string kind = c.kind;
    std::string got = Failure(c.value, [&](const JsonReader& r, const JsonReader::Json& doc) {
      // The limits passed here are the ones quoted in the expected messages, so the two must be
      // changed together. For a list, the last two numbers bound how many entries it may hold.
      if (kind == "float") r.Float(doc, "v", "", -10, 10);
      if (kind == "int") r.Int(doc, "v", "", 1, 16);
      if (kind == "double") r.Double(doc, "v", "", 0, 1e300);
      if (kind == "vec3") r.Vec3(doc, "v", "", -100, 100);
      if (kind == "text") r.Text(doc, "v", "");
      if (kind == "list") r.Array(doc, "v", "", 0, 3);
    });
    EXPECT_EQ(got, c.problem) << c.kind << " " << c.value;
  }
}

TEST(JsonReader, DocumentsAndMembersFailNamingThePath) {
  JsonReader r("f.json");
  EXPECT_THROW(r.Parse("{"), JsonError);
  try {
    // The brackets balance, so this is valid JSON and the depth alone is the reason to refuse it.
    r.Parse(std::string(100, '[') + std::string(100, ']'));
    ADD_FAILURE();
  } catch (const JsonError& e) {
    EXPECT_STREQ(e.what(), "f.json: (document): nested deeper than 64 levels");
  }
  auto doc = r.Parse(R"({"a": {"b": [ {"c": null} ]}})");
  // The path argument names the parent and is used for messages, while the lookup is done in the
  // object passed first. The final 1 asks for at least one entry, which makes list[0] below valid.
  const auto& list = r.Array(r.Object(doc, "a", ""), "b", "a", 1);
  const auto& entry = r.ObjectAt(list[0], JsonReader::At("a.b", 0));
  EXPECT_FALSE(JsonReader::Has(entry, "c"));  // null counts as absent
  // The last argument is the value to use when the member is absent. Without one, an absent member
  // is an error, as the Text call below shows.
  EXPECT_FLOAT_EQ(r.Float(entry, "c", "a.b[0]", 0, 1, 0.5f), 0.5f);
  try {
    r.Text(entry, "d", "a.b[0]");
    ADD_FAILURE();
  } catch (const JsonError& e) {
    EXPECT_STREQ(e.what(), "f.json: a.b[0].d: is missing");
  }
  // The owner's own exception type.
  JsonReader own("g.json", &RaiseOwn);
  // Fail is called directly: the exception thrown must be the one RaiseOwn makes, not JsonError.
  EXPECT_THROW(own.Fail("x", "bad"), OwnError);
}

}  // namespace
