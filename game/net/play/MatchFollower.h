#pragma once
// The copy that placed the call shows the authority's match and shoots on its own turns: the coin
// follows the streamed poses (interpolated, at most one physics step behind the newest), the
// match as it stands comes from the news, and when its player's turn comes with the coin at rest
// its own input aims on its own board and the push goes to the authority as a Shot.
//
// The authority's setup dresses the board, the nails and the coin as the authority drew them; the
// match as it stands goes into a ShownMatchState on the idle match controller, and the match's
// records (start, turns, goals, end) are published on this copy's bus, so the score bar, the
// clocks, the turn panel and the end-of-match panel show the authority's match.
//
// Must: never run a result of its own (its match controller and the coin's body stay out of
// play); send one shot per turn at most; end with a clear message when the news stop; Finish
// gives the scene back as it was (the match controller and the coin in play).
// Assumes: main loop only.
#include <deque>
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "game/controller/IInputController.h"
#include "game/match/BaseMatchController.h"
#include "game/net/PlayRecords.h"
#include "game/net/lobby/EthernetMultiplayerClient.h"

namespace com::quennerbolt::morvantis {
class MatchController;
class MatchPlayers;
}  // namespace com::quennerbolt::morvantis

namespace com::quennerbolt::morvantis::net {

// What this copy's input sees of the match it follows: the shown coin, its own player's goal, the
// throw-in flag of the news; a shot goes nowhere but the coin's pending push.
class FollowedMatch : public BaseMatchController {
 public:
  MatchController* match = nullptr;
  int localPlayer = 1;
  bool outside = false;

  CoinContainer* CurrentCoin() const override;
  bool IsOutside() const override { return outside; }
  engine::Vector3 GoalPosition() const override;
  morvantis::PlayerMode PlayerMode() const override { return morvantis::PlayerMode::Multiplayer; }
  void SetPlayerMode(morvantis::PlayerMode) override {}
  void StartGame(bool) override {}
  void EndGame() override {}
  void UserEndGame() override {}
  void Pause() override {}
  void Resume() override {}
  void Score(int, engine::GameObject*) override {}
  void Outside(engine::GameObject*) override {}
  void Shot() override {}
  bool Terminated() const override { return false; }
  void SetTerminated(bool) override {}
  bool IsPaused() const override { return false; }
};

class ShownMatchState;

class MatchFollower : public engine::Behaviour {
 public:
  /// Physics step of the authority, seconds of game time.
  static constexpr float kStep = 0.02f;
  /// Seconds without any record from the authority after which the match is given up.
  static constexpr float kSilenceLimit = 5.0f;

  EthernetMultiplayerClient* client = nullptr;
  MatchController* match = nullptr;
  /// What the input plays against (its match controller is pointed at it by Begin's caller).
  FollowedMatch* followed = nullptr;
  /// This copy's input (the computer in autoplay, else the pointer).
  controller::IInputController* input = nullptr;
  /// This copy's player index in the match (the caller plays 1).
  int localPlayer = 1;
  /// The two players (the lobby's pair); nullptr: the stored pair.
  std::shared_ptr<MatchPlayers> players;
  /// Seconds of the loop's unscaled time without a record before the match is given up.
  float silenceLimit = kSilenceLimit;
  /// Raised once with the final news.
  std::function<void(const MatchNews&)> onEnded;
  /// Raised once when the authority falls silent (the message says why).
  std::function<void(const std::string&)> onLost;

  /// Takes the coin and the match controller out of play and starts following.
  void Begin();
  void Take(const Object& record);
  /// Puts the match controller and the coin back in play (the scene as before Begin).
  void Finish();
  const MatchNews& News() const { return news_; }
  /// The setup received (nullptr before it came).
  const MatchSetup* Setup() const { return setupCame_ ? &setup_ : nullptr; }
  bool Ended() const { return ended_; }
  int ShotsSent() const { return shotsSent_; }
  /// Steps between the newest pose and the one shown (0 … 1 on a steady stream).
  float Lag() const { return lag_; }

  void Update() override;

 private:
  void ShowCoin();
  void PlayOwnTurn();
  void TakeSetup(const MatchSetup& setup);
  void TakeNews(const MatchNews& news);

  bool running_ = false, ended_ = false;
  std::deque<CoinPose> poses_;
  float playhead_ = 0;  // in authority steps
  float lag_ = 0;
  float silence_ = 0;
  MatchNews news_;
  MatchSetup setup_;
  bool setupCame_ = false;
  std::shared_ptr<ShownMatchState> state_;
  std::int32_t shotTurn_ = -1;   // the turn this copy's last shot was for
  std::int32_t armedTurn_ = -1;  // the turn the input was enabled for
  int shotsSent_ = 0;
};

}  // namespace com::quennerbolt::morvantis::net
