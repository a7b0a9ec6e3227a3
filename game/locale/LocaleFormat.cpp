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
    const size_t start = i;
    ++i;
    // Index: one or more digits, then optional spaces.
    if (i >= n || !IsDigit(format[i])) Malformed(format, start);
    long index = 0;
    while (i < n && IsDigit(format[i])) {
      index = index * 10 + (format[i] - '0');
      if (index >= kMaxIndex) Malformed(format, start);
      ++i;
    }
    while (i < n && format[i] == ' ') ++i;
    // Alignment: ',' spaces, optional '-', digits, spaces.
    bool leftAlign = false;
    long width = 0;
    if (i < n && format[i] == ',') {
      ++i;
      while (i < n && format[i] == ' ') ++i;
      if (i < n && format[i] == '-') {
        leftAlign = true;
        ++i;
      }
      if (i >= n || !IsDigit(format[i])) Malformed(format, start);
      while (i < n && IsDigit(format[i])) {
        width = width * 10 + (format[i] - '0');
        if (width >= kMaxWidth) Malformed(format, start);
        ++i;
      }
      while (i < n && format[i] == ' ') ++i;
    }
    // Format string: up to the closing brace; "}}" stands for '}', and '{' is not allowed.
    std::string formatString;
    if (i < n && format[i] == ':') {
      ++i;
      while (true) {
        if (i >= n) Malformed(format, start);
        if (format[i] == '}') {
          if (i + 1 < n && format[i + 1] == '}') {
            formatString += '}';
            i += 2;
            continue;
          }
          break;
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
    if (i >= n || format[i] != '}') Malformed(format, start);
    ++i;
    if (static_cast<size_t>(index) >= parameters.size())
      throw FormatError(fmt::format("placeholder {{{}}} in \"{}\" but only {} parameter(s)", index,
                                    format, parameters.size()));
    std::string text =
        FormatParameter(parameters[static_cast<size_t>(index)], formatString, culture);
    size_t len = Characters(text);
    size_t pad = static_cast<size_t>(width) > len ? static_cast<size_t>(width) - len : 0;
    if (!leftAlign) out.append(pad, ' ');
    out += text;
    if (leftAlign) out.append(pad, ' ');
  }
  return out;
}

}  // namespace com::quennerbolt::morvantis
