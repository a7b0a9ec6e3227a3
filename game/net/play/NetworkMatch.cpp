#include "game/net/play/NetworkMatch.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/controller/CPUController.h"
#include "game/match/GameSessionActivator.h"
#include "game/match/MatchController.h"
#include "game/net/lobby/RemoteSession.h"
#include "game/net/play/MatchAuthority.h"
#include "game/net/play/MatchFollower.h"
#include "game/net/play/RemoteInput.h"
#include "game/ui/ColorTemplate.h"
#include "game/ui/ResultsPanel.h"
#include "engine/ui/UI.h"

namespace com::quennerbolt::morvantis::net {

std::shared_ptr<MatchPlayers> MatchPair(ISessionInfo& info) {
  auto copy = [&](int i) {
    auto p = info.Players()[i];
    return p ? std::make_shared<Player>(*p) : std::make_shared<Player>();
  };
  auto one = copy(0), two = copy(1);
  auto colors = ui::ColorTemplateList::PlayerColors();
  if (colors && colors->Length() > 1 && one->colorIndex == two->colorIndex)
    two->colorIndex = MatchPlayers::NearestOtherColour(two->colorIndex, colors->Length());
  return std::make_shared<MatchPlayers>(one, two);
}

void NetworkMatch::Begin() {
  begun_ = true;
  if (!client->PeerPlays()) {
    Lose("label-lan-cannot-play");
    return;
  }
  client->OnPlayerDisconnected() += [this](bool) {
    if (!over_) Lose("label-lan-match-left");
  };
  auto pair = MatchPair(*session->SessionInfo());
  if (client->IsServer()) {
    remote_ = gameObject().AddComponent<RemoteInput>();
    authority_ = gameObject().AddComponent<MatchAuthority>();
    authority_->client = client;
    authority_->match = match;
    authority_->remote = remote_;
    authority_->players = pair;
    authority_->onEnded = [this](const MatchNews&) { over_ = true; };
    authority_->Begin();
  } else {
    followed_ = gameObject().AddComponent<FollowedMatch>();
    followed_->match = match;
    follower_ = gameObject().AddComponent<MatchFollower>();
    follower_->client = client;
    follower_->match = match;
    follower_->followed = followed_;
    follower_->input = match->playerController;  // the pointer
    follower_->players = pair;
    follower_->onEnded = [this](const MatchNews&) { over_ = true; };
    follower_->onLost = [this](const std::string&) { Lose("label-lan-match-lost"); };
    follower_->Begin();
  }
  engine::Log::Info(std::string("Network match: ") +
                    (authority_ ? "this copy runs it" : "following the other copy"));
  if (showMatch) showMatch();
}

void NetworkMatch::Lose(const std::string& key) {
  if (over_ && !lostKey_.empty()) return;
  engine::Log::Warning("Network match ended early: " + key);
  over_ = true;
  lostKey_ = key;
}

void NetworkMatch::Update() {
  if (done_) return;
  if (pending_) {
    pending_ = false;
    Begin();
    return;
  }
  if (!begun_) return;
  if (!lostKey_.empty()) {
    // No end-of-match panel for a match cut short: the match display goes, and the board goes
    // back behind the menu, as after any match.
    if (follower_) follower_->Finish();
    if (auto* display = gameObject().scene().FindObjectOfType<GameSessionActivator>(true))
      display->Activate(false);
    match->CloseEndPanel();
    End();
    if (lost) lost(lostKey_);
    return;
  }
  // The end-of-match panel offers no match of this copy alone: the way on is the main menu.
  if (over_) ShowLocalChoices(false);
  // The person here ended the match from the pause screen: on the authority that is the match's
  // end for both; the follower leaves it (the other copy hears it left).
  if (follower_ && !over_ && match->Terminated()) {
    over_ = true;
    client->OnDestroy();
  }
  if (matchShown && !matchShown()) End();
}

// Gives the scene back and ends the connection and this object.
void NetworkMatch::ShowLocalChoices(bool shown) {
  auto* results = gameObject().scene().FindObjectOfType<ui::ResultsPanel>(true);
  if (!results) return;
  for (size_t i = 0; i < 2 && i < results->buttons.size(); ++i)
    if (results->buttons[i] && results->buttons[i]->gameObject().activeSelf() != shown)
      results->buttons[i]->gameObject().SetActive(shown);
}

void NetworkMatch::End() {
  done_ = true;
  ShowLocalChoices(true);
  if (follower_) follower_->Finish();
  if (match->playerTwoController == remote_) match->playerTwoController = match->cpuController;
  match->remotePlayer = nullptr;
  match->remotePlayers = nullptr;
  if (remote_) remote_->Disable();
  client->SetPlayHandler(nullptr);
  client->OnDestroy();  // the farewell goes out now
  gameObject().scene().Destroy(&gameObject());
}

}  // namespace com::quennerbolt::morvantis::net
