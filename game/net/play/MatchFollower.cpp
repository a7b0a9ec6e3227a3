#include "game/net/play/MatchFollower.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/board/CoinConstructor.h"
#include "game/board/CoinContainer.h"
#include "game/board/Environment.h"
#include "game/events/EventQueue.h"
#include "game/events/GameEvent.h"
#include "game/match/MatchController.h"
#include "game/match/TurnPanel.h"
#include "game/net/play/ShownMatchState.h"

namespace com::quennerbolt::morvantis::net {

CoinContainer* FollowedMatch::CurrentCoin() const { return match->CurrentCoin(); }

engine::Vector3 FollowedMatch::GoalPosition() const {
  return match->environment->NailController->GoalKeepers[static_cast<size_t>(localPlayer)]
      ->position();
}

void MatchFollower::Begin() {
  // The result is the authority's: this copy's controller never runs and its coin is only shown.
  // The board and the coin as the authority's kick-off makes them (the chosen board, formation
  // and coin, with the coin's weight): this copy's input aims and weighs its shot on them.
  match->environment->Refresh(false, nullptr);
  match->CurrentCoin()->Constructor->UpdateCoin(false, -1);
  match->SetEnabled(false);
  match->playerOneController->Disable();
  match->playerTwoController->Disable();
  auto* body = match->CurrentCoin()->Body;
  body->SetEnabled(false);
  body->Sleep();
  body->TakePending();
  client->SetPlayHandler([this](const Object& record) { Take(record); });
  // The idle match controller left the clock paused; the input thinks in game time.
  engine::Time::SetTimeScale(1);
  running_ = true;
}

void MatchFollower::Take(const Object& record) {
  silence_ = 0;
  if (auto pose = record.As<CoinPose>()) {
    if (!poses_.empty() && pose->step <= poses_.back().step) return;  // stale
    poses_.push_back(*pose);
    while (poses_.size() > 8) poses_.pop_front();
  } else if (auto news = record.As<MatchNews>()) {
    TakeNews(*news);
  } else if (auto setup = record.As<MatchSetup>()) {
    TakeSetup(*setup);
  }
}

// The board, the nails and the coin the authority drew, and the match's clocks: the match starts
// here as it started there.
void MatchFollower::TakeSetup(const MatchSetup& setup) {
  if (setupCame_ || ended_) return;
  setupCame_ = true;
  setup_ = setup;
  match->environment->Show({setup.board, setup.formation, setup.pins});
  if (auto* coin = match->CurrentCoin()->Constructor; coin && setup.coin >= 0)
    coin->UpdateCoin(false, setup.coin);
  if (auto old = match->MatchState()) old->Unsubscribe();
  state_ = std::make_shared<ShownMatchState>(players, static_cast<float>(setup.matchSeconds));
  match->SetMatchState(state_);
  state_->StartMatch();
  auto started = std::make_shared<MatchEvent>(MatchEventType::MatchStarted);
  started->PlayerMode = PlayerMode::Multiplayer;
  started->MatchMode = MatchMode::Match;
  started->PlayerId = localPlayer;
  started->MatchTime = setup.matchSeconds / 60;
  started->TurnTimer = setup.turnSeconds;
  Q::Publish(started);
}

// The match as it stands there; the records a match played here would publish.
void MatchFollower::TakeNews(const MatchNews& news) {
  news_ = news;
  if (state_) {
    auto change = state_->Take(news);
    for (int p = 0; p < 2; ++p)
      for (int g = 0; g < change.goals[p]; ++g) {
        auto scored = std::make_shared<MatchEvent>(MatchEventType::Scored);
        scored->GoalId = 1 - p;  // the defender's goal
        scored->PlayerId = p;
        scored->PlayerMode = PlayerMode::Multiplayer;
        Q::Publish(scored);
        if (match->turnPanel) match->turnPanel->Goal(1 - p);
      }
    if (change.turn && !change.ended) {
      Q::Publish(std::make_shared<MatchEvent>(MatchEventType::TurnEnded));
      auto turn = std::make_shared<MatchEvent>(MatchEventType::TurnStarted);
      turn->PlayerId = news.player;
      turn->PlayerMode = PlayerMode::Multiplayer;
      Q::Publish(turn);
      if (match->turnPanel && !news.outside) match->turnPanel->ChangeTurn(news.player);
    }
  }
  if (news.kind == MatchNews::Ended && !ended_) {
    ended_ = true;
    if (input) input->Disable();
    if (state_) {
      auto end = std::make_shared<MatchEvent>(MatchEventType::MatchEnded);
      end->Winner = news.winner;
      end->PlayerMode = PlayerMode::Multiplayer;
      Q::Publish(end);
    }
    if (onEnded) onEnded(news_);
  }
}

void MatchFollower::Finish() {
  if (!running_) return;
  running_ = false;
  ended_ = true;
  if (input) input->Disable();
  client->SetPlayHandler(nullptr);
  auto* body = match->CurrentCoin()->Body;
  body->TakePending();
  body->SetEnabled(true);
  match->isOutside = false;
  match->SetEnabled(true);
}

// The coin between the two poses around the playhead, which runs with real time but never more
// than one step behind the newest pose nor ahead of it.
void MatchFollower::ShowCoin() {
  if (poses_.empty()) return;
  float newest = static_cast<float>(poses_.back().step);
  playhead_ = std::clamp(playhead_ + engine::Time::unscaledDeltaTime() / kStep, newest - 1, newest);
  lag_ = newest - playhead_;
  const CoinPose* a = &poses_.front();
  const CoinPose* b = &poses_.back();
  for (size_t i = 0; i + 1 < poses_.size(); ++i)
    if (poses_[i].step <= playhead_ && poses_[i + 1].step >= playhead_) {
      a = &poses_[i];
      b = &poses_[i + 1];
    }
  float span = static_cast<float>(b->step - a->step);
  float t = span > 0 ? std::clamp((playhead_ - static_cast<float>(a->step)) / span, 0.0f, 1.0f) : 1;
  engine::Vector3 pa{a->x, a->y, a->z}, pb{b->x, b->y, b->z};
  engine::Quaternion qa(a->qw, a->qx, a->qy, a->qz), qb(b->qw, b->qx, b->qy, b->qz);
  auto& coin = match->CurrentCoin()->Body->transform();
  coin.SetPosition(glm::mix(pa, pb, t));
  coin.SetRotation(glm::slerp(qa, qb, t));
}

// On this copy's turn, with the coin at rest: the input aims and pushes the coin that is only
// shown here; the push is taken off it and sent.
void MatchFollower::PlayOwnTurn() {
  auto* body = match->CurrentCoin()->Body;
  bool mine = news_.player == localPlayer && !news_.waiting && news_.kind != MatchNews::Ended;
  if (!mine || news_.turn == shotTurn_) {
    if (input && input->IsEnabled() && armedTurn_ != news_.turn) input->Disable();
    body->TakePending();
    return;
  }
  if (followed) followed->outside = news_.outside;
  match->isOutside = news_.outside;  // what the pointer input reads for a throw-in
  body->Sleep();
  if (armedTurn_ != news_.turn) {
    armedTurn_ = news_.turn;
    input->Enable();
  }
  auto pending = body->TakePending();
  bool blow = glm::length(pending.impulse) > 0;
  engine::Vector3 push = blow ? pending.impulse : pending.force;
  engine::Vector3 spin = blow ? pending.angularImpulse : pending.torque;
  float power = glm::length(push);
  if (!(power > 0)) return;
  Shot shot{news_.turn, blow,   push.x / power, push.y / power, push.z / power,
            power,      spin.x, spin.y,         spin.z};
  client->SendPlay(Object(shot));
  shotTurn_ = news_.turn;
  ++shotsSent_;
  input->Disable();
}

void MatchFollower::Update() {
  if (!running_ || ended_) return;
  silence_ += engine::Time::unscaledDeltaTime();
  if (silence_ > silenceLimit) {
    ended_ = true;
    if (input) input->Disable();
    if (onLost) onLost("the other copy stopped sending the match");
    return;
  }
  ShowCoin();
  if (input) PlayOwnTurn();
}

}  // namespace com::quennerbolt::morvantis::net
