#pragma once
// The match of a started lobby session in the game window. It takes over the lobby's object (the
// connection and the session) when both players are ready, and plays the match in the game's own
// match scene: the copy that accepted the call is the authority (MatchAuthority: its match
// controller runs, player 1 is the other copy's shots), the other copy follows (MatchFollower:
// the authority's coin, score, clocks and result, its own pointer input on its turns). Both show
// the usual match display and, at the end, the end-of-match panel.
//
// Must: a peer that leaves or falls silent mid-match ends the match here with a message and the
// main menu, the scene given back for the next match (match controller, coin and inputs as
// before); leaving the match screen ends the connection (the farewell goes out) and this object.
// Assumes: main loop only; the match controller is idle (the menu) when the match begins.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"

namespace com::quennerbolt::morvantis {
class MatchController;
class MatchPlayers;
class ISessionInfo;
class RemoteSession;
}  // namespace com::quennerbolt::morvantis

namespace com::quennerbolt::morvantis::net {

class EthernetMultiplayerClient;
class FollowedMatch;
class MatchAuthority;
class MatchFollower;
class RemoteInput;

// The lobby's two players as the match's pair (copies; a colour both chose goes to player 1's
// nearest other).
std::shared_ptr<MatchPlayers> MatchPair(ISessionInfo& info);

class NetworkMatch : public engine::Behaviour {
 public:
  EthernetMultiplayerClient* client = nullptr;
  RemoteSession* session = nullptr;
  MatchController* match = nullptr;
  // Shows the match screen; tells whether it still shows.
  std::function<void()> showMatch;
  std::function<bool()> matchShown;
  // Back to the main menu with a message (a localisation key).
  std::function<void(const std::string&)> lost;

  // Begins the match at the next frame (called from the session's callbacks).
  void BeginSoon() { pending_ = true; }
  bool Authority() const { return authority_ != nullptr; }
  MatchFollower* Follower() const { return follower_; }

  void Update() override;

 private:
  void Begin();
  void Lose(const std::string& key);
  void End();
  // The end-of-match panel's play again and penalties buttons.
  void ShowLocalChoices(bool shown);

  MatchAuthority* authority_ = nullptr;
  MatchFollower* follower_ = nullptr;
  FollowedMatch* followed_ = nullptr;
  RemoteInput* remote_ = nullptr;
  bool pending_ = false, begun_ = false, over_ = false, done_ = false;
  std::string lostKey_;
};

}  // namespace com::quennerbolt::morvantis::net
