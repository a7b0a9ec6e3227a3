/*
 * Plays the chosen challenges one after the other, each run in an engine and scene of its own, and
 * prints a JSON line per run and a closing summary. RunChallengeSimulation picks the challenges
 * from the authored list, derives a seed for each run and collects the results. PlayRun builds the
 * scene, ticks it until the challenge ends or the time limit is reached, and submits the points.
 * The data folder has to be set before the first run, because the stored best scores come from
 * there.
 */
#include "app/sim/ChallengeSim.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/challenge/ChallengeController.h"
#include "game/challenge/ChallengeDescription.h"
#include "game/challenge/ChallengeScene.h"
#include "game/challenge/ChallengeScores.h"
#include "game/challenge/ChallengeState.h"
#include "game/events/EventQueue.h"

namespace sim {

namespace m = com::quennerbolt::morvantis;

namespace {

// What one run leaves behind once its engine is gone. `goals` counts the scoring events, not their
// points, and `best` is the stored best after this run, which may come from an earlier one.
struct Run {
  int points = 0;
  int goals = 0;
  int best = 0;
  bool newBest = false;
  bool ended = false;
  double gameSeconds = 0;
};

// One run of `challenge` in a fresh engine.
Run PlayRun(const SimOptions& sim, const ChallengeOptions& o,
            const m::ChallengeDescription& challenge, unsigned seed) {
  Run r;
  // Each run gets an empty in-memory preference store, so no preference written in one run can
  // change the next.
  engine::Prefs::Use(std::make_unique<engine::MemoryPrefsStore>());
  // Seeded before the engine and scene are built, so that random numbers drawn while building them
  // repeat too.
  engine::Random::InitState(seed);
  engine::Engine engine;
  m::scene::ChallengeSceneOptions options;
  options.cpuLevel = static_cast<float>(o.level);
  m::scene::ChallengeScene built(engine, options);
  built.Choose(challenge);
  bool over = false;
  // The handlers are attached before StartChallenge, so that nothing it raises is missed. They
  // refer to locals of this function, which are declared before the scene and so outlive it.
  built.challenge->OnPointsScored += [&](int32_t) { ++r.goals; };
  built.challenge->OnChallengeEnded += [&] { over = true; };
  built.challenge->StartChallenge();
  // Time bonuses lengthen a run; an hour of game time is far beyond any authored challenge.
  while (!over && engine::Time::timeAsDouble() < 3600) {
    engine.Tick(sim.frame);
    // The frame's coin records reach the challenge (its trick bonus) before the next frame,
    // however busy the machine: the same seed gives the same points.
    built.bus->WaitUntilIdle(5);
  }
  r.ended = over;
  r.gameSeconds = engine::Time::timeAsDouble();
  // Points stay 0 when there is no current challenge state.
  if (auto* state = built.challenge->CurrentChallenge()) r.points = state->Points;
  // The && keeps an unfinished run from being submitted, so it can never become a stored best.
  // Best is read afterwards and so takes this run into account.
  r.newBest = r.ended && built.scores->Submit(challenge.id, r.points);
  r.best = built.scores->Best(challenge.id);
  // Lets the bus finish its events while the scene and engine still exist; both are destroyed on
  // return.
  built.bus->WaitUntilIdle();
  return r;
}

}  // namespace

void AddChallengeOptions(engine::CommandLine& cli, ChallengeOptions& o) {
  cli.Custom("--challenge", "ID|all",
             "instead of matches, play challenge ID (or every challenge) with the computer's aim "
             "as the player",
             [&o](std::string_view v) -> std::optional<std::string> {
               // "all" is tested first and never read as a number. ReadInteger gives back a value
               // on failure, hence the plain test. The text is stored only once it has passed, so
               // the std::stoi in RunChallengeSimulation gets digits it can convert.
               std::int64_t id = 0;
               if (v != "all" && engine::CommandLine::ReadInteger(v, 1, 1000000, id))
                 return "needs a challenge number from 1 or all";
               o.challenge = std::string(v);
               return std::nullopt;
             })
      .Integer("--runs", "N", "with --challenge: the runs of each challenge", 1, 100000, &o.runs)
      .Integer("--level", "L", "with --challenge: the level of the computer's aim", 1, 5, &o.level);
}

int RunChallengeSimulation(const SimOptions& sim, const ChallengeOptions& o) {
  engine::Log::SetConsole(true, false);
  // 0 can stand for all of them because the option accepts ids from 1 only.
  const int wanted = o.challenge == "all" ? 0 : std::stoi(o.challenge);
  // The best scores live in the data folder (--data-dir, read with the match options).
  if (!sim.dataDir.empty()) engine::Platform::SetDataPath(sim.dataDir);
  // A folder that is already there is not an error; ec is set only when it cannot be made or
  // reached.
  std::error_code ec;
  std::filesystem::create_directories(engine::Platform::DataPath(), ec);
  if (ec) {
    std::fprintf(stderr, "morvantis-sim: cannot create the data folder %s\n",
                 engine::Platform::DataPath().c_str());
    return 1;
  }
  m::ChallengeList list;
  try {
    list = m::ChallengeList::LoadAuthored();
  } catch (const m::ChallengeFileError& e) {
    std::fprintf(stderr, "morvantis-sim: %s\n", e.what());
    return 1;
  }
  // These point into list.challenges, so the list must stay alive and unchanged while they are
  // used.
  std::vector<const m::ChallengeDescription*> chosen;
  for (const auto& c : list.challenges)
    if (wanted == 0 || c.id == wanted) chosen.push_back(&c);
  if (chosen.empty()) {
    std::fprintf(stderr, "morvantis-sim: --challenge: there is no challenge %d\n", wanted);
    return 2;
  }

  auto wallStart = std::chrono::steady_clock::now();
  // Keyed by challenge id, which also puts the summary in id order. bestOfRuns covers this call
  // only, while `stored` holds the best from the data folder as of the latest run.
  std::map<int, int> bestOfRuns, stored;
  int runs = 0, unfinished = 0;
  for (size_t ci = 0; ci < chosen.size(); ++ci) {
    const auto& c = *chosen[ci];
    for (int run = 0; run < o.runs; ++run) {
      // The same seed, challenge and run number give the same run again. With seed 1, challenge 2
      // and run 3 this is 7919 + 262 + 3 = 8184. The sum is unsigned, so large values wrap around
      // instead of overflowing.
      auto seed = static_cast<unsigned>(sim.seed) * 7919u + static_cast<unsigned>(c.id) * 131u +
                  static_cast<unsigned>(run);
      Run r = PlayRun(sim, o, c, seed);
      ++runs;
      if (!r.ended) ++unfinished;
      bestOfRuns[c.id] = std::max(bestOfRuns[c.id], r.points);
      stored[c.id] = r.best;
      std::printf(
          "{\"challenge\":%d,\"points\":%d,\"goals\":%d,\"best\":%d,\"new_best\":%s,"
          "\"ended\":\"%s\",\"run\":%d,\"gameSeconds\":%.2f}\n",
          c.id, r.points, r.goals, r.best, r.newBest ? "true" : "false",
          r.ended ? "time" : "unfinished", run, r.gameSeconds);
      // Flushed per run, so that a reader on a pipe can follow a long simulation.
      std::fflush(stdout);
    }
  }
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  std::string best, runsBest;
  // The comma goes before every entry but the first: scores 120 for challenge 3 and 95 for 7 give
  // "3":120,"7":95.
  for (const auto& [id, points] : stored)
    best += fmt::format("{}\"{}\":{}", best.empty() ? "" : ",", id, points);
  for (const auto& [id, points] : bestOfRuns)
    runsBest += fmt::format("{}\"{}\":{}", runsBest.empty() ? "" : ",", id, points);
  std::printf(
      "{\"summary\":true,\"runs\":%d,\"unfinished\":%d,\"best\":{%s},\"bestOfRuns\":{%s},"
      "\"wallSeconds\":%.2f}\n",
      runs, unfinished, best.c_str(), runsBest.c_str(), wall);
  // One run cut off by the time limit is enough for exit code 1, though all results have been
  // printed.
  return unfinished ? 1 : 0;
}

}  // namespace sim
