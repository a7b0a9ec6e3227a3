/*
 * Sets up the engine a test runs in, steps it by a fixed frame time and tears it down. Waiting is
 * counted in frames, not by a clock.
 */
#include "support/World.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/Random.h"

namespace testing_support {

World::World(float frameSeconds) : frame_(frameSeconds) {
  engine::Log::SetConsole(false);
  log_ = std::make_unique<engine::LogCapture>();
  engine::Prefs::Use(std::make_unique<engine::MemoryPrefsStore>());
  engine::Random::InitState(12345);
  engine_ = std::make_unique<engine::Engine>();
  input_ = std::make_unique<engine::ScriptedInput>(*engine_);
}

World::~World() {
  // The input was built on the engine, so it goes first.
  input_.reset();
  engine_.reset();
  log_.reset();
}

void World::RunFor(float seconds) {
  // Adding 0.5 rounds to the nearest frame: 1 second at 0.02 gives 50 even if the division lands
  // just under.
  int frames = static_cast<int>(seconds / frame_ + 0.5f);
  Frames(frames);
}

bool World::RunUntil(const std::function<bool()>& done, float maxSeconds) {
  int frames = static_cast<int>(maxSeconds / frame_ + 0.5f);
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    Frame();
  }
  // Checks once more, for the last frame's effect.
  return done();
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "morvantis-test-XXXXXX").string();
  char* made = mkdtemp(tmpl.data());
  path_ = made ? made : tmpl;
}
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace testing_support
