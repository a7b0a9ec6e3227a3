#pragma once
// One command-line reader for every program: options are declared once, each with its value's
// name, its help line and its check, and the same declaration gives `--help`.
//
// Must: read every value whole (no "12abc" as 12, no "2.5" as 2), reject a number outside its
// stated range or one that is not finite, name the option and the reason in every error, and
// accept "--name VALUE" and "--name=VALUE" alike. `--help` (or -h) prints the help to standard
// output and exits 0; a bad option or value prints one line and a hint to standard error and
// exits 2. Assumes options start with "--" and programs take no positional arguments.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class CommandLine {
 public:
  /// `program` names the program in the help and in errors; `summary` is the help's first line.
  CommandLine(std::string program, std::string summary);

  /// An option without a value that sets `*out` to true.
  CommandLine& Flag(std::string name, std::string help, bool* out);
  /// An option whose value is a non-empty text.
  CommandLine& Text(std::string name, std::string value, std::string help, std::string* out);
  /// A whole number in [lo, hi].
  CommandLine& Integer(std::string name, std::string value, std::string help, std::int64_t lo,
                       std::int64_t hi, int* out);
  CommandLine& Integer(std::string name, std::string value, std::string help, std::int64_t lo,
                       std::int64_t hi, std::int64_t* out);
  /// A finite real number in [lo, hi].
  CommandLine& Real(std::string name, std::string value, std::string help, double lo, double hi,
                    double* out);
  CommandLine& Real(std::string name, std::string value, std::string help, double lo, double hi,
                    float* out);
  /// One of a fixed set of words.
  CommandLine& Choice(std::string name, std::vector<std::string> words, std::string help,
                      std::string* out);
  /// Any other value: `apply` returns the reason when the value is refused, nothing when taken.
  using Apply = std::function<std::optional<std::string>(std::string_view)>;
  CommandLine& Custom(std::string name, std::string value, std::string help, Apply apply);
  /// The option declared last must be given.
  CommandLine& Required();
  /// A paragraph printed after the options in the help.
  CommandLine& Epilogue(std::string text);

  struct Outcome {
    enum class Kind { Run, Help, Error } kind = Kind::Run;
    std::string message;  // the help text, or the error line
  };
  /// Reads the arguments into the declared outputs. Never exits.
  Outcome Parse(int argc, const char* const* argv) const;
  /// Parse, and on help or error print it and exit (0 or 2).
  void ParseOrExit(int argc, const char* const* argv) const;
  /// The help text: usage, summary, one line per option with its range and default.
  std::string Help() const;

  /// Reads `text` whole as a whole number in [lo, hi]: the reason when it is not one.
  static std::optional<std::string> ReadInteger(std::string_view text, std::int64_t lo,
                                                std::int64_t hi, std::int64_t& out);
  /// Reads `text` whole as a finite real number in [lo, hi]: the reason when it is not one.
  static std::optional<std::string> ReadReal(std::string_view text, double lo, double hi,
                                             double& out);
  /// Reads `text` as `count` whole numbers split by `separator` ("3,5", "1280x720"), each in
  /// [lo, hi].
  static std::optional<std::string> ReadIntegers(std::string_view text, char separator,
                                                 std::size_t count, std::int64_t lo,
                                                 std::int64_t hi, std::vector<std::int64_t>& out);
  /// Reads `text` as `count` real numbers split by `separator`, each in [lo, hi].
  static std::optional<std::string> ReadReals(std::string_view text, char separator,
                                              std::size_t count, double lo, double hi,
                                              std::vector<double>& out);

 private:
  struct Option {
    std::string name;
    std::string value;  // empty for a flag
    std::string help;
    Apply apply;
    bool required = false;
  };
  CommandLine& Add(Option option);
  const Option* Find(std::string_view name) const;

  std::string program_;
  std::string summary_;
  std::string epilogue_;
  std::vector<Option> options_;
};

}  // namespace engine
