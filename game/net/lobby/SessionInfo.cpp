/*
 * Keeps one session's players, ready flags and countdown; flags are stored by player index, so
 * SetRemotePlayer(0) belongs before the first SetPlayerReady.
 */
#include "game/net/lobby/SessionInfo.h"

namespace com::quennerbolt::morvantis {

SessionInfo::SessionInfo(std::shared_ptr<Player> one, std::shared_ptr<Player> two)
    : players_(std::make_shared<MatchPlayers>(std::move(one), std::move(two))) {}

SessionInfo::SessionInfo(std::shared_ptr<IMatchPlayers> players) : players_(std::move(players)) {}

void SessionInfo::SetRemotePlayer(int index) {
  if (index != 0) return;
  // Call this once with 0: a second swap would turn the pair back while the ids stay 1 and 0.
  players_->Swap();
  localPlayerID_ = 1;
  remotePlayerID_ = 0;
}

void SessionInfo::SetRemotePlayer(std::shared_ptr<Player> player) {
  players_->Set(remotePlayerID_, std::move(player));
}

void SessionInfo::SetPlayerReady(bool remote, bool ready) {
  ready_[static_cast<size_t>(remote ? remotePlayerID_ : localPlayerID_)] = ready;
}

void SessionInfo::PrestartSequence(float time) {
  // With 3 seconds left, a call with 5 keeps the 3.
  if (preStartTimer_ == 0) preStartTimer_ = time;
}

void SessionInfo::StartSession() {
  started_ = true;
  preStartTimer_ = 0;
}

}  // namespace com::quennerbolt::morvantis
