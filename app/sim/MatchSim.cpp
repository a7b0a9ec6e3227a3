#include "app/sim/MatchSim.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "game/controller/CPUController.h"
#include "game/match/IMatchState.h"
#include "game/match/MatchController.h"
#include "game/match/MatchState.h"
#include "game/match/Setting.h"
#include "game/scene/MatchRecorder.h"
#include "game/scene/MatchScene.h"

namespace sim {

namespace m = com::quennerbolt::morvantis;

namespace {

struct Options {
  int matches = 1;
  unsigned seed = 1;
  int levelA = 5;  // player 0
  int levelB = 1;  // player 1
  int matchTime = 3;
  int turnTime = 15;
  bool shootout = false;
  float frame = 0.1f;
  // Shot strengths of both computers in place of the authored ones (for fitting them).
  float minForce = -1, maxForce = -1;
};

[[noreturn]] void Usage(const std::string& error) {
  std::fprintf(
      stderr,
      "morvantis-sim: %s\n"
      "usage: morvantis-sim [--matches N] [--seed S] [--levels A,B] [--match-time MINUTES]\n"
      "                     [--turn-time SECONDS] [--shootout] [--frame SECONDS] [--cpu-force "
      "MIN,MAX]\n"
      "                     [--data-dir DIR]\n",
      error.c_str());
  std::exit(2);
}

long ParseInt(const char* text, const char* option, long lo, long hi) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (errno || !end || *end || end == text || v < lo || v > hi)
    Usage(fmt::format("{} needs a whole number from {} to {}, not \"{}\"", option, lo, hi, text));
  return v;
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) Usage(std::string(name) + " needs a value");
      return argv[++i];
    };
    if (a == "--matches") {
      o.matches = static_cast<int>(ParseInt(value("--matches"), "--matches", 1, 1000000));
    } else if (a == "--seed") {
      o.seed = static_cast<unsigned>(ParseInt(value("--seed"), "--seed", 0, 4294967295L));
    } else if (a == "--levels") {
      std::string v = value("--levels");
      auto comma = v.find(',');
      if (comma == std::string::npos) Usage("--levels needs two levels A,B (player 0, player 1)");
      o.levelA = static_cast<int>(ParseInt(v.substr(0, comma).c_str(), "--levels", 1, 5));
      o.levelB = static_cast<int>(ParseInt(v.substr(comma + 1).c_str(), "--levels", 1, 5));
    } else if (a == "--match-time") {
      o.matchTime = static_cast<int>(ParseInt(value("--match-time"), "--match-time", 1, 120));
    } else if (a == "--turn-time") {
      o.turnTime = static_cast<int>(ParseInt(value("--turn-time"), "--turn-time", 1, 600));
    } else if (a == "--shootout") {
      o.shootout = true;
    } else if (a == "--cpu-force") {
      std::string v = value("--cpu-force");
      char* end = nullptr;
      o.minForce = std::strtof(v.c_str(), &end);
      if (!end || *end != ',') Usage("--cpu-force needs MIN,MAX");
      o.maxForce = std::strtof(end + 1, &end);
      if (!end || *end || !(o.minForce > 0) || !(o.maxForce >= o.minForce))
        Usage("--cpu-force needs MIN,MAX with 0 < MIN <= MAX");
    } else if (a == "--frame") {
      const char* v = value("--frame");
      char* end = nullptr;
      float f = std::strtof(v, &end);
      if (!end || *end || !(f > 0 && f <= 0.3f))
        Usage("--frame needs seconds above 0 and at most 0.3");
      o.frame = f;
    } else {
      Usage("unknown option " + a);
    }
  }
  return o;
}

struct Result {
  int score[2] = {0, 0};
  int penalties[2] = {0, 0};
  bool shootout = false;
  int winner = -1;
  int shots[2] = {0, 0};
  int goals[2] = {0, 0};
  int ownGoals = 0;
  int outOfBounds = 0;
  int throwIns = 0;
  int turnTimeOuts = 0;
  int blunders[2] = {0, 0};
  int stalledCoins = 0;
  int settledCoins = 0;
  double longestTurn = 0;
  double gameSeconds = 0;
  double wallSeconds = 0;
  bool finished = true;
};

// Runs frames until the controller has come to rest at the end of a match or shootout.
bool PlayOut(engine::Engine& engine, m::MatchController& match, const Options& o, Result& r,
             double& turnBegan, double& turnsLongest) {
  // Generous cap: a match cannot take more than ten times its length plus slow motions.
  double capSeconds = (o.matchTime * 60.0 + 120.0) * 10.0;
  double realStart = engine::Time::realtimeSinceStartup();
  while (engine::Time::realtimeSinceStartup() - realStart < capSeconds) {
    engine.Tick(o.frame);
    double began = match.TurnBeganAt();
    if (began != turnBegan) turnBegan = began;
    if (match.turnController == m::TurnController::Ended) return true;
    double now = engine::Time::timeAsDouble();
    bool open = match.turnController != m::TurnController::Ending;
    if (open && now - turnBegan > turnsLongest) turnsLongest = now - turnBegan;
  }
  return false;
}

Result PlayMatch(const Options& o, int index) {
  Result r;
  engine::Prefs::Use(std::make_unique<engine::MemoryPrefsStore>());
  engine::Prefs::SetInt(m::Setting::MatchTime, o.matchTime);
  engine::Prefs::SetInt(m::Setting::TurnTimer, o.turnTime);
  engine::Prefs::SetInt(m::Setting::AILevel, o.levelB);
  engine::Random::InitState(o.seed * 7919u + static_cast<unsigned>(index));

  auto wallStart = std::chrono::steady_clock::now();
  {
    engine::Engine engine;
    m::scene::MatchSceneOptions options;
    options.demo = true;
    options.demoLevel = static_cast<float>(o.levelA);
    m::scene::MatchScene built(engine, options);
    m::scene::MatchRecorder recorder;
    auto& match = *built.match;
    if (o.minForce > 0)
      for (auto* cpu : {built.cpu, built.demoCpu}) {
        cpu->minForce = o.minForce;
        cpu->maxForce = o.maxForce;
      }

    match.PlayerCount = 1;
    match.Mode = m::MatchMode::Match;
    match.StartGame(false);
    double turnBegan = match.TurnBeganAt();
    double longest = 0;
    r.finished = PlayOut(engine, match, o, r, turnBegan, longest);
    if (r.finished && o.shootout && match.MatchState()->Tie()) {
      r.shootout = true;
      match.StartGame(true);
      turnBegan = match.TurnBeganAt();
      r.finished = PlayOut(engine, match, o, r, turnBegan, longest);
    }
    r.longestTurn = longest;
    r.gameSeconds = engine::Time::timeAsDouble();

    auto state = match.MatchState();
    r.score[0] = state->TotalScore()[0];
    r.score[1] = state->TotalScore()[1];
    r.winner = state->Winner();
    if (auto penalty = std::dynamic_pointer_cast<m::PenaltyMatchState>(state)) {
      r.penalties[0] = penalty->PenaltyScore[0];
      r.penalties[1] = penalty->PenaltyScore[1];
    }
    recorder.Drain();
    for (const auto& e : recorder.Events()) {
      switch (e.EventType()) {
        case m::MatchEventType::Scored:
          r.goals[m::PlayerIndex(e.GoalId).Opponent().Slot()]++;
          if (e.GoalId == e.PlayerId) r.ownGoals++;
          break;
        case m::MatchEventType::Outside:
          r.outOfBounds++;
          break;
        default:
          break;
      }
    }
    r.shots[0] = built.demoCpu->shots;
    r.shots[1] = built.cpu->shots;
    r.blunders[0] = built.demoCpu->blunders;
    r.blunders[1] = built.cpu->blunders;
    r.throwIns = built.demoCpu->throwIns + built.cpu->throwIns;
    r.turnTimeOuts = match.turnTimeOuts;
    r.stalledCoins = match.stalledCoins;
    r.settledCoins = match.settledCoins;
  }
  r.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return r;
}

}  // namespace

int RunMatchSimulation(int argc, char** argv) {
  engine::Platform::ApplyCommonArguments(argc, argv);
  Options o = Parse(argc, argv);
  engine::Log::SetConsole(true, false);

  Result total;
  int wins[2] = {0, 0};
  int draws = 0, unfinished = 0;
  for (int i = 0; i < o.matches; ++i) {
    Result r;
    try {
      r = PlayMatch(o, i);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "morvantis-sim: match %d failed: %s\n", i + 1, e.what());
      return 1;
    }
    if (r.winner == 0 || r.winner == 1)
      wins[r.winner]++;
    else
      draws++;
    if (!r.finished) unfinished++;
    for (int p = 0; p < 2; ++p) {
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
    if (r.longestTurn > total.longestTurn) total.longestTurn = r.longestTurn;

    std::printf(
        "{\"match\":%d,\"levels\":[%d,%d],\"score\":[%d,%d],\"shootout\":%s,\"penalties\":[%d,%d],"
        "\"winner\":%d,\"shots\":[%d,%d],\"goals\":[%d,%d],\"ownGoals\":%d,\"outOfBounds\":%d,"
        "\"throwIns\":%d,\"turnTimeOuts\":%d,\"blunders\":[%d,%d],\"stalledCoins\":%d,"
        "\"settledCoins\":%d,\"longestTurn\":%.2f,\"finished\":%s,\"gameSeconds\":%.2f,"
        "\"wallSeconds\":%.4f}\n",
        i + 1, o.levelA, o.levelB, r.score[0], r.score[1], r.shootout ? "true" : "false",
        r.penalties[0], r.penalties[1], r.winner, r.shots[0], r.shots[1], r.goals[0], r.goals[1],
        r.ownGoals, r.outOfBounds, r.throwIns, r.turnTimeOuts, r.blunders[0], r.blunders[1],
        r.stalledCoins, r.settledCoins, r.longestTurn, r.finished ? "true" : "false", r.gameSeconds,
        r.wallSeconds);
    std::fflush(stdout);
  }
  double speed = total.wallSeconds > 0 ? total.gameSeconds / total.wallSeconds : 0;
  std::printf(
      "{\"summary\":true,\"matches\":%d,\"seed\":%u,\"levels\":[%d,%d],\"wins\":[%d,%d],\"draws\":%"
      "d,"
      "\"score\":[%d,%d],\"shots\":[%d,%d],\"goals\":[%d,%d],\"ownGoals\":%d,\"outOfBounds\":%d,"
      "\"throwIns\":%d,\"throwInsPerMatch\":%.2f,\"turnTimeOuts\":%d,\"blunders\":[%d,%d],"
      "\"stalledCoins\":%d,\"settledCoins\":%d,\"longestTurn\":%.2f,"
      "\"unfinished\":%d,\"gameSeconds\":%.2f,\"wallSeconds\":%.4f,\"speed\":%.1f}\n",
      o.matches, o.seed, o.levelA, o.levelB, wins[0], wins[1], draws, total.score[0],
      total.score[1], total.shots[0], total.shots[1], total.goals[0], total.goals[1],
      total.ownGoals, total.outOfBounds, total.throwIns,
      o.matches > 0 ? static_cast<double>(total.throwIns) / o.matches : 0.0, total.turnTimeOuts,
      total.blunders[0], total.blunders[1], total.stalledCoins, total.settledCoins,
      total.longestTurn, unfinished, total.gameSeconds, total.wallSeconds, speed);
  return unfinished ? 1 : 0;
}

}  // namespace sim
