// morvantis-service: the local game service's store as JSON lines, or emptied.
//   morvantis-service --data-dir DIR achievements   one line per achievement of the signed-in user
//   morvantis-service --data-dir DIR leaderboards   one line per leaderboard: the user's score,
//   rank morvantis-service --data-dir DIR reset          empties the store (every user)
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/Platform.h"
#include "engine/services/GameServiceClient.h"
#include "game/social/AndroidPlatform.h"

namespace es = engine::services;
using nlohmann::json;

namespace {

// Completed is tested first, so a hidden achievement that has been unlocked prints as "unlocked".
const char* StateName(const es::AchievementRecord& a) {
  return a.completed ? "unlocked" : (a.hidden ? "hidden" : "revealed");
}

int Achievements(es::GameServiceClient& client) {
  // The string made by dump() is a temporary that lives until the printf call is finished, which
  // is long enough for its c_str().
  for (const auto& a : client.Achievements())
    std::printf("%s\n", json{{"id", a.id},
                             {"name", a.title},
                             {"state", StateName(a)},
                             {"steps", a.currentSteps},
                             {"total", a.totalSteps}}
                            .dump()
                            .c_str());
  return 0;
}

int Leaderboards(es::GameServiceClient& client) {
  const auto& cat = client.catalogue();
  std::string me = client.localUser().id;
  for (const auto& board : cat.leaderboards) {
    // A board on which the user has no score is still printed, with score 0 and rank 0.
    long long score = 0;
    int rank = 0;
    for (const auto& s : client.store().Scores(board.id))
      if (s.user == me) {
        score = s.value;
        rank = s.rank;
      }
    // This json type sorts its keys, so a line reads id, name, rank, score, whatever the order
    // here.
    std::printf("%s\n", json{{"id", board.id},
                             {"name", cat.Text(board.name, client.language())},
                             {"score", score},
                             {"rank", rank}}
                            .dump()
                            .c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  engine::Platform::SetApplication("morvantis", MORVANTIS_VERSION);
  // The command is the one word that is not an option or an option's value.
  std::string command;
  // The program name stays in front, since the parser is given this list in place of argv.
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    bool word = argv[i][0] != '-';
    // A word counts as an option's value when the argument before it starts with "-", has no "="
    // and is not a help option. In "--data-dir d reset", "d" is the value and "reset" the command;
    // in "--data-dir=d reset" the command is found as well. This relies on every option but help
    // taking a value: a plain flag put before the command would swallow it.
    bool value = i > 1 && argv[i - 1][0] == '-' && !std::strchr(argv[i - 1], '=') &&
                 std::strcmp(argv[i - 1], "--help") != 0 && std::strcmp(argv[i - 1], "-h") != 0;
    // Only the first free word becomes the command; further ones go on to the parser with the
    // options.
    if (word && !value && command.empty())
      command = argv[i];
    else
      rest.push_back(argv[i]);
  }
  std::string dataDir, user;
  engine::CommandLine cli("morvantis-service",
                          "The local game service's store: achievements|leaderboards prints it "
                          "as JSON lines, reset empties it.");
  cli.Text("--data-dir", "DIR", "the data folder that holds services.sqlite", &dataDir)
      .Text("--user", "NAME", "the signed-in user, in place of this computer's account", &user)
      .Epilogue("Commands: achievements, leaderboards, reset.");
  cli.ParseOrExit(static_cast<int>(rest.size()), rest.data());
  // Checked after the parse, so that --help is handled even when no command was given.
  if (command != "achievements" && command != "leaderboards" && command != "reset") {
    std::fprintf(stderr,
                 "morvantis-service: needs one command: achievements, leaderboards or reset%s\n"
                 "Try \"morvantis-service --help\" for the options.\n",
                 command.empty() ? "" : (" (not \"" + command + "\")").c_str());
    return 2;
  }
  // The data folder and the user name are set before Activate, so that the client is created with
  // both already in place.
  if (!dataDir.empty()) engine::Platform::SetDataPath(dataDir);
  if (!user.empty()) es::LocalAccount::SetUserName(user);
  engine::Log::SetConsole(true, false);
  try {
    auto client =
        es::GameServiceClient::Activate(com::quennerbolt::social::AndroidPlatform::ClientOptions());
    // Reset returns before the sign-in below, since emptying the store does not depend on who the
    // user is.
    if (command == "reset") {
      if (!client->store().Reset()) return 1;
      std::printf("%s\n", json{{"reset", true}, {"store", client->store().path()}}.dump().c_str());
      return 0;
    }
    // The listings read the signed-in user's records, so the sign-in is started and pumped before
    // either of them runs.
    client->Authenticate(nullptr);
    client->Pump();
    return command == "achievements" ? Achievements(*client) : Leaderboards(*client);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "morvantis-service: %s\n", e.what());
    return 1;
  }
}
