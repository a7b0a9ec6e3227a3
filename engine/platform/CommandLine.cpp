/*
 * Turns option declarations into both a parser and a help text. Each typed declaration wraps a
 * reader and the caller's output pointer in a closure, and Add stores it in options_ in order of
 * declaration. Parse finds the option for each argument, hands the value to its closure, which
 * checks and stores it, and at the end looks for required options that were not given. Help walks
 * the same list, and ParseOrExit turns the outcome into output and an exit code. The closures keep
 * raw pointers, so the outputs must outlive parsing, and defaults must be in them before the
 * declaration because the help text copies them then.
 */
#include "engine/platform/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <fmt/format.h>

namespace engine {
namespace {

// Help texts start at this column; the option names stand to the left of it.
constexpr std::size_t kHelpColumn = 28;
constexpr std::size_t kHelpWidth = 100;

// "1", "0.25", "1e+06": the shortest text that reads back as the value.
std::string Shown(double v) { return fmt::format("{}", v); }

// " (LO to HI, default D)"; a default outside the range means the option is off unless given.
template <class T, class D>
std::string Range(T lo, T hi, D value) {
  // The bounds and the default have separate types because int and float outputs are declared with
  // 64-bit and double bounds. For 1 to 100 and a default of 0, the text is " (1 to 100)".
  std::string range = fmt::format(" ({} to {}", lo, hi);
  if (value >= lo && value <= hi) return range + fmt::format(", default {})", value);
  return range + ")";
}

// Control characters are written as \x1b and the like, so an argument echoed in an error cannot
// break the line or drive the terminal. Bytes from 0x80 up pass unchanged, which keeps UTF-8 text
// readable.
std::string Quoted(std::string_view text) {
  std::string s;
  s.reserve(text.size() + 2);
  s += '"';
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters
    // without this cast.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f)
      s += fmt::format("\\x{:02x}", u);
    else
      s += c;
  }
  s += '"';
  return s;
}

// Appends `text` to `out` broken into lines of at most kHelpWidth columns, every line but the
// first indented by `indent` (the first starts at that column too).
void Wrap(std::string& out, std::string_view text, std::size_t indent = kHelpColumn) {
  std::size_t column = indent;
  bool first = true;
  while (!text.empty()) {
    std::size_t space = text.find(' ');
    std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
    // The 1 is the space before the word: at column 90 a word of 9 ends at 100 and fits, one of 10
    // moves to the next line. The first word of a line is placed whatever its length, so a very
    // long word overflows instead of looping.
    if (!first && column + 1 + word.size() > kHelpWidth) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
      first = true;
    }
    if (!first) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    first = false;
  }
}

}  // namespace

CommandLine::CommandLine(std::string program, std::string summary)
    : program_(std::move(program)), summary_(std::move(summary)) {}

CommandLine& CommandLine::Add(Option option) {
  // A bad declaration is a mistake in the program, not in the user's input, so it throws instead
  // of becoming an Outcome. "--help" is refused because Parse handles it before any declared
  // option.
  if (option.name.rfind("--", 0) != 0 || option.name == "--help" || Find(option.name))
    throw std::logic_error(program_ + ": option " + option.name + " declared twice or misnamed");
  options_.push_back(std::move(option));
  return *this;
}

// The pointer leads into options_, so it holds only until the next Add.
const CommandLine::Option* CommandLine::Find(std::string_view name) const {
  for (const auto& o : options_)
    if (o.name == name) return &o;
  return nullptr;
}

CommandLine& CommandLine::Flag(std::string name, std::string help, bool* out) {
  // The empty value name is what marks a flag: Parse then takes no value for it.
  return Add({std::move(name), "", std::move(help), [out](std::string_view) {
                *out = true;
                return std::optional<std::string>{};
              }});
}

CommandLine& CommandLine::Text(std::string name, std::string value, std::string help,
                               std::string* out) {
  if (!out->empty()) help += " (default " + *out + ")";
  return Custom(std::move(name), std::move(value), std::move(help),
                [out](std::string_view v) -> std::optional<std::string> {
                  if (v.empty()) return "needs a value that is not empty";
                  *out = std::string(v);
                  return std::nullopt;
                });
}

CommandLine& CommandLine::Integer(std::string name, std::string value, std::string help,
                                  std::int64_t lo, std::int64_t hi, std::int64_t* out) {
  help += Range(lo, hi, *out);
  // Captured by copy, since the closure runs long after this call has returned; the copied `out`
  // still points to the caller's variable.
  return Custom(std::move(name), std::move(value), std::move(help),
                [=](std::string_view v) { return ReadInteger(v, lo, hi, *out); });
}

CommandLine& CommandLine::Integer(std::string name, std::string value, std::string help,
                                  std::int64_t lo, std::int64_t hi, int* out) {
  help += Range(lo, hi, *out);
  return Custom(std::move(name), std::move(value), std::move(help),
                [=](std::string_view v) -> std::optional<std::string> {
                  // Reads into 64 bits first, so a number too large for int is refused by the
                  // range and not cut short. This needs lo and hi to fit in an int themselves.
                  std::int64_t n = 0;
                  if (auto e = ReadInteger(v, lo, hi, n)) return e;
                  *out = static_cast<int>(n);
                  return std::nullopt;
                });
}

CommandLine& CommandLine::Real(std::string name, std::string value, std::string help, double lo,
                               double hi, double* out) {
  help += Range(lo, hi, *out);
  return Custom(std::move(name), std::move(value), std::move(help),
                [=](std::string_view v) { return ReadReal(v, lo, hi, *out); });
}

CommandLine& CommandLine::Real(std::string name, std::string value, std::string help, double lo,
                               double hi, float* out) {
  help += Range(lo, hi, *out);
  return Custom(std::move(name), std::move(value), std::move(help),
                [=](std::string_view v) -> std::optional<std::string> {
                  // The range is checked on the double, before the value is rounded to float.
                  double d = 0;
                  if (auto e = ReadReal(v, lo, hi, d)) return e;
                  *out = static_cast<float>(d);
                  return std::nullopt;
                });
}

CommandLine& CommandLine::Choice(std::string name, std::vector<std::string> words, std::string help,
                                 std::string* out) {
  std::string list;
  // Joins the words for reading: "a", "a or b", "a, b or c". The same list serves the help and the
  // error.
  for (std::size_t i = 0; i < words.size(); ++i)
    list += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
  help += " (" + list + (out->empty() ? "" : ", default " + *out) + ")";
  std::string value;
  // The value name shows the choices, as in "a|b|c".
  for (const auto& w : words) value += (value.empty() ? "" : "|") + w;
  return Custom(std::move(name), std::move(value), std::move(help),
                [=](std::string_view v) -> std::optional<std::string> {
                  // The match is exact, including case, and *out changes only when a word matches.
                  for (const auto& w : words)
                    if (v == w) {
                      *out = w;
                      return std::nullopt;
                    }
                  return "must be " + list;
                });
}

// `value` must not be empty for an option that takes one, because Parse would treat it as a flag
// and pass `apply` an empty text.
CommandLine& CommandLine::Custom(std::string name, std::string value, std::string help,
                                 Apply apply) {
  return Add({std::move(name), std::move(value), std::move(help), std::move(apply)});
}

// Acts on the last option in the list, so it has to follow that option's declaration directly.
// With no options yet it does nothing.
CommandLine& CommandLine::Required() {
  if (!options_.empty()) options_.back().required = true;
  return *this;
}

CommandLine& CommandLine::Epilogue(std::string text) {
  epilogue_ = std::move(text);
  return *this;
}

// Outputs are written as the arguments are read, so those before a bad one are already set when an
// error comes back. An option given twice is applied twice, and for the built-in kinds the later
// value stands.
CommandLine::Outcome CommandLine::Parse(int argc, const char* const* argv) const {
  using Kind = Outcome::Kind;
  auto fail = [&](std::string message) {
    return Outcome{Kind::Error, program_ + ": " + std::move(message)};
  };
  // A person who asks for the help gets it, whatever else the line holds.
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h")
      return {Kind::Help, Help()};
  std::vector<const Option*> seen;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    // Only the first '=' splits, so "--name=a=b" gives the value "a=b". An argument that does not
    // start with "--" is not split.
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    const Option* option = Find(name);
    if (!option) return fail(fmt::format("unknown option {}", Quoted(arg)));
    std::string_view value;
    if (option->value.empty()) {
      // "--flag=" is refused too: the inline value is present even though it is empty.
      if (inlineValue) return fail(std::string(name) + " takes no value");
    } else if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < argc) {
      // The next argument is taken whatever it looks like, so negative numbers work ("--x -5"),
      // and so is one that starts with "--". Advancing i keeps it from being read again as an
      // option.
      value = argv[++i];
    } else {
      return fail(std::string(name) + " needs a value (" + option->value + ")");
    }
    // A returned text is the reason for refusal; an empty optional means the value was taken.
    if (auto reason = option->apply(value)) {
      return fail(fmt::format("{} {}: {}", name, Quoted(value), *reason));
    }
    seen.push_back(option);
  }
  for (const auto& o : options_) {
    bool given = false;
    // Options are compared by address, which works because `seen` points into options_ and Parse
    // does not change that list.
    for (const Option* s : seen) given = given || s == &o;
    if (o.required && !given) return fail(o.name + " " + o.value + " is required");
  }
  return {};
}

// Returns only when the outcome is Run, so the code after the call can use the outputs.
void CommandLine::ParseOrExit(int argc, const char* const* argv) const {
  Outcome outcome = Parse(argc, argv);
  if (outcome.kind == Outcome::Kind::Help) {
    std::fputs(outcome.message.c_str(), stdout);
    std::fflush(stdout);
    std::exit(0);
  }
  if (outcome.kind == Outcome::Kind::Error) {
    std::fprintf(stderr, "%s\nTry \"%s --help\" for the options.\n", outcome.message.c_str(),
                 program_.c_str());
    std::exit(2);
  }
}

std::string CommandLine::Help() const {
  std::string out = "usage: " + program_;
  for (const auto& o : options_)
    if (o.required) out += " " + o.name + " " + o.value;
  out += " [options]\n";
  Wrap(out, summary_, 0);
  out += "\n\noptions:\n";
  auto line = [&](const std::string& left, const std::string& help) {
    out += "  " + left;
    // Two columns of indent and a gap of at least two must fit before the help column: 24
    // characters just do, 25 put the help on its own line. The test also keeps the unsigned
    // subtraction below from wrapping around.
    if (left.size() + 2 + 2 > kHelpColumn) {
      out += '\n';
      out.append(kHelpColumn, ' ');
    } else {
      out.append(kHelpColumn - 2 - left.size(), ' ');
    }
    Wrap(out, help);
    out += '\n';
  };
  for (const auto& o : options_)
    line(o.value.empty() ? o.name : o.name + " " + o.value,
         o.required ? o.help + " (required)" : o.help);
  line("--help, -h", "print this help and exit");
  if (!epilogue_.empty()) {
    out += '\n';
    Wrap(out, epilogue_, 0);
    out += '\n';
  }
  return out;
}

std::optional<std::string> CommandLine::ReadInteger(std::string_view text, std::int64_t lo,
                                                    std::int64_t hi, std::int64_t& out) {
  std::int64_t v = 0;
  const char* end = text.data() + text.size();
  // from_chars stops at the first character it cannot use, so "12abc" gives 12 with ptr short of
  // `end`, which the check below refuses. It skips no leading spaces and accepts no '+'.
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  auto range = fmt::format("a whole number from {} to {}", lo, hi);
  // Overflow is tested before v is used, because from_chars leaves v at 0 when the number does not
  // fit.
  if (ec == std::errc::result_out_of_range) return "is out of range: needs " + range;
  if (text.empty() || ec != std::errc{} || ptr != end) return "is not " + range;
  if (v < lo || v > hi) return "is out of range: needs " + range;
  // `out` is written only after every check, so a refused text leaves the default in place.
  out = v;
  return std::nullopt;
}

std::optional<std::string> CommandLine::ReadReal(std::string_view text, double lo, double hi,
                                                 double& out) {
  double v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  auto range = fmt::format("a number from {} to {}", Shown(lo), Shown(hi));
  // An overflowing number that was read whole passes this line, so that it gets the range message
  // and not "is not a number". The later check tests ec as well as v, since v need not hold the
  // overflowing value.
  if (text.empty() || (ec != std::errc{} && ec != std::errc::result_out_of_range) || ptr != end)
    return "is not " + range;
  // from_chars accepts "inf" and "nan". NaN compares false with both bounds, so the range check
  // alone would let it through.
  if (!std::isfinite(v)) return "is not a finite number: needs " + range;
  // Out of range of a double (1e999) or of the option (1e300): both are refused here.
  if (ec == std::errc::result_out_of_range || v < lo || v > hi)
    return "is out of range: needs " + range;
  out = v;
  return std::nullopt;
}

namespace {

// Splits `text` at `separator` into exactly `count` parts, each read by `read`.
template <class T, class Read>
std::optional<std::string> ReadList(std::string_view text, char separator, std::size_t count,
                                    std::vector<T>& out, Read read) {
  // n separators give n + 1 parts. "3,,5" has an empty middle part, which the integer and real
  // readers refuse.
  std::vector<std::string_view> parts;
  for (std::size_t cut; (cut = text.find(separator)) != std::string_view::npos;) {
    parts.push_back(text.substr(0, cut));
    text.remove_prefix(cut + 1);
  }
  parts.push_back(text);
  if (parts.size() != count)
    return fmt::format("needs {} values separated by \"{}\"", count, separator);
  // The values are collected aside, so one bad part leaves `out` as it was. Errors count parts
  // from 1.
  std::vector<T> values(count);
  for (std::size_t i = 0; i < count; ++i)
    if (auto e = read(parts[i], values[i])) return fmt::format("value {} {}", i + 1, *e);
  out = std::move(values);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CommandLine::ReadIntegers(std::string_view text, char separator,
                                                     std::size_t count, std::int64_t lo,
                                                     std::int64_t hi,
                                                     std::vector<std::int64_t>& out) {
  // "1280x720" with separator 'x' and count 2 gives 1280 and 720. Capturing by reference is fine
  // because ReadList calls the reader only before it returns.
  return ReadList<std::int64_t>(text, separator, count, out, [&](std::string_view t, auto& v) {
    return ReadInteger(t, lo, hi, v);
  });
}

std::optional<std::string> CommandLine::ReadReals(std::string_view text, char separator,
                                                  std::size_t count, double lo, double hi,
                                                  std::vector<double>& out) {
  // The separator must be a character the numbers do not use: '-' would cut "-5" into an empty
  // part and "5".
  return ReadList<double>(text, separator, count, out,
                          [&](std::string_view t, auto& v) { return ReadReal(t, lo, hi, v); });
}

}  // namespace engine
