// Composite formatting of localised texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "game/locale/LocaleFormat.h"

using namespace com::quennerbolt::morvantis;

namespace {

// Checks the complete text that FormatComposite returns for a table of formats, parameters and
// language codes. Each Case row becomes one run of the parameterised test, which turns the
// language code into a NumberCulture before it formats. One table covers placeholder syntax and
// alignment, the other covers numbers, and a separate plain test collects the inputs that must
// throw FormatError. The rows share no state, so their order does not matter.
struct Case {
  const char* format;
  // The value's type matters as well as its content: D3 turns the integer 7 into "007", while D
  // with 1.5 throws, and N2 leaves a text as it is.
  LocaleParameters parameters;
  // Decides the separators and the percent layout: 1234567 with N0 gives "1,234,567" for "en" and
  // "1.234.567" for "es".
  const char* lang;
  const char* expected;
};

class CompositeFormatting : public ::testing::TestWithParam<Case> {};

TEST_P(CompositeFormatting, WritesTheExpectedText) {
  const Case& c = GetParam();
  // The rows have no names of their own and are numbered by googletest, so the message carries the
  // format and the language to identify a failing one.
  EXPECT_EQ(FormatComposite(c.format, c.parameters, NumberCulture::ForLanguage(c.lang)), c.expected)
      << "format \"" << c.format << "\" in " << c.lang;
}

// The format string applies before the alignment: "{0 ,3:D2}" turns 7 into "07" and then pads it
// to " 07". A width is a minimum, so "longer" is not cut at width 1. In "{{{0}}}" the outer pairs
// are literal braces around the placeholder {0}, which gives "{7}".
INSTANTIATE_TEST_SUITE_P(
    Placeholders, CompositeFormatting,
    ::testing::Values(
        Case{"{0} wins!", {"Ana"}, "en", "Ana wins!"}, Case{"{1} - {0}", {"a", "b"}, "en", "b - a"},
        Case{"{0}{0}", {"x"}, "en", "xx"}, Case{"[{0,5}]", {"ab"}, "en", "[   ab]"},
        Case{"[{0,-5}]", {"ab"}, "en", "[ab   ]"}, Case{"[{0, 4}]", {7}, "en", "[   7]"},
        Case{"[{0 ,3:D2}]", {7}, "en", "[ 07]"}, Case{"[{0,1}]", {"longer"}, "en", "[longer]"},
        Case{"{0}", {std::vector<std::string>{"from a text list"}}, "en", "from a text list"},
        // alignment counts characters, not bytes
        Case{"[{0,4}]", {"ñu"}, "en", "[  ñu]"}, Case{"{{{0}}}", {7}, "en", "{7}"},
        Case{"{{0}} {0}", {1}, "en", "{0} 1"}, Case{"}}{{", {1}, "en", "}{"},
        Case{"{0:}", {12}, "en", "12"}, Case{"{0:N2}", {"text"}, "en", "text"},
        Case{"{0}", {true}, "en", "True"}, Case{"{0}", {'c'}, "en", "c"}));

// Rounding comes before grouping and before the sign: 999.96 with N1 becomes 1000.0 and then
// "1,000.0", and -0.001 with N2 loses its minus. The smallest int64 has no positive counterpart in
// its own type, so its digits cannot come from plain negation. In a custom pattern a comma after
// the last digit divides by 1000 (12345 gives "12"), and semicolons separate the positive,
// negative and zero sections.
INSTANTIATE_TEST_SUITE_P(
    Numbers, CompositeFormatting,
    ::testing::Values(
        // plain forms
        Case{"{0}", {1234567}, "en", "1234567"}, Case{"{0}", {-42}, "en", "-42"},
        Case{"{0}", {0.1f}, "en", "0.1"}, Case{"{0}", {0.1}, "en", "0.1"},
        Case{"{0}", {2.5}, "es", "2,5"}, Case{"{0}", {2.5f}, "pt", "2,5"},
        Case{"{0}", {123456789012345.0}, "en", "123456789012345"},
        Case{"{0}", {1e15}, "en", "1E+15"}, Case{"{0}", {0.0001}, "en", "0.0001"},
        Case{"{0}", {0.00001}, "en", "1E-05"},
        Case{"{0}", {std::numeric_limits<double>::quiet_NaN()}, "en", "NaN"},
        // standard format strings
        Case{"{0:N0}", {1234567}, "en", "1,234,567"}, Case{"{0:N0}", {1234567}, "es", "1.234.567"},
        Case{"{0:N0}", {999}, "en", "999"}, Case{"{0:N}", {1234.5}, "en", "1,234.50"},
        Case{"{0:N1}", {999.96}, "en", "1,000.0"},
        Case{"{0:N0}",
             {std::numeric_limits<std::int64_t>::min()},
             "en",
             "-9,223,372,036,854,775,808"},
        Case{"{0:N0}",
             {std::numeric_limits<std::uint64_t>::max()},
             "en",
             "18,446,744,073,709,551,615"},
        Case{"{0:N2}", {-0.001}, "en", "0.00"}, Case{"{0:F0}", {2.5}, "en", "3"},
        Case{"{0:F0}", {-2.5}, "en", "-3"},
        Case{"{0:F2}", {1.005}, "en", "1.00"},  // 1.005 is stored just below 1.005
        Case{"{0:F2}", {0.125}, "en", "0.13"},  // an exact half rounds away from zero
        Case{"{0:F1}", {3}, "en", "3.0"}, Case{"{0:F3}", {0.5f}, "pt", "0,500"},
        Case{"{0:D3}", {7}, "en", "007"}, Case{"{0:D3}", {-7}, "en", "-007"},
        Case{"{0:X}", {255}, "en", "FF"}, Case{"{0:x4}", {255}, "en", "00ff"},
        Case{"{0:P0}", {0.25}, "en", "25%"}, Case{"{0:P1}", {0.125f}, "pt", "12,5%"},
        Case{"{0:P0}", {0.25}, "es", "25\u00a0%"}, Case{"{0:E2}", {12345.0}, "en", "1.23E+004"},
        Case{"{0:e1}", {-0.00012}, "en", "-1.2e-004"}, Case{"{0:G3}", {12345}, "en", "1.23E+04"},
        Case{"{0:G3}", {0.0001234}, "en", "0.000123"}, Case{"{0:R}", {0.3}, "en", "0.3"},
        // custom patterns
        Case{"{0:0.0}", {3.14159}, "en", "3.1"}, Case{"{0:0.0}", {3.14159f}, "es", "3,1"},
        Case{"{0:0.0}", {2.25}, "en", "2.3"}, Case{"{0:0.0}", {7}, "en", "7.0"},
        Case{"{0:00}", {5}, "en", "05"}, Case{"{0:00}", {123}, "en", "123"},
        Case{"{0:00.00}", {-1.5}, "en", "-01.50"}, Case{"{0:#,##0}", {1234}, "en", "1,234"},
        Case{"{0:#,##0}", {12}, "en", "12"}, Case{"{0:#,##0}", {1234567}, "pt", "1.234.567"},
        Case{"{0:#,0.0}", {12345.67}, "en", "12,345.7"}, Case{"{0:0,}", {12345}, "en", "12"},
        Case{"{0:0%}", {0.5}, "en", "50%"}, Case{"{0:#.##}", {0.5}, "en", ".5"},
        Case{"{0:0.##}", {1}, "en", "1"}, Case{"{0:0.##}", {1.256}, "en", "1.26"},
        Case{"{0:+0;-0;zero}", {3}, "en", "+3"}, Case{"{0:+0;-0;zero}", {0}, "en", "zero"},
        Case{"{0:0.00;(0.00)}", {-1.5}, "en", "(1.50)"}, Case{"{0:'x'0}", {5}, "en", "x5"},
        Case{"{0:0\\#}", {5}, "en", "5#"}, Case{"{0:m/s 0.0}", {1.25f}, "en", "m/s 1.3"}));

TEST(CompositeFormattingFailures, AMalformedOrMissingPlaceholderThrows) {
  // A valid start does not save a format: in "{0} {2}" with two parameters the first placeholder
  // can be filled, but index 2 is past the last one, 1, so the whole call throws.
  const std::vector<std::pair<const char*, LocaleParameters>> cases = {
      {"{1}", {"one"}},         // beyond the parameters
      {"{0} {2}", {"a", "b"}},  // beyond the parameters
      {"{0", {"a"}},            // unterminated
      {"{0:N2", {1}},           // unterminated format string
      {"}", {"a"}},             // lone closing brace
      {"a } b", {"a"}},
      {"{}", {"a"}},  // no index
      {"{a}", {"a"}},
      {"{-1}", {"a"}},
      {"{ 0}", {"a"}},  // a space before the index
      {"{0,}", {"a"}},  // alignment without width
      {"{0,-}", {"a"}},
      {"{0;5}", {"a"}},
      {"{0:a{b}", {1}},      // a brace inside the format string
      {"{9999999}", {"a"}},  // index too large
      {"{0,10000}", {"a"}},  // width too large
      {"{0:D}", {1.5}},      // D is for integers only
      {"{0:X}", {1.5f}},
      {"{0:C}", {3}},       // no currency in a game
      {"{0:Q2}", {3}},      // unknown standard format
      {"{0:F100}", {3.0}},  // precision too large
  };
  // An exception of another type fails the row too. The loop goes on after a failure, so one run
  // reports every bad row.
  for (const auto& [format, parameters] : cases)
    EXPECT_THROW(FormatComposite(format, parameters), FormatError) << "format \"" << format << "\"";
}

}  // namespace
