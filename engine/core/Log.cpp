/*
 * Sends each log line to standard error and to the registered sinks, all held in one state behind
 * a mutex. LogCapture registers itself as a sink and stores what arrives under its own mutex, so
 * its counts can be read while other threads log.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>

namespace engine {
namespace {
struct LogState {
  std::mutex mutex;
  std::map<int, Log::Sink> sinks;
  int next = 1;
  bool console = true;
  bool verbose = false;
};
LogState& State() {
  static LogState* state = new LogState();  // never destroyed: threads may log during exit
  return *state;
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  auto& s = State();
  std::string line(text);
  std::vector<Sink> sinks;
  bool console, verbose;
  {
    // Sinks and settings are copied under the lock and used after it is released. A sink may
    // therefore log or add sinks itself, which would deadlock on this non-recursive mutex if it
    // were still held.
    std::lock_guard lock(s.mutex);
    sinks.reserve(s.sinks.size());
    for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    console = s.console;
    verbose = s.verbose;
  }
  // Normal lines reach the console only when verbose is set; sinks receive every level.
  if (console && (verbose || level != LogLevel::Normal)) {
    // Indexed by the level's numeric value, so the order must match LogLevel.
    static const char* names[] = {"", "warning: ", "error: "};
    std::fprintf(stderr, "%s%s\n", names[static_cast<int>(level)], line.c_str());
  }
  for (auto& sink : sinks) sink(level, line);
}

int Log::AddSink(Sink sink) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Handles count up from 1 and aren't reused, so an outdated one can't remove a newer sink.
  int id = s.next++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int handle) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(handle);
}

void Log::SetConsole(bool enabled, bool verbose) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.console = enabled;
  s.verbose = verbose;
}

LogCapture::LogCapture() {
  // The sink holds this object's address, so the destructor has to unregister it.
  handle_ = Log::AddSink([this](LogLevel level, const std::string& text) {
    std::lock_guard lock(mutex_);
    entries_.push_back({level, text});
  });
}

LogCapture::~LogCapture() { Log::RemoveSink(handle_); }

std::vector<LogEntry> LogCapture::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

size_t LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (auto& e : entries_) n += (e.text == text);
  return n;
}

size_t LogCapture::Count(LogLevel level, std::string_view text) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (auto& e : entries_) n += (e.level == level && e.text == text);
  return n;
}

size_t LogCapture::CountPrefix(std::string_view prefix) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  // substr stops at the end of a shorter text, which then doesn't match; an empty prefix counts
  // every entry.
  for (auto& e : entries_) n += (std::string_view(e.text).substr(0, prefix.size()) == prefix);
  return n;
}

size_t LogCapture::CountLevel(LogLevel level) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (auto& e : entries_) n += (e.level == level);
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace engine
