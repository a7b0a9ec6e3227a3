#pragma once
// morvantis-lan --lobby: the game's lobby and, with --play, a whole match between the two copies,
// headless on the real loop, printing one JSON line per event.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace lan {

struct LobbyOptions {
  int port = 45575;
  std::string name;
  int color = 0, secondary = 1;
  bool ready = false;        // press ready once the other player is there
  double readyAfter = 0;     // ... this many seconds after it came
  double cancelAfter = -1;   // take ready back this many seconds into the countdown (once)
  double leaveAfter = -1;    // leave the lobby this many seconds after connecting
  double countdown = 5;      // the pre-start countdown, seconds
  bool play = false;         // play a match once the session started
  bool autoplay = false;     // the computer takes this copy's shots
  int matchTime = 3;         // minutes
  int turnTime = 15;         // seconds
  double timeout = 0;        // give up after this many seconds (0: never)
  double speed = 1;          // game seconds per real second
  bool waitForCall = false;  // call no one: wait to be called (this copy is then the authority)
};

// Runs until the lobby (or the match) is over; returns the exit status: 0 when done, 1 when the
// other copy went away mid-match or the port cannot be used.
int RunLobby(const LobbyOptions& options, const std::function<void(nlohmann::ordered_json)>& emit,
             const std::function<bool()>& stopped);

}  // namespace lan
