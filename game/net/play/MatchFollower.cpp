#include "game/net/play/MatchFollower.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/board/CoinConstructor.h"
#include "game/board/CoinContainer.h"
#include "game/board/Environment.h"
#include "game/match/MatchController.h"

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
    news_ = *news;
    if (news->kind == MatchNews::Ended && !ended_) {
      ended_ = true;
      if (input) input->Disable();
      if (onEnded) onEnded(news_);
    }
  }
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
