#include "game/locale/LocaleFormat.h"

#include <fmt/format.h>

#include "game/locale/NumberFormat.h"

namespace com::quennerbolt::morvantis {
namespace {

// Placeholder indexes from this on are refused (as .NET does). Widths are held far lower: no game
// text needs a column wider than this, and a hostile text cannot make one lookup build megabytes.
constexpr long kMaxIndex = 1000000;
constexpr long kMaxWidth = 10000;

[[noreturn]] void Malformed(std::string_view format, size_t at) {
  throw FormatError(fmt::format("malformed placeholder at {} in \"{}\"", at, format));
}

// Counts UTF-8 characters (continuation bytes do not count), for alignment.
size_t Characters(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

NumberCulture NumberCulture::ForLanguage(std::string_view lang) {
  NumberCulture culture;
  if (lang == "es" || lang == "pt") {
    culture.decimalSeparator = ",";
    culture.groupSeparator = ".";
  }
  if (lang == "es") culture.percentSpacing = "\u00a0";
  return culture;
}

std::string FormatParameter(const LocaleParameter& parameter, std::string_view formatString,
                            const NumberCulture& culture) {
  return std::visit(
      [&](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>)
          return v;  // a text ignores its format string
        else
          return number_format::Format(v, formatString, culture);
      },
      parameter.value());
}

namespace {

// One placeholder: "{INDEX[,[-]WIDTH][:FORMAT]}" (spaces allowed after the index and around the
// width).
struct Placeholder {
  long index = 0;
  bool leftAlign = false;
  long width = 0;
  std::string formatString;
};

// Digits at `i` as a number below `limit` (at least one digit).
long ReadNumber(std::string_view format, size_t& i, long limit, size_t start) {
  const size_t n = format.size();
  if (i >= n || !IsDigit(format[i])) Malformed(format, start);
  long value = 0;
  while (i < n && IsDigit(format[i])) {
    value = value * 10 + (format[i] - '0');
    if (value >= limit) Malformed(format, start);
    ++i;
  }
  return value;
}

// The format string after ':' up to the closing brace; "}}" stands for '}', "{{" for '{', and a
// lone '{' is not allowed.
std::string ReadFormatString(std::string_view format, size_t& i, size_t start) {
  const size_t n = format.size();
  std::string formatString;
  while (true) {
    if (i >= n) Malformed(format, start);
    if (format[i] == '}') {
      if (i + 1 < n && format[i + 1] == '}') {
        formatString += '}';
        i += 2;
        continue;
      }
      return formatString;
    }
    if (format[i] == '{') {
      if (i + 1 < n && format[i + 1] == '{') {
        formatString += '{';
        i += 2;
        continue;
      }
      Malformed(format, start);
    }
    formatString += format[i++];
  }
}

// Reads the placeholder that opens at `i` and moves `i` past its closing brace.
Placeholder ReadPlaceholder(std::string_view format, size_t& i) {
  const size_t n = format.size();
  const size_t start = i;
  Placeholder p;
  ++i;
  // Index: one or more digits, then optional spaces.
  p.index = ReadNumber(format, i, kMaxIndex, start);
  while (i < n && format[i] == ' ') ++i;
  // Alignment: ',' spaces, optional '-', digits, spaces.
  if (i < n && format[i] == ',') {
    ++i;
    while (i < n && format[i] == ' ') ++i;
    if (i < n && format[i] == '-') {
      p.leftAlign = true;
      ++i;
    }
    p.width = ReadNumber(format, i, kMaxWidth, start);
    while (i < n && format[i] == ' ') ++i;
  }
  if (i < n && format[i] == ':') {
    ++i;
    p.formatString = ReadFormatString(format, i, start);
  }
  if (i >= n || format[i] != '}') Malformed(format, start);
  ++i;
  return p;
}

}  // namespace

std::string FormatComposite(std::string_view format, const LocaleParameters& parameters,
                            const NumberCulture& culture) {
  std::string out;
  out.reserve(format.size() + 16);
  size_t i = 0;
  const size_t n = format.size();
  while (i < n) {
    char c = format[i];
    if (c == '}') {
      if (i + 1 < n && format[i + 1] == '}') {
        out += '}';
        i += 2;
        continue;
      }
      Malformed(format, i);
    }
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < n && format[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    const Placeholder p = ReadPlaceholder(format, i);
    if (static_cast<size_t>(p.index) >= parameters.size())
      throw FormatError(fmt::format("placeholder {{{}}} in \"{}\" but only {} parameter(s)",
                                    p.index, format, parameters.size()));
    std::string text =
        FormatParameter(parameters[static_cast<size_t>(p.index)], p.formatString, culture);
    size_t len = Characters(text);
    size_t pad = static_cast<size_t>(p.width) > len ? static_cast<size_t>(p.width) - len : 0;
    if (!p.leftAlign) out.append(pad, ' ');
    out += text;
    if (p.leftAlign) out.append(pad, ' ');
  }
  return out;
}

}  // namespace com::quennerbolt::morvantis
