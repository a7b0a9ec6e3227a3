/*
 * Runs the match on this copy and reports it to the other. Begin starts the match, sends the setup
 * and sets running_, which lets FixedUpdate and Update act. From then on FixedUpdate streams
 * poses, while Update numbers the turns and sends what Now reads. Both stop once ended_ is set.
 * The caller must fill in client, match and remote before Begin.
 */
#include "game/net/play/MatchAuthority.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/board/CoinConstructor.h"
#include "game/board/CoinContainer.h"
#include "game/board/Environment.h"
#include "game/match/MatchController.h"
#include "game/match/Setting.h"
#include "game/net/play/RemoteInput.h"

namespace com::quennerbolt::morvantis::net {

namespace {
// The news that matter to the other copy's play, the clocks left aside.
bool SamePlay(const MatchNews& a, const MatchNews& b) {
  // Running clocks differ from frame to frame, so comparing them would send news almost every
  // frame.
  return a.kind == b.kind && a.turn == b.turn && a.player == b.player && a.score0 == b.score0 &&
         a.score1 == b.score1 && a.waiting == b.waiting && a.outside == b.outside;
}
}  // namespace

void MatchAuthority::Begin() {
  remote->matchController = match;
  remote->Disable();
  turnSeconds_ = static_cast<float>(Setting::Get(Setting::TurnTimer));
  // Player 1 is the other copy: its input takes the computer's place.
  match->PlayerCount = 1;
  match->Mode = MatchMode::Match;
  match->remotePlayer = remote;
  match->remotePlayers = players;
  match->StartGame(false);
  client->SetPlayHandler([this](const Object& record) {
    if (auto shot = record.As<Shot>()) remote->Take(*shot);
  });
  // Goes out after StartGame, so it describes the started match, and before running_ is set, so no
  // pose or news can precede it.
  client->SendPlay(Object(Setup()));
  running_ = true;
  turnBeganAt_ = match->TurnBeganAt();
  turn_ = 1;
  remote->turn = turn_;
}

MatchNews MatchAuthority::Now() const {
  MatchNews n;
  auto state = match->MatchState();
  n.turn = turn_;
  n.player = static_cast<int>(state->CurrentPlayer());
  auto score = state->TotalScore();
  n.score0 = score[0];
  n.score1 = score[1];
  auto* body = match->CurrentCoin()->Body;
  // The follower shoots only while this is false, so a coin still moving holds its shot back.
  n.waiting = match->turnController != TurnController::Playing || !body->IsSleeping();
  n.outside = match->IsOutside();
  n.timeLeft = std::max(0.0f, state->RemainingTime());
  n.turnLeft = std::max(0.0f, state->TurnTimer().Remaining(turnSeconds_));
  if (match->turnController == TurnController::Ended) {
    n.kind = MatchNews::Ended;
    n.winner = state->Winner();
    n.waiting = true;
  }
  return n;
}

MatchSetup MatchAuthority::Setup() const {
  MatchSetup s;
  BoardChoice board = match->environment->Shown();
  s.board = board.board;
  s.formation = board.formation;
  s.pins = board.pins;
  if (auto* coin = match->CurrentCoin()->Constructor; coin && coin->coinList && coin->descriptor)
    s.coin = coin->coinList->IndexOf(coin->descriptor.get());
  s.matchSeconds = Setting::Get(Setting::MatchTime) * 60;
  s.turnSeconds = static_cast<std::int32_t>(turnSeconds_);
  return s;
}

void MatchAuthority::FixedUpdate() {
  if (!running_ || ended_) return;
  auto* body = match->CurrentCoin()->Body;
  auto p = body->position();
  auto q = body->rotation();
  // Steps count up from 1; the follower drops a pose whose step is not above its newest.
  client->SendPlay(Object(CoinPose{++step_, p.x, p.y, p.z, q.x, q.y, q.z, q.w}));
}

void MatchAuthority::Update() {
  if (!running_ || ended_) return;
  // A new start time counts as a new turn even for the same player; the follower sends at most one
  // shot per turn number.
  if (match->TurnBeganAt() != turnBeganAt_) {
    turnBeganAt_ = match->TurnBeganAt();
    remote->turn = ++turn_;
  }
  MatchNews now = Now();
  sinceSent_ += engine::Time::unscaledDeltaTime();
  // A goal 0.3 seconds after the last send goes out at once and restarts the one-second wait.
  if (!SamePlay(now, sent_) || sinceSent_ >= 1.0f) {
    client->SendPlay(Object(now));
    sent_ = now;
    sinceSent_ = 0;
  }
  // Comes after the send, because ended_ stops this method from the next frame on.
  if (now.kind == MatchNews::Ended) {
    ended_ = true;
    if (onEnded) onEnded(now);
  }
}

}  // namespace com::quennerbolt::morvantis::net
