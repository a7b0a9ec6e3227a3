#pragma once
// The engine log: normal, warning and error lines. Every line goes to each registered sink;
// the console sink (stderr) is on by default and tests attach a LogCapture.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Normal = 0, Warning = 1, Error = 2 };

struct LogEntry {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(LogLevel, const std::string&)>;

  static void Info(std::string_view text) { Write(LogLevel::Normal, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  // Returns a handle for RemoveSink. Sinks may be called from any thread.
  static int AddSink(Sink sink);
  static void RemoveSink(int handle);
  // Console output (stderr). Normal lines are shown only when verbose is on.
  static void SetConsole(bool enabled, bool verbose = false);
};

// Collects every log line written while it lives. Thread-safe.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogEntry> Entries() const;
  // Number of lines whose text is exactly `text` (at any level, or at `level`).
  size_t Count(std::string_view text) const;
  size_t Count(LogLevel level, std::string_view text) const;
  // Number of lines whose text starts with `prefix`.
  size_t CountPrefix(std::string_view prefix) const;
  size_t CountLevel(LogLevel level) const;
  bool Contains(std::string_view text) const { return Count(text) > 0; }
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogEntry> entries_;
  int handle_;
};

}  // namespace engine
