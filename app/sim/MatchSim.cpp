/*
 * Plays a run of matches between two computer players and prints one JSON line for each, then a
 * summary line. RunMatchSimulation readies the catalogue once, then has PlayMatch build a new
 * engine and scene for every match; PlayOut ticks the frames and Tally turns the recorded events
 * into counts. A Result carries one match's figures out, and AddTo folds them into the run's
 * totals. Preferences, settings, the random state and the current catalogue are shared by the
 * whole process, so the catalogue must be current before the settings are applied, and the
 * settings and seed come before the scene is built.
 */
#include "app/sim/MatchSim.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/board/Catalogue.h"
#include "game/customise/CustomFormation.h"
#include "game/controller/CPUController.h"
#include "game/match/IMatchState.h"
#include "game/match/MatchController.h"
#include "game/match/MatchState.h"
#include "game/match/Setting.h"
#include "game/scene/MatchRecorder.h"
#include "game/scene/MatchScene.h"
#include "game/events/EventQueue.h"
#include "app/sim/LocalPlayer.h"
#include "engine/services/LocalAccount.h"
#include "game/points/Points.h"

namespace sim {

namespace m = com::quennerbolt::morvantis;

namespace {

using Options = SimOptions;

// Index 0 is the side played by demoCpu at levelA, index 1 the side played by cpu at levelB. The
// same type holds the run's totals, where winner, shootout, shootoutScore, finished and online
// keep their defaults because AddTo leaves them out.
struct Result {
  int score[2] = {0, 0};
  int shootoutScore[2] = {0, 0};
  bool shootout = false;
  int winner = -1;
  int shots[2] = {0, 0};
  // Counted from the recorded events of the match phase, whereas score is read from the match
  // state.
  int goals[2] = {0, 0};
  // Own goals and balls out include those of the shootout, since Tally adds to them in both
  // phases.
  int ownGoals = 0;
  int outOfBounds = 0;
  int throwIns = 0;
  int turnTimeOuts = 0;
  int blunders[2] = {0, 0};
  int stalledCoins = 0;
  int settledCoins = 0;
  double longestTurn = 0;
  double gameSeconds = 0;
  // Includes building and tearing down the engine and scene, not only the play.
  double wallSeconds = 0;
  bool finished = true;
  long long points[2] = {0, 0};  // each side's match points
  bool online = true;            // the game service came online before the match (local player)
};

// Runs frames until the controller has come to rest at the end of a match or shootout.
bool PlayOut(engine::Engine& engine, m::MatchController& match, const Options& o, Result& r,
             double& turnBegan, double& turnsLongest) {
  // Generous cap: a match cannot take more than ten times its length plus slow motions.
  double capSeconds = (o.matchTime * 60.0 + 120.0) * 10.0;
  // With the default 3 minutes the cap is (3 * 60 + 120) * 10 = 3000 seconds on this clock. A
  // shootout is a second call and gets a full cap of its own.
  double realStart = engine::Time::realtimeSinceStartup();
  while (engine::Time::realtimeSinceStartup() - realStart < capSeconds) {
    engine.Tick(o.frame);
    // The frame's records reach their subscribers (the tallies' awards among them) before the
    // next frame, however busy the machine: the same seed gives the same points.
    if (auto* bus = m::EventQueue::Instance()) bus->WaitUntilIdle(5);
    // Brought up to date before the turn is measured, so that the first frame of a new turn is not
    // measured from the previous turn's start.
    double began = match.TurnBeganAt();
    if (began != turnBegan) turnBegan = began;
    if (match.turnController == m::TurnController::Ended) return true;
    double now = engine::Time::timeAsDouble();
    // Time spent in the Ending state is not counted as part of a turn. The length is sampled once
    // a frame, so it is no finer than o.frame.
    bool open = match.turnController != m::TurnController::Ending;
    if (open && now - turnBegan > turnsLongest) turnsLongest = now - turnBegan;
  }
  // The cap ran out. The match is reported with finished false, and the run's exit code becomes 1.
  return false;
}

// The stored "Formation" the option stands for (checked against the catalogue at start).
int FormationIndex(const Options& o) {
  if (o.formation == "random") return -1;
  // Looked up in the current catalogue, so PrepareCatalogue must have succeeded first.
  if (o.formation == "custom") return m::customise::CustomFormationIndex(*m::Catalogue::Current());
  // The option parser stores plain digits here; text that does not start with a number would make
  // stoi throw.
  return std::stoi(o.formation);
}

// Makes the catalogue current, with the saved Custom formation when it is asked for. False with
// a line on standard error when the option names no formation.
bool PrepareCatalogue(const Options& o) {
  // An exception from here on is caught in RunMatchSimulation and gives exit code 1, while
  // returning false gives 2.
  auto catalogue = m::Catalogue::Load();
  if (o.formation == "custom") {
    if (m::customise::CustomFormationIndex(*catalogue) < 0) {
      std::fprintf(stderr,
                   "morvantis-sim: --formation custom: the catalogue has no Custom formation\n");
      return false;
    }
    const std::string file = m::customise::CustomFormationFile();
    // With an error code, exists does not throw: a failed lookup counts as no file, which only
    // prints the notice below, and the run goes on.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
      std::fprintf(
          stderr, "morvantis-sim: no saved formation in %s: the stock Custom formation is played\n",
          file.c_str());
    catalogue = m::customise::WithSavedCustomFormation(catalogue, file);
  } else if (o.formation != "random") {
    int count = static_cast<int>(catalogue->formations.formations.size());
    // The command line only limits the index to 0 to 99; the real count is known once the
    // catalogue is loaded. With 8 formations, 7 passes and 8 is refused.
    if (std::stoi(o.formation) >= count) {
      std::fprintf(stderr,
                   "morvantis-sim: --formation \"%s\": the catalogue has %d formations (0 to %d)\n",
                   o.formation.c_str(), count, count - 1);
      return false;
    }
  }
  // Reached only when the option has passed its checks, so a refused formation leaves the current
  // catalogue as it was.
  m::Catalogue::SetCurrent(catalogue);
  catalogue->Apply();
  return true;
}

// Only levelB is a setting; levelA reaches the other computer through the scene's demoLevel.
// PlayMatch calls this a second time after a local player's sign-in.
void ApplySettings(const Options& o) {
  m::Setting::Set(m::Setting::MatchTime, o.matchTime);
  m::Setting::Set(m::Setting::TurnTimer, o.turnTime);
  m::Setting::Set(m::Setting::AILevel, o.levelB);
  m::Setting::Set(m::Setting::Formation, FormationIndex(o));
}

// The records of one phase (the match, then the shootout): its goals and balls out.
void Tally(m::scene::MatchRecorder& recorder, Result& r, int (&goals)[2]) {
  recorder.Drain();
  for (const auto& e : recorder.Events()) {
    if (e.EventType() == m::MatchEventType::Scored) {
      // GoalId stands for the side whose goal was hit, so the point goes to its opponent. When the
      // scorer's own id equals it, the goal is also an own goal.
      goals[m::PlayerIndex(e.GoalId).Opponent().Slot()]++;
      if (e.GoalId == e.PlayerId) r.ownGoals++;
    } else if (e.EventType() == m::MatchEventType::Outside) {
      r.outOfBounds++;
    }
  }
  // The recorder serves both phases; without this the match's goals would be counted again in the
  // shootout's tally.
  recorder.Clear();
}

// Plays match number index (from 0) from setup to teardown. A null local means both sides are
// plain computer players. Exceptions pass through to RunMatchSimulation, which ends the run.
Result PlayMatch(const Options& o, int index, LocalPlayer* local) {
  Result r;
  // A new in-memory store for each match keeps preferences from carrying over. With a local player
  // the store already in use stays. The settings must follow, or they would go to the old store.
  if (!local) engine::Prefs::Use(std::make_unique<engine::MemoryPrefsStore>());
  ApplySettings(o);
  // Each match gets its own seed, so one match's draws do not depend on how many the previous one
  // made. Seed 1 gives 7919, 7920 and so on, and seed 2 starts at 15838, so neighbouring seeds
  // share no values in runs of up to 7919 matches. Unsigned arithmetic wraps round without error
  // for large seeds.
  engine::Random::InitState(static_cast<unsigned>(o.seed) * 7919u + static_cast<unsigned>(index));

  auto wallStart = std::chrono::steady_clock::now();
  {
    // Declared first in this block, so it is destroyed last, after the recorder and the scene that
    // was built on it.
    engine::Engine engine;
    m::scene::MatchSceneOptions options;
    options.demo = true;
    options.demoLevel = static_cast<float>(o.levelA);
    options.gameService = local != nullptr;
    m::scene::MatchScene built(engine, options);
    m::scene::MatchRecorder recorder;
    auto& match = *built.match;
    if (o.minForce > 0)
      for (auto* cpu : {built.cpu, built.demoCpu}) {
        // The options default to -1, which keeps the authored forces; the parser sets both bounds
        // together, so testing minForce alone is enough.
        cpu->minForce = o.minForce;
        cpu->maxForce = o.maxForce;
      }

    if (local) {
      // Signed in before the first kick-off, as a person who opens the game and plays; a first
      // sign-in resets the preferences, so the match's settings are applied again.
      r.online = local->WaitUntilOnline(engine, built, o.frame);
      ApplySettings(o);
    }
    match.PlayerCount = 1;
    match.Mode = m::MatchMode::Match;
    match.StartGame(false);
    // Read after StartGame, so the first turn is measured from its own start.
    double turnBegan = match.TurnBeganAt();
    double longest = 0;
    auto tally = [&](int(&goals)[2]) { Tally(recorder, r, goals); };
    r.finished = PlayOut(engine, match, o, r, turnBegan, longest);
    // The match's own score, before any shootout adds its goals to the state's total.
    r.score[0] = match.MatchState()->TotalScore()[0];
    r.score[1] = match.MatchState()->TotalScore()[1];
    tally(r.goals);
    // An unfinished match gets no shootout, even when its score is level.
    if (r.finished && o.shootout && match.MatchState()->Tie()) {
      r.shootout = true;
      match.StartGame(true);
      // Taken again for the new phase, while longest carries on, so longestTurn covers the match
      // and the shootout.
      turnBegan = match.TurnBeganAt();
      r.finished = PlayOut(engine, match, o, r, turnBegan, longest);
      // These goals are dropped: r.goals stays the match's own. The tally is still needed for the
      // own goals and balls out.
      int shootoutGoals[2] = {0, 0};
      tally(shootoutGoals);
    }
    r.longestTurn = longest;
    r.gameSeconds = engine::Time::timeAsDouble();

    // Fetched after the shootout, so that winner and penalty scores come from the state the
    // controller ended with.
    auto state = match.MatchState();
    r.winner = state->Winner();
    // The cast gives null when the state is not a penalty one, and the shootout score then stays 0
    // to 0.
    if (auto penalty = std::dynamic_pointer_cast<m::PenaltyMatchState>(state)) {
      r.shootoutScore[0] = penalty->PenaltyScore[0];
      r.shootoutScore[1] = penalty->PenaltyScore[1];
    }
    r.shots[0] = built.demoCpu->shots;
    r.shots[1] = built.cpu->shots;
    r.blunders[0] = built.demoCpu->blunders;
    r.blunders[1] = built.cpu->blunders;
    r.throwIns = built.demoCpu->throwIns + built.cpu->throwIns;
    r.turnTimeOuts = match.turnTimeOuts;
    r.stalledCoins = match.stalledCoins;
    r.settledCoins = match.settledCoins;
    // Points are awarded by subscribers of the bus, so the last records must be delivered before
    // the totals are read.
    built.bus->WaitUntilIdle(10);
    for (int p = 0; p < 2; ++p)
      if (auto* points = state->PlayerStats()[static_cast<size_t>(p)]->MatchPoints())
        r.points[p] = points->Total();
    // Replaces the total read above for side 0. It needs the engine and scene, so it has to stay
    // inside this block.
    if (local) r.points[0] = local->Finish(engine, built, o.frame);
  }
  // Read after the block has closed, so teardown is part of the time.
  r.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return r;
}

// One match's figures added to the run's.
void AddTo(Result& total, const Result& r) {
  for (int p = 0; p < 2; ++p) {
    total.points[p] += r.points[p];
    total.score[p] += r.score[p];
    total.shots[p] += r.shots[p];
    total.goals[p] += r.goals[p];
    total.blunders[p] += r.blunders[p];
  }
  total.ownGoals += r.ownGoals;
  total.outOfBounds += r.outOfBounds;
  total.throwIns += r.throwIns;
  total.turnTimeOuts += r.turnTimeOuts;
  total.stalledCoins += r.stalledCoins;
  total.settledCoins += r.settledCoins;
  total.gameSeconds += r.gameSeconds;
  total.wallSeconds += r.wallSeconds;
  // The one figure that is not a sum: the run keeps its longest single turn.
  if (r.longestTurn > total.longestTurn) total.longestTurn = r.longestTurn;
}

// One match's JSON line.
void PrintMatchLine(const Options& o, int index, const Result& r) {
  // The literals join into one format string, so a new field needs its argument at the matching
  // place in the list below.
  std::printf(
      "{\"match\":%d,\"levels\":[%d,%d],\"score\":[%d,%d],\"shootout\":%s,\"shootoutScore\":[%d,%"
      "d],"
      "\"winner\":%d,\"shots\":[%d,%d],\"goals\":[%d,%d],\"ownGoals\":%d,\"outOfBounds\":%d,"
      "\"throwIns\":%d,\"turnTimeOuts\":%d,\"blunders\":[%d,%d],\"stalledCoins\":%d,"
      "\"settledCoins\":%d,\"longestTurn\":%.2f,\"finished\":%s,\"gameSeconds\":%.2f,"
      "\"wallSeconds\":%.4f,\"points\":[%lld,%lld]}\n",
      index + 1, o.levelA, o.levelB, r.score[0], r.score[1], r.shootout ? "true" : "false",
      r.shootoutScore[0], r.shootoutScore[1], r.winner, r.shots[0], r.shots[1], r.goals[0],
      r.goals[1], r.ownGoals, r.outOfBounds, r.throwIns, r.turnTimeOuts, r.blunders[0],
      r.blunders[1], r.stalledCoins, r.settledCoins, r.longestTurn, r.finished ? "true" : "false",
      r.gameSeconds, r.wallSeconds, r.points[0], r.points[1]);
}

}  // namespace

// The parser is given pointers and references into o, so o must outlive the parsing. A custom
// reader returns an error text, or nullopt when the value was accepted.
void AddSimOptions(engine::CommandLine& cli, SimOptions& o) {
  cli.Integer("--matches", "N", "how many matches to play", 1, 1000000, &o.matches)
      .Integer("--seed", "S", "the random seed (each match's follows from it)", 0, 4294967295LL,
               &o.seed)
      .Custom("--levels", "A,B",
              "the computer's level for player 0 and player 1 (1 to 5 each, default 5,1)",
              [&o](std::string_view v) -> std::optional<std::string> {
                std::vector<std::int64_t> levels;
                if (auto e = engine::CommandLine::ReadIntegers(v, ',', 2, 1, 5, levels)) return e;
                // Written only once both numbers have been read and found in range, so a bad value
                // leaves the defaults in place.
                o.levelA = static_cast<int>(levels[0]);
                o.levelB = static_cast<int>(levels[1]);
                return std::nullopt;
              })
      .Integer("--match-time", "MINUTES", "the length of a match", 1, 120, &o.matchTime)
      .Integer("--turn-time", "SECONDS", "the time for one turn", 1, 600, &o.turnTime)
      .Flag("--shootout", "a drawn match goes on to a penalty shootout", &o.shootout)
      .Real("--frame", "SECONDS", "game time per frame", 0.001, 0.3, &o.frame)
      .Custom("--cpu-force", "MIN,MAX",
              "both computers' weakest and strongest shot in place of the authored ones (1 to "
              "100000 each, MIN <= MAX)",
              [&o](std::string_view v) -> std::optional<std::string> {
                std::vector<double> f;
                if (auto e = engine::CommandLine::ReadReals(v, ',', 2, 1, 100000, f)) return e;
                // Equal bounds are allowed: 500,500 passes and 800,500 is refused.
                if (f[0] > f[1]) return "needs MIN <= MAX";
                o.minForce = static_cast<float>(f[0]);
                o.maxForce = static_cast<float>(f[1]);
                return std::nullopt;
              })
      .Custom("--formation", "N|custom|random",
              "the formation of every match: its index in the catalogue, the one saved in the data "
              "folder (custom), or one drawn each match (random, the default)",
              [&o](std::string_view v) -> std::optional<std::string> {
                if (v == "custom" || v == "random") {
                  o.formation = std::string(v);
                  return std::nullopt;
                }
                std::int64_t n = 0;
                if (auto e = engine::CommandLine::ReadInteger(v, 0, 99, n))
                  return "is not custom, random or " + e->substr(e->find("a whole"));
                o.formation = std::to_string(n);
                return std::nullopt;
              })
      .Text("--data-dir", "DIR",
            "the data folder (where --formation custom is read from and the best challenge "
            "scores are kept)",
            &o.dataDir)
      .Flag("--local-player",
            "side 0 is the person signed in to the game service (played by the computer at the "
            "first level): achievements and leaderboards are kept in the data folder",
            &o.localPlayer)
      .Text("--user", "NAME",
            "with --local-player: sign in as NAME, not as this computer's account", &o.user);
}

// Returns 0 when every match finished, 2 when the formation option is refused, and 1 for an
// exception, a game service that stayed offline or any unfinished match.
int RunMatchSimulation(const SimOptions& o) {
  engine::Log::SetConsole(true, false);
  // Set before the catalogue is prepared, because the saved custom formation is read from the data
  // folder.
  if (!o.dataDir.empty()) engine::Platform::SetDataPath(o.dataDir);
  try {
    if (!PrepareCatalogue(o)) {
      std::fprintf(stderr, "Try \"morvantis-sim --help\" for the options.\n");
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "morvantis-sim: %s\n", e.what());
    return 1;
  }

  // The name is set before LocalPlayer is created. That one object then serves all the matches of
  // the run.
  if (!o.user.empty()) engine::services::LocalAccount::SetUserName(o.user);
  std::unique_ptr<LocalPlayer> local;
  if (o.localPlayer) local = std::make_unique<LocalPlayer>();
  Result total;
  int wins[2] = {0, 0};
  int draws = 0, unfinished = 0;
  for (int i = 0; i < o.matches; ++i) {
    Result r;
    try {
      r = PlayMatch(o, i, local.get());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "morvantis-sim: match %d failed: %s\n", i + 1, e.what());
      // Stops the whole run: the lines already printed stand, but no summary follows.
      return 1;
    }
    // The test also guards the array index. Any other winner, such as the default -1, counts as a
    // draw, so an unfinished match can be in both draws and unfinished.
    if (r.winner == 0 || r.winner == 1)
      wins[r.winner]++;
    else
      draws++;
    if (!r.finished) unfinished++;
    // Checked after the match was played but before its figures are added or printed, so this
    // match leaves no JSON line.
    if (!r.online) {
      std::fprintf(stderr, "morvantis-sim: match %d: the game service did not come online\n",
                   i + 1);
      return 1;
    }
    AddTo(total, r);
    PrintMatchLine(o, i, r);
    // Sends each line out as its match ends, even when the output is a pipe or a file.
    std::fflush(stdout);
  }
  // Game seconds per real second: 200 game seconds played in 4 give 50. A zero wall time gives 0
  // instead of a division by zero.
  double speed = total.wallSeconds > 0 ? total.gameSeconds / total.wallSeconds : 0;
  std::printf(
      "{\"summary\":true,\"matches\":%d,\"seed\":%lld,\"levels\":[%d,%d],\"formation\":\"%s\","
      "\"wins\":[%d,%d],"
      "\"draws\":%"
      "d,"
      "\"score\":[%d,%d],\"shots\":[%d,%d],\"goals\":[%d,%d],\"ownGoals\":%d,\"outOfBounds\":%d,"
      "\"throwIns\":%d,\"throwInsPerMatch\":%.2f,\"turnTimeOuts\":%d,\"blunders\":[%d,%d],"
      "\"stalledCoins\":%d,\"settledCoins\":%d,\"longestTurn\":%.2f,"
      "\"unfinished\":%d,\"gameSeconds\":%.2f,\"wallSeconds\":%.4f,\"speed\":%.1f,"
      "\"points\":[%lld,%lld]}\n",
      o.matches, static_cast<long long>(o.seed), o.levelA, o.levelB, o.formation.c_str(), wins[0],
      wins[1], draws, total.score[0], total.score[1], total.shots[0], total.shots[1],
      total.goals[0], total.goals[1], total.ownGoals, total.outOfBounds, total.throwIns,
      o.matches > 0 ? static_cast<double>(total.throwIns) / o.matches : 0.0, total.turnTimeOuts,
      total.blunders[0], total.blunders[1], total.stalledCoins, total.settledCoins,
      total.longestTurn, unfinished, total.gameSeconds, total.wallSeconds, speed, total.points[0],
      total.points[1]);
  // The summary is printed even when matches were cut off; only the exit code and the unfinished
  // count tell.
  return unfinished ? 1 : 0;
}

}  // namespace sim
