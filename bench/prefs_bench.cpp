// One write and one read of the preference store on its SQLite file in a temporary folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/match/Setting.h"

using com::quennerbolt::morvantis::Setting;

namespace {

// Puts the preferences on a fresh SQLite file for the life of one benchmark. mkdtemp rewrites the
// X's in place, so the path template must be a writable string.
struct TempStore {
  std::string dir;
  TempStore() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "morvantis-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    engine::Log::SetConsole(false);
    engine::Prefs::Use(std::make_unique<engine::SqlitePrefsStore>(dir + "/prefs.sqlite"));
  }
  ~TempStore() {
    // Another store takes over before the folder is deleted, so the preferences no longer use a
    // file inside it.
    engine::Prefs::Use(std::make_unique<engine::MemoryPrefsStore>());
    std::filesystem::remove_all(dir);
  }
};

void BM_PrefsSetInt(benchmark::State& state) {
  TempStore store;
  int v = 0;
  // The value grows on each pass, so no write repeats the previous number.
  for (auto _ : state) Setting::Set(Setting::Flicks, ++v);
}
BENCHMARK(BM_PrefsSetInt)->Unit(benchmark::kMicrosecond);

void BM_PrefsGetInt(benchmark::State& state) {
  TempStore store;
  // Stores a value first, so the timed reads look up a setting that has been written.
  Setting::Set(Setting::MatchTime, 5);
  for (auto _ : state) benchmark::DoNotOptimize(Setting::Get(Setting::MatchTime));
}
BENCHMARK(BM_PrefsGetInt)->Unit(benchmark::kNanosecond);

}  // namespace
