#include "game/match/MatchState.h"

#include "engine/prefs/Prefs.h"
#include "game/achievements/PlayerStats.h"
#include "game/match/Setting.h"

namespace com::quennerbolt::morvantis {

using engine::Prefs;

BaseMatchState::BaseMatchState(bool isSinglePlayer, std::shared_ptr<MatchPlayers> players)
    : singlePlayer_(isSinglePlayer),
      players_(players ? std::move(players) : std::make_shared<MatchPlayers>(isSinglePlayer)) {
  // Read once: a change of the setting does not change a running match.
  gameLenght = static_cast<float>(Setting::Get(Setting::MatchTime) * 60);
  for (int i = 0; i < 2; ++i) {
    auto player = (*players_)[i];
    playerStats_[static_cast<size_t>(i)] = std::make_shared<morvantis::PlayerStats>(player, this);
    playerColors_[static_cast<size_t>(i)] = player->color();
    playerNames_[static_cast<size_t>(i)] = player->name;
  }
}

BaseMatchState::~BaseMatchState() { Unsubscribe(); }

void BaseMatchState::StartMatch() {
  cpuLevel_ = singlePlayer_ ? Setting::Get(Setting::AILevel) : 1;
  matchTimer_.Start();
  turnTimer_.Start();
  started_ = true;
  Q::Subscribe(this,
               {GameEventType::CoinEvent, GameEventType::MatchEvent, GameEventType::Achievement});
}

void BaseMatchState::Listen(const GameEventPtr& data) {
  playerStats_[0]->Listen(data);
  playerStats_[1]->Listen(data);
}

void BaseMatchState::Move(int rebounds) {
  playerStats_.at(currentPlayer_.Slot())->Move(rebounds, matchTimer_.Elapsed());
  currentPlayer_ = currentPlayer_.Opponent();
  // The next player's turn clock starts when the shot is recorded.
  turnTimer_.Start();
}

void BaseMatchState::Score(PlayerIndex goal, int rebounds) {
  const PlayerIndex scorer = goal.Opponent();
  totalScore_.at(scorer.Slot()) += 1;
  const float time = matchTimer_.Elapsed();
  if (goal == currentPlayer_) {
    // Own goal: the opponent is credited, the shot counts as a move and the shooter, who
    // conceded, keeps the turn.
    playerStats_.at(scorer.Slot())->FreeScore(time);
    playerStats_.at(currentPlayer_.Slot())->Move(rebounds, time);
  } else {
    playerStats_.at(currentPlayer_.Slot())->Score(rebounds, time);
    currentPlayer_ = currentPlayer_.Opponent();
  }
  tie_ = totalScore_[0] == totalScore_[1];
  winner_ = totalScore_[0] > totalScore_[1] ? 0 : (tie_ ? -1 : 1);
  turnTimer_.Start();
}

bool BaseMatchState::Ended() const { return ended || matchTimer_.Remaining(gameLenght) <= 0; }

void BaseMatchState::EndMatch() {
  // The records of the match's last moments (its end among them: the victory is counted from it)
  // may still be on their way to this state; they are counted, later ones are not.
  Q::UnsubscribeAfterPending(this);
  matchTimer_.Stop();
  turnTimer_.Stop();
  ended = true;
}

void BaseMatchState::StopTime() {
  turnTimer_.Stop();
  matchTimer_.Stop();
}

void BaseMatchState::ResumeTime() {
  turnTimer_.Continue();
  matchTimer_.Continue();
}

void BaseMatchState::Unsubscribe() { Q::Unsubscribe(this, {}); }

void BaseMatchState::ResetTurn() { turnTimer_.Start(); }

MatchState::MatchState(bool isSinglePlayer, std::shared_ptr<MatchPlayers> players)
    : BaseMatchState(isSinglePlayer, std::move(players)) {
  mode_ = MatchMode::Match;
}

PenaltyMatchState::PenaltyMatchState(std::shared_ptr<IMatchState> previous, bool isSinglePlayer)
    : BaseMatchState(isSinglePlayer), matchState(std::move(previous)) {
  mode_ = MatchMode::Shootout;
  // Penalty goals are added on top of the drawn match's score; Tie and Winner keep their
  // construction values until the first penalty goal.
  if (matchState) totalScore_ = matchState->TotalScore();
  PenaltyScore = {0, 0};
}

std::array<const ui::ColorTemplate*, 2> PenaltyMatchState::PlayerColors() const {
  return matchState ? matchState->PlayerColors() : BaseMatchState::PlayerColors();
}

std::array<std::string, 2> PenaltyMatchState::PlayerNames() const {
  return matchState ? matchState->PlayerNames() : BaseMatchState::PlayerNames();
}

void PenaltyMatchState::StartMatch() {
  BaseMatchState::StartMatch();
  // A shootout has no match clock.
  matchTimer_.Stop();
}

void PenaltyMatchState::Move(int rebounds) {
  BaseMatchState::Move(rebounds);
  CheckShootout();
}

void PenaltyMatchState::Score(PlayerIndex goal, int rebounds) {
  BaseMatchState::Score(goal, rebounds);
  PenaltyScore.at(goal.Opponent().Slot()) += 1;
  CheckShootout();
}

void PenaltyMatchState::CheckShootout() {
  const int m0 = static_cast<int>(playerStats_[0]->Moves().size());
  const int m1 = static_cast<int>(playerStats_[1]->Moves().size());
  moves = {m0, m1};
  const int p0 = PenaltyScore[0], p1 = PenaltyScore[1];
  if (m0 <= 5 && m1 <= 5) {
    // The five regular kicks each: decided once the trailing player cannot draw level.
    const int d = p1 - p0;
    if (d > 0) {
      if (d > 5 - m0) penaltiesEnded = true;
    } else if (d < m1 - 5) {
      penaltiesEnded = true;
    }
    if ((m0 == 5 && m1 == 4) || (m0 == 4 && m1 == 5)) suddenDeath_ = true;
  } else if (m0 == m1 && p0 != p1) {
    // Sudden death: decided after each complete pair that leaves the scores different.
    penaltiesEnded = true;
  }
}

}  // namespace com::quennerbolt::morvantis
