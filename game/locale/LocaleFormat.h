#pragma once
// Composite formatting of localised texts, in the .NET manner: "{0}", "{1,5}", "{0,-8}",
// "{0:N0}", "{0:0.0}", with "{{" and "}}" for literal braces. A placeholder naming a parameter
// that was not given, or a malformed placeholder, throws FormatError.
//
// Parameters are texts, integers or floating-point numbers. Numbers are written with the
// separators of the text's language: "en" (and any unknown code) uses "1,234.5", "es" and "pt"
// use "1.234,5".
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace com::quennerbolt::morvantis {

// Formatting failed: a malformed placeholder, a placeholder beyond the parameters, or a format
// string the parameter's kind does not accept (".NET FormatException").
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One parameter of a localised text.
class LocaleParameter {
 public:
  using Value = std::variant<std::string, std::int64_t, std::uint64_t, float, double>;

  LocaleParameter(std::string text) : value_(std::move(text)) {}
  LocaleParameter(std::string_view text) : value_(std::string(text)) {}
  LocaleParameter(const char* text) : value_(std::string(text ? text : "")) {}
  template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
      LocaleParameter(T number) {
    if constexpr (std::is_signed_v<T>)
      value_ = static_cast<std::int64_t>(number);
    else
      value_ = static_cast<std::uint64_t>(number);
  }
  LocaleParameter(char c) : value_(std::string(1, c)) {}
  LocaleParameter(float number) : value_(number) {}
  LocaleParameter(double number) : value_(number) {}
  // "True" / "False", as .NET writes a boolean.
  LocaleParameter(bool flag) : value_(std::string(flag ? "True" : "False")) {}

  const Value& value() const { return value_; }

 private:
  Value value_;
};

// The parameters of one lookup: `{"Ann", 3, 0.5f}`, `{}` or a list of texts.
class LocaleParameters {
 public:
  LocaleParameters() = default;
  LocaleParameters(std::initializer_list<LocaleParameter> values) : values_(values) {}
  LocaleParameters(std::vector<LocaleParameter> values) : values_(std::move(values)) {}
  LocaleParameters(const std::vector<std::string>& texts) {
    values_.reserve(texts.size());
    for (const auto& t : texts) values_.emplace_back(t);
  }

  bool empty() const { return values_.empty(); }
  size_t size() const { return values_.size(); }
  const LocaleParameter& operator[](size_t i) const { return values_[i]; }
  auto begin() const { return values_.begin(); }
  auto end() const { return values_.end(); }

 private:
  std::vector<LocaleParameter> values_;
};

// Decimal and group separators of a language.
struct NumberCulture {
  std::string decimalSeparator = ".";
  std::string groupSeparator = ",";
  // The percent format puts this between the number and "%".
  std::string percentSpacing;

  static NumberCulture ForLanguage(std::string_view lang);
};

// Formats `format` with `parameters`. Throws FormatError.
std::string FormatComposite(std::string_view format, const LocaleParameters& parameters,
                            const NumberCulture& culture = {});

// The text form of one parameter under a format string ("" for the plain form). Throws FormatError.
std::string FormatParameter(const LocaleParameter& parameter, std::string_view formatString,
                            const NumberCulture& culture = {});

}  // namespace com::quennerbolt::morvantis
