// One headless frame of a match in play: the match logic, the physics steps and the bus.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/loop/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "game/board/CoinContainer.h"
#include "game/match/MatchController.h"
#include "game/match/Setting.h"
#include "game/scene/MatchScene.h"

namespace m = com::quennerbolt::morvantis;

namespace {

struct Match {
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<m::scene::MatchScene> scene;

  explicit Match(unsigned seed) {
    engine::Log::SetConsole(false);
    engine::Prefs::Use(std::make_unique<engine::MemoryPrefsStore>());
    m::Setting::Set(m::Setting::MatchTime, m::Setting::MatchTime.max);
    m::Setting::Set(m::Setting::AILevel, 3);
    engine::Random::InitState(seed);
    engine = std::make_unique<engine::Engine>();
    m::scene::MatchSceneOptions options;
    options.demo = true;
    options.demoLevel = 3;
    scene = std::make_unique<m::scene::MatchScene>(*engine, options);
    scene->match->PlayerCount = 1;
    scene->match->StartGame(false);
  }
  ~Match() {
    scene.reset();
    engine.reset();
  }
  engine::Rigidbody& Body() { return *scene->match->CurrentCoin()->Body; }
};

// Frames of `frame` real seconds while the coin is moving: whenever it has come to rest the coin
// is struck again (outside the timing) towards the far goal with a random spread.
void MatchFrameCoinMoving(benchmark::State& state, float frame) {
  Match match(42);
  long moving = 0, frames = 0;
  for (auto _ : state) {
    if (match.Body().IsSleeping()) {
      state.PauseTiming();
      auto& body = match.Body();
      engine::Vector3 dir{engine::Random::Range(-0.6f, 0.6f), 0,
                          engine::Random::value() < 0.5f ? -1.0f : 1.0f};
      body.AddForce(glm::normalize(dir) * engine::Random::Range(1.0f, 3.0f) * body.mass() * 4.0f,
                    engine::ForceMode::Impulse);
      state.ResumeTiming();
    }
    match.engine->Tick(frame);
    ++frames;
    if (!match.Body().IsSleeping()) ++moving;
  }
  state.counters["moving"] =
      frames ? static_cast<double>(moving) / static_cast<double>(frames) : 0.0;
}

void BM_MatchFrameCoinMoving_20ms(benchmark::State& state) { MatchFrameCoinMoving(state, 0.02f); }
void BM_MatchFrameCoinMoving_100ms(benchmark::State& state) { MatchFrameCoinMoving(state, 0.1f); }

// A whole match as the simulator plays it, both sides computer opponents, frames of 0.1 s.
void BM_MatchFramePlayedByComputers(benchmark::State& state) {
  auto match = std::make_unique<Match>(7);
  for (auto _ : state) {
    match->engine->Tick(0.1f);
    if (match->scene->match->turnController == m::TurnController::Ended) {
      state.PauseTiming();
      match = std::make_unique<Match>(static_cast<unsigned>(state.iterations()));
      state.ResumeTiming();
    }
  }
}

}  // namespace

BENCHMARK(BM_MatchFrameCoinMoving_20ms);
BENCHMARK(BM_MatchFrameCoinMoving_100ms);
BENCHMARK(BM_MatchFramePlayedByComputers);
