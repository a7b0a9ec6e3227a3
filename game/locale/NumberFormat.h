#pragma once
// .NET-style number formatting for localised texts: the standard format strings
// (D, E, F, G, N, P, R, X with an optional precision) and custom patterns such as "0.0", "#,##0",
// "00" or "0%". Throws FormatError for a format string the number's kind does not accept.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/locale/LocaleFormat.h"

namespace com::quennerbolt::morvantis::number_format {

std::string Format(std::int64_t value, std::string_view format, const NumberCulture& culture);
std::string Format(std::uint64_t value, std::string_view format, const NumberCulture& culture);
std::string Format(float value, std::string_view format, const NumberCulture& culture);
std::string Format(double value, std::string_view format, const NumberCulture& culture);

}  // namespace com::quennerbolt::morvantis::number_format
