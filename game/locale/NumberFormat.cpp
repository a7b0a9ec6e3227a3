#include "game/locale/NumberFormat.h"

#include <fmt/format.h>

namespace com::quennerbolt::morvantis::number_format {

std::string Format(std::int64_t value, std::string_view format, const NumberCulture& culture) {
  return fmt::format("{}", value);
}
std::string Format(std::uint64_t value, std::string_view format, const NumberCulture& culture) {
  return fmt::format("{}", value);
}
std::string Format(float value, std::string_view format, const NumberCulture& culture) {
  return fmt::format("{}", value);
}
std::string Format(double value, std::string_view format, const NumberCulture& culture) {
  return fmt::format("{}", value);
}

}  // namespace com::quennerbolt::morvantis::number_format
