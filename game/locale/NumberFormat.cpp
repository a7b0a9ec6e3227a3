/*
 * Turns integers and floating-point values into text from a format string and a culture's
 * separators. Each finite value first becomes a sign, a digit string and a power-of-ten scale, so
 * rounding and layout work on decimal text and not on binary arithmetic. Dispatch then picks a
 * standard form, or hands the string to Custom, which chooses a section for ApplySection to lay
 * out. Floating-point values with a format string carry two expansions: the exact one for forms
 * that round to a precision, the shortest for the plain forms. Layout helpers that round take
 * their digits by value, so the caller's stay whole.
 */
#include "game/locale/NumberFormat.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

namespace com::quennerbolt::morvantis::number_format {
namespace {

// Precisions above this are refused.
constexpr int kMaxPrecision = 99;

// A number as decimal digits: value = 0.d1d2d3… × 10^scale. No leading or trailing zeros in
// `digits`; zero has no digits.
struct Digits {
  bool negative = false;
  std::string digits;
  // Counts the digits before the decimal point; negative when zeros follow the point. 123.45 is
  // "12345" with scale 3, and 0.05 is "5" with scale -1.
  int scale = 0;

  bool zero() const { return digits.empty(); }
};

// Being noreturn, it can end the default branch of Dispatch, which otherwise has to return a
// string.
[[noreturn]] void Invalid(std::string_view format) {
  throw FormatError(fmt::format("format string \"{}\" is not valid for this value", format));
}

// Restores the rule on `digits` after parsing or rounding. A leading zero removed lowers the scale
// by one, a trailing zero does not: "00120" with scale 5 becomes "12" with scale 3. The sign
// stays, even on zero.
void Trim(Digits& d) {
  size_t first = d.digits.find_first_not_of('0');
  if (first == std::string::npos) {
    d.digits.clear();
    d.scale = 0;
    return;
  }
  d.digits.erase(0, first);
  d.scale -= static_cast<int>(first);
  size_t last = d.digits.find_last_not_of('0');
  d.digits.erase(last + 1);
}

// Parses "[-]ddd[.ddd][e[+-]dd]", the forms fmt writes.
Digits Parse(std::string_view text) {
  Digits d;
  size_t i = 0;
  if (i < text.size() && text[i] == '-') {
    d.negative = true;
    ++i;
  }
  int intDigits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      d.digits += c;
      if (!point) ++intDigits;
    } else if (c == '.') {
      point = true;
    } else {
      break;
    }
  }
  int exponent = 0;
  // atoi accepts the '+' that may follow the 'e', but needs a terminated string, hence the copy.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    exponent = std::atoi(std::string(text.substr(i + 1)).c_str());
  // "1.25e+02" has one integer digit and exponent 2, so the scale is 3: 0.125 × 10^3.
  d.scale = intDigits + exponent;
  Trim(d);
  return d;
}

Digits FromInteger(std::int64_t v) {
  Digits d;
  d.negative = v < 0;
  // The magnitude of the most negative value does not fit: go through unsigned.
  std::uint64_t magnitude =
      d.negative ? (~static_cast<std::uint64_t>(v) + 1) : static_cast<std::uint64_t>(v);
  d.digits = fmt::format("{}", magnitude);
  // With no point in the text the length is the scale: 1200 has scale 4, and Trim then leaves "12"
  // with scale 4.
  d.scale = static_cast<int>(d.digits.size());
  Trim(d);
  return d;
}

Digits FromUnsigned(std::uint64_t v) {
  Digits d;
  d.digits = fmt::format("{}", v);
  d.scale = static_cast<int>(d.digits.size());
  Trim(d);
  return d;
}

// Every digit of the exact binary value (a double has at most 767 significant digits).
Digits Exact(double v) { return Parse(fmt::format("{:.780e}", v)); }
// The fewest digits that read back as the same value.
Digits Shortest(double v) { return Parse(fmt::format("{}", v)); }
// Needs its own overload: 0.1f widened to double would print as 0.10000000149011612 instead of
// 0.1.
Digits Shortest(float v) { return Parse(fmt::format("{}", v)); }

// Keeps `count` digits (counted from the first digit; may be zero or negative), rounding half away
// from zero on the digits given.
void RoundDigits(Digits& d, int count) {
  if (d.zero()) return;
  // The rounding place lies above the first digit's neighbour, so the value is under half a unit:
  // 0.04 to no decimals has count -1 and becomes zero.
  if (count < 0) {
    d.digits.clear();
    d.scale = 0;
    return;
  }
  if (static_cast<size_t>(count) >= d.digits.size()) return;
  bool up = d.digits[static_cast<size_t>(count)] >= '5';
  d.digits.resize(static_cast<size_t>(count));
  if (up) {
    int i = count - 1;
    while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
      d.digits[static_cast<size_t>(i)] = '0';
      --i;
    }
    // Either all kept digits were nines or none was kept. 9.99 to one decimal keeps "99", turns it
    // to "00", then to "100" with scale 2, which is 10. With count 0, 0.5 becomes "1" with scale
    // 1.
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.scale;
    } else {
      ++d.digits[static_cast<size_t>(i)];
    }
  }
  Trim(d);
  if (d.zero()) d.scale = 0;
}

// Rounds to `decimals` digits after the point.
void RoundDecimals(Digits& d, int decimals) {
  if (d.zero()) return;
  // The scale is the number of digits before the point, so 123.456 to two decimals keeps 3 + 2 = 5
  // digits.
  RoundDigits(d, d.scale + decimals);
}

std::string IntegerPart(const Digits& d) {
  if (d.scale <= 0) return "0";
  std::string s =
      d.digits.substr(0, std::min<size_t>(d.digits.size(), static_cast<size_t>(d.scale)));
  // Puts back the trailing zeros that Trim removed: "12" with scale 4 gives "1200".
  s.append(static_cast<size_t>(d.scale) - s.size(), '0');
  return s;
}

std::string FractionPart(const Digits& d, int decimals) {
  std::string s;
  for (int k = 0; k < decimals; ++k) {
    int idx = d.scale + k;  // digit index in `digits`
    s += (idx >= 0 && static_cast<size_t>(idx) < d.digits.size())
             ? d.digits[static_cast<size_t>(idx)]
             : '0';
  }
  return s;
}

// Takes bare digits, with the sign added by the caller. A separator follows a digit when a nonzero
// multiple of three digits is still to come: in "1234567" after the 1 and the 4.
std::string Group(const std::string& integer, const std::string& separator) {
  std::string out;
  size_t n = integer.size();
  for (size_t i = 0; i < n; ++i) {
    out += integer[i];
    size_t left = n - i - 1;
    if (left > 0 && left % 3 == 0) out += separator;
  }
  return out;
}

// Only a result that is not all zeros carries a minus sign ("-0.00" reads oddly in a game).
std::string Sign(const Digits& d) { return d.negative && !d.zero() ? "-" : ""; }

std::string Fixed(Digits d, int decimals, bool grouped, const NumberCulture& culture) {
  // Must come before Sign, so that -0.001 to two decimals is already zero and prints without a
  // minus. Rounding sees the exact digits: 2.675 is stored slightly below that, so two decimals
  // give 2.67.
  RoundDecimals(d, decimals);
  std::string integer = IntegerPart(d);
  std::string out = Sign(d) + (grouped ? Group(integer, culture.groupSeparator) : integer);
  if (decimals > 0) out += culture.decimalSeparator + FractionPart(d, decimals);
  return out;
}

std::string ExponentText(int exponent, char letter, int minDigits, bool plusSign) {
  std::string digits = fmt::format("{}", std::abs(exponent));
  if (digits.size() < static_cast<size_t>(minDigits))
    digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
  std::string sign = exponent < 0 ? "-" : (plusSign ? "+" : "");
  return std::string(1, letter) + sign + digits;
}

std::string Scientific(Digits d, int decimals, char letter, const NumberCulture& culture) {
  // One digit stands before the point, hence the + 1. The exponent is read after rounding because
  // a carry can raise it: 9.99 to one decimal becomes 1.0 with exponent 1, written "1.0E+001".
  RoundDigits(d, decimals + 1);
  int exponent = d.zero() ? 0 : d.scale - 1;
  std::string mantissa(1, d.zero() ? '0' : d.digits[0]);
  if (decimals > 0) {
    mantissa += culture.decimalSeparator;
    for (int k = 1; k <= decimals; ++k)
      mantissa += static_cast<size_t>(k) < d.digits.size() ? d.digits[static_cast<size_t>(k)] : '0';
  }
  return Sign(d) + mantissa + ExponentText(exponent, letter, 3, true);
}

// The general form: fixed notation unless the exponent is -5 or below, or at least `limit`;
// trailing zeros dropped.
std::string General(Digits d, int significant, int limit, char letter,
                    const NumberCulture& culture) {
  // Zero for `significant` keeps all the digits. Rounding comes before the choice of notation:
  // 999.6 to three digits becomes 1000, whose exponent 3 reaches a limit of 3 and gives "1E+03".
  if (significant > 0) RoundDigits(d, significant);
  if (d.zero()) return "0";
  int exponent = d.scale - 1;
  std::string out = Sign(d);
  if (exponent > -5 && exponent < limit) {
    out += IntegerPart(d);
    // Digits beyond the scale form the fraction. For 0.0001 (one digit, scale -3) that is 1 + 3 =
    // 4 places, leading zeros included.
    if (static_cast<int>(d.digits.size()) > d.scale)
      out +=
          culture.decimalSeparator + FractionPart(d, static_cast<int>(d.digits.size()) - d.scale);
  } else {
    out += d.digits[0];
    if (d.digits.size() > 1) out += culture.decimalSeparator + d.digits.substr(1);
    out += ExponentText(exponent, letter, 2, true);
  }
  return out;
}

// Works on the raw bits, so -1 as a 64-bit integer gives sixteen F digits. `width` pads with zeros
// and never cuts.
std::string Hex(std::uint64_t v, int width, bool upper) {
  std::string s = upper ? fmt::format("{:X}", v) : fmt::format("{:x}", v);
  if (s.size() < static_cast<size_t>(width))
    s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  return s;
}

// ---- custom patterns ("0.0", "#,##0", "00", "0%", "positive;negative;zero") ----

std::vector<std::string> Sections(std::string_view format) {
  // Starts with one section, so sections[0] exists even for an empty format. Escapes and quotes
  // are copied with their marks, because Analyse and ApplySection interpret them again; a ';'
  // inside them does not split.
  std::vector<std::string> sections(1);
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '\\' && i + 1 < format.size()) {
      sections.back() += c;
      sections.back() += format[++i];
    } else if (c == '\'' || c == '"') {
      size_t end = format.find(c, i + 1);
      // An unclosed quote runs to the end of the format.
      if (end == std::string_view::npos) end = format.size() - 1;
      sections.back() += format.substr(i, end - i + 1);
      i = end;
    } else if (c == ';') {
      if (sections.size() == 3) break;  // a fourth section is ignored
      sections.emplace_back();
    } else {
      sections.back() += c;
    }
  }
  return sections;
}

// What one section asks for, counted before any output. "#,##0.0#" has 4 integer placeholders,
// minInteger 1, decimals 2, minDecimals 1, and is grouped.
struct Pattern {
  int integerPlaceholders = 0;
  int minInteger = 0;   // placeholders from the first '0' to the point
  int decimals = 0;     // placeholders after the point
  int minDecimals = 0;  // up to the last '0' after the point
  bool grouped = false;
  int scale = 0;  // powers of ten: +2 per '%', -3 per scaling comma
  bool hasPlaceholder = false;
};

Pattern Analyse(const std::string& section) {
  Pattern p;
  bool afterPoint = false;
  int firstZero = -1;  // index among integer placeholders
  int pendingCommas = 0;
  for (size_t i = 0; i < section.size(); ++i) {
    char c = section[i];
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c == '\'' || c == '"') {
      size_t end = section.find(c, i + 1);
      i = end == std::string::npos ? section.size() : end;
      continue;
    }
    if (c == '0' || c == '#') {
      p.hasPlaceholder = true;
      if (afterPoint) {
        ++p.decimals;
        if (c == '0') p.minDecimals = p.decimals;
      } else {
        // A comma groups only between integer placeholders. Commas left pending at the point or at
        // the end of the section scale instead: "0,," gives -6, so 5000000 prints as "5".
        if (pendingCommas > 0 && p.integerPlaceholders > 0) p.grouped = true;
        pendingCommas = 0;
        if (c == '0' && firstZero < 0) firstZero = p.integerPlaceholders;
        ++p.integerPlaceholders;
      }
    } else if (c == ',') {
      if (!afterPoint) ++pendingCommas;
    } else if (c == '.') {
      if (!afterPoint) {
        p.scale -= 3 * pendingCommas;
        pendingCommas = 0;
        afterPoint = true;
      }
    } else if (c == '%') {
      p.scale += 2;
    }
  }
  if (!afterPoint) p.scale -= 3 * pendingCommas;
  if (firstZero >= 0) p.minInteger = p.integerPlaceholders - firstZero;
  return p;
}

std::string ApplySection(const std::string& section, Digits d, bool withSign,
                         const NumberCulture& culture) {
  Pattern p = Analyse(section);
  // Zero has to keep scale 0, or IntegerPart would write a zero for each place. For "0%", 0.256
  // moves from scale 0 to 2 and rounds to 26.
  if (!d.zero()) d.scale += p.scale;
  RoundDecimals(d, p.decimals);

  // Below one there are no integer digits, so "#.0" writes 0.5 as ".5"; with "0.0", minInteger
  // puts the zero back.
  std::string integer = d.scale > 0 ? IntegerPart(d) : "";
  if (integer.size() < static_cast<size_t>(p.minInteger))
    integer.insert(0, static_cast<size_t>(p.minInteger) - integer.size(), '0');
  std::string fraction = FractionPart(d, p.decimals);
  // Drops only zeros that fall on '#' places: 1.5 under "0.0#" has fraction "50", cut to "5".
  while (fraction.size() > static_cast<size_t>(p.minDecimals) && fraction.back() == '0')
    fraction.pop_back();

  std::string out = withSign ? Sign(d) : "";
  int remaining = p.integerPlaceholders;  // integer placeholders not yet reached
  size_t emitted = 0;                     // integer digits written
  int fractionIndex = 0;
  bool afterPoint = false;
  auto emitDigit = [&](size_t index) {
    out += integer[index];
    ++emitted;
    size_t left = integer.size() - index - 1;
    if (p.grouped && left > 0 && left % 3 == 0) out += culture.groupSeparator;
  };
  for (size_t i = 0; i < section.size(); ++i) {
    char c = section[i];
    if (c == '\\') {
      if (i + 1 < section.size()) out += section[++i];
      continue;
    }
    if (c == '\'' || c == '"') {
      size_t end = section.find(c, i + 1);
      if (end == std::string::npos) end = section.size();
      out += section.substr(i + 1, end - i - 1);
      i = end;
      continue;
    }
    if ((c == '0' || c == '#') && !afterPoint) {
      if (remaining == p.integerPlaceholders) {
        // The first placeholder also takes every digit the pattern has no room for.
        while (integer.size() - emitted > static_cast<size_t>(remaining)) emitDigit(emitted);
      }
      // While fewer digits than placeholders are left, a placeholder writes nothing. For 5 under
      // "##0" the first two are skipped and the last takes the digit.
      if (integer.size() - emitted == static_cast<size_t>(remaining) && emitted < integer.size())
        emitDigit(emitted);
      --remaining;
    } else if ((c == '0' || c == '#') && afterPoint) {
      if (static_cast<size_t>(fractionIndex) < fraction.size())
        out += fraction[static_cast<size_t>(fractionIndex)];
      ++fractionIndex;
    } else if (c == '.') {
      if (!afterPoint) {
        afterPoint = true;
        // "0.##" writes 3 as "3", with no dangling separator.
        if (!fraction.empty()) out += culture.decimalSeparator;
      } else {
        out += c;
      }
    } else if (c == ',') {
      // grouping or scaling, handled above
    } else {
      out += c;
    }
  }
  return out;
}

std::string Custom(const Digits& d, std::string_view format, const NumberCulture& culture) {
  auto sections = Sections(format);
  if (d.zero() && sections.size() == 3 && !sections[2].empty())
    return ApplySection(sections[2], d, false, culture);
  if (d.negative && sections.size() >= 2 && !sections[1].empty()) {
    // The negative section supplies its own marks: -5 under "0;(0)" gives "(5)". If that section
    // is empty, the first one is used with a minus sign.
    Digits magnitude = d;
    magnitude.negative = false;
    return ApplySection(sections[1], magnitude, false, culture);
  }
  return ApplySection(sections[0], d, true, culture);
}

enum class Kind { Integer, Float, Double };

// A standard format string is one letter and an optional precision (digits only); a precision
// above kMaxPrecision is refused.
bool Standard(std::string_view format, char& letter, int& precision) {
  if (format.empty() || !std::isalpha(static_cast<unsigned char>(format[0]))) return false;
  // -1 means that no precision was given, and each letter applies its own default.
  precision = -1;
  for (size_t i = 1; i < format.size(); ++i)
    if (format[i] < '0' || format[i] > '9') return false;
  if (format.size() > 1) {
    precision = 0;
    for (size_t i = 1; i < format.size(); ++i) {
      precision = precision * 10 + (format[i] - '0');
      // Checked after each digit, so a long run of digits is refused before the int can overflow.
      if (precision > kMaxPrecision) Invalid(format);
    }
  }
  letter = format[0];
  return true;
}

std::string Dispatch(const Digits& exactDigits, const Digits& shortest, Kind kind,
                     std::uint64_t rawBits, std::string_view format, const NumberCulture& culture) {
  const int generalLimit = kind == Kind::Float ? 7 : 15;
  if (format.empty()) {
    // A 64-bit integer has at most 20 digits, so the limit of 1000 keeps it out of scientific
    // notation.
    if (kind == Kind::Integer) return General(exactDigits, 0, 1000, 'E', culture);
    return General(shortest, 0, generalLimit, 'E', culture);
  }
  char letter;
  int precision;
  if (!Standard(format, letter, precision)) return Custom(exactDigits, format, culture);
  switch (letter) {
    case 'D':
    case 'd': {
      if (kind != Kind::Integer) Invalid(format);
      std::string s = IntegerPart(exactDigits);
      // The precision counts digits without the sign: "D5" writes -42 as "-00042". A missing
      // precision, -1, must become 0 before the cast to an unsigned size.
      if (s.size() < static_cast<size_t>(std::max(precision, 0)))
        s.insert(0, static_cast<size_t>(precision) - s.size(), '0');
      return Sign(exactDigits) + s;
    }
    case 'X':
    case 'x':
      if (kind != Kind::Integer) Invalid(format);
      return Hex(rawBits, std::max(precision, 0), letter == 'X');
    case 'F':
    case 'f':
      return Fixed(exactDigits, precision < 0 ? 2 : precision, false, culture);
    case 'N':
    case 'n':
      return Fixed(exactDigits, precision < 0 ? 2 : precision, true, culture);
    case 'P':
    case 'p': {
      Digits d = exactDigits;
      // Shifting the scale multiplies by 100 without a binary rounding error. A zero with scale 2
      // would print its integer part as "00".
      if (!d.zero()) d.scale += 2;
      return Fixed(d, precision < 0 ? 2 : precision, true, culture) + culture.percentSpacing + "%";
    }
    case 'E':
    case 'e':
      return Scientific(exactDigits, precision < 0 ? 6 : precision, letter, culture);
    case 'G':
    case 'g': {
      char e = letter == 'g' ? 'e' : 'E';
      if (precision <= 0) {
        if (kind == Kind::Integer) return General(exactDigits, 0, 1000, e, culture);
        return General(shortest, 0, generalLimit, e, culture);
      }
      // The precision is both the digit count and the exponent limit: "G3" writes 1234 as
      // "1.23E+03".
      return General(exactDigits, precision, precision, e, culture);
    }
    case 'R':
    case 'r':
      if (kind == Kind::Integer) return General(exactDigits, 0, 1000, 'E', culture);
      return General(shortest, 0, generalLimit, 'E', culture);
    default:
      Invalid(format);
  }
}

std::string NonFinite(double v) {
  // NaN compares false with everything, so without this test it would come out as positive
  // infinity.
  if (std::isnan(v)) return "NaN";
  return v < 0 ? "-\u221e" : "\u221e";
}

}  // namespace

std::string Format(std::int64_t value, std::string_view format, const NumberCulture& culture) {
  Digits d = FromInteger(value);
  // An integer's exact digits serve as its shortest ones too; the cast keeps the two's complement
  // bits for Hex.
  return Dispatch(d, d, Kind::Integer, static_cast<std::uint64_t>(value), format, culture);
}

std::string Format(std::uint64_t value, std::string_view format, const NumberCulture& culture) {
  Digits d = FromUnsigned(value);
  return Dispatch(d, d, Kind::Integer, value, format, culture);
}

std::string Format(float value, std::string_view format, const NumberCulture& culture) {
  if (!std::isfinite(value)) return NonFinite(value);
  // The plain form needs only the shortest digits; the exact expansion is dear.
  if (format.empty()) return General(Shortest(value), 0, 7, 'E', culture);
  // Widening a float to double is exact, so Exact yields the float's own value. The raw bits are 0
  // because 'X' is refused for this kind before they are read.
  return Dispatch(Exact(static_cast<double>(value)), Shortest(value), Kind::Float, 0, format,
                  culture);
}

std::string Format(double value, std::string_view format, const NumberCulture& culture) {
  if (!std::isfinite(value)) return NonFinite(value);
  if (format.empty()) return General(Shortest(value), 0, 15, 'E', culture);
  return Dispatch(Exact(value), Shortest(value), Kind::Double, 0, format, culture);
}

}  // namespace com::quennerbolt::morvantis::number_format
