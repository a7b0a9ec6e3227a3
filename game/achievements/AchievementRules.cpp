/*
 * Turns match and coin records into achievement progress. Each rule registers with its
 * LocalAchievements owner on construction and reads match records in Process; coin records reach
 * CoinRules through Listen and are queued with the owner. Simple rules unlock an item and drop it
 * from their list, while incremental rules raise one counter and pass the progress to every item
 * left. ValidateRule brings a rule in line with the service, and an incremental rule counts
 * nothing before it has run. A simple or incremental rule removes itself once its list is empty.
 * Stored counters are read and written through OnMainLoop.
 */
#include "game/achievements/AchievementRules.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/achievements/AchievementId.h"
#include "game/achievements/LocalAchievements.h"
#include "game/events/GameEvent.h"
#include "game/events/Invoker.h"
#include "game/match/BaseMatchController.h"
#include "game/match/IMatchState.h"
#include "game/match/Setting.h"
#include "game/social/ISocialPlatform.h"

namespace com::quennerbolt::morvantis {

using engine::Log;
using A = AchievementId;

// ---- base ----

AchievementRule::AchievementRule(LocalAchievements* owner) : rules(owner) { Register(); }
// Called from the base constructor, where virtual dispatch stops at this class: an override in a
// derived rule would not run then, and Add receives a rule whose items are not filled in yet.
void AchievementRule::Register() { rules->Add(this); }
// Remove must leave the rule object alive, because callers go on using it: MasterRule publishes
// its event afterwards, and OnEnded may go on to further unlocks after one that emptied the list.
void AchievementRule::RemoveSelf() { rules->Remove(this); }
void AchievementRule::Completed(std::shared_ptr<social::IAchievement> achievement) {
  auto e = std::make_shared<AchievementEvent>();
  e->achievement = std::move(achievement);
  rules->Announce(std::move(e));
}
// The owner must have SocialPlatform set before a rule first looks up an achievement.
social::ISocialPlatform& AchievementRule::social() const { return *rules->SocialPlatform; }
// weak_from_this is empty unless a shared_ptr already holds the owner, and the action would then
// be dropped silently. Rules that load settings in their constructors therefore need a fully
// constructed, shared owner; one that creates them in its own constructor would lose those loads.
void AchievementRule::OnMainLoop(std::function<void()> action) {
  std::weak_ptr<LocalAchievements> owner = rules->weak_from_this();
  I::Add(
      [owner, action = std::move(action)] {
        // The locked pointer also keeps the owner alive until the action returns, which matters
        // because actions capture a plain this.
        if (auto alive = owner.lock()) action();
      },
      0, true);
}

// An id that is no longer in items is ignored, so Process may call this for every matching record.
// The item is dropped after its event is published, and dropping the last one removes the rule.
void SimpleRule::Unlock(const std::string& id) {
  auto it = std::find(items.begin(), items.end(), id);
  if (it == items.end()) return;  // each one at most once per rule lifetime
  auto handle = social().Achievements().At(id);
  Log::Info("Unlocking achievement: " + handle->title());
  handle->Unlock();
  Completed(handle);
  items.erase(std::find(items.begin(), items.end(), id));
  if (items.empty()) RemoveSelf();
}

// Drops achievements the service already reports as completed, without publishing an event for
// them. After an erase the index stays put, since the next item has moved into that place; a null
// handle keeps its item.
void SimpleRule::ValidateRule() {
  for (size_t i = 0; i < items.size();) {
    auto handle = social().Achievements().Find(items[i]);
    if (handle && handle->completed())
      items.erase(items.begin() + static_cast<long>(i));
    else
      ++i;
  }
  if (items.empty()) RemoveSelf();
}

void IncrementalRule::LoadCounter(IntSetting key) {
  OnMainLoop([this, key] { counter = Setting::Get(key); });
}
// Reads the counter when the action runs, not when it is queued, so several quick increments all
// store the newest value.
void IncrementalRule::StoreCounter(IntSetting key) {
  OnMainLoop([this, key] { Setting::Set(key, counter.load()); });
}

void IncrementalRule::Increment(int amount) {
  // Set by ValidateRule while items remain, so records arriving before the first validation do not
  // count.
  if (!active) return;
  counter += amount;
  CacheCounter();
  for (size_t i = 0; i < items.size();) {
    auto handle = social().Achievements().At(items[i].second);
    // An item whose service count already equals or exceeds the counter gets nothing. Otherwise
    // only this amount is sent, even if the gap is wider; ValidateRule closes the rest.
    if (handle->current() < counter) {
      handle->Increment(amount);
      rules->SetFlush();
    }
    if (handle->completed()) {
      items.erase(items.begin() + static_cast<long>(i));
      Completed(handle);
    } else {
      ++i;
    }
  }
  if (items.empty()) {
    active = false;
    RemoveSelf();
  }
}

void IncrementalRule::ValidateRule() {
  for (size_t i = 0; i < items.size();) {
    auto handle = social().Achievements().At(items[i].second);
    // This comes before the completed check, so a finished item can raise the counter too: one
    // completed at 50 steps lifts a local count of 30 to 50.
    if (counter < handle->current()) {
      counter = handle->current();  // the service's count wins when it is higher
      CacheCounter();
    }
    // Caps the target at the item's own total, as all items share one counter. With a counter of
    // 30 and an item at 8 of 10, the limit is 10 and 2 steps are sent.
    int32_t limit = std::min(counter.load(), handle->total());
    if (handle->completed()) {
      items.erase(items.begin() + static_cast<long>(i));
      continue;
    }
    if (handle->current() < limit) {
      // Progress counted while the service was not told (offline, or another device): sent by
      // the validation's own flush.
      handle->Increment(limit - handle->current());
      rules->SetFlush();
    }
    ++i;
  }
  if (items.empty())
    RemoveSelf();
  else
    active = true;
}

// ---- CoinRules ----

CoinRules::CoinRules(LocalAchievements* owner) : SimpleRule(owner) {
  items = {A::ILoveThatDolphin, A::Flipped, A::AllBetsAreOff, A::WoodYouNailThatCoin, A::OneTouch};
  Q::Subscribe(this, {GameEventType::CoinEvent});
}
CoinRules::~CoinRules() { Q::Unsubscribe(this); }

void CoinRules::RemoveSelf() {
  Q::Unsubscribe(this, {GameEventType::CoinEvent});
  SimpleRule::RemoveSelf();
}

// Scored reads two marks: wall, set by a coin's wall hit and cleared by the next Action record,
// and center, set by BallToCenter and cleared at TurnEnded. A wall hit thus has to be processed
// between the Action and the Scored record to count.
void CoinRules::Process(const MatchEvent& e) {
  switch (e.EventType()) {
    case MatchEventType::Action:
      wall = 0;
      break;
    case MatchEventType::MatchStarted:
      mode = e.MatchMode;
      break;
    case MatchEventType::TurnStarted:
      isPlayer = !e.IsCpu;
      break;
    case MatchEventType::TurnEnded:
      center = 0;
      break;
    case MatchEventType::BallToCenter:
      center = 1;
      break;
    case MatchEventType::Scored:
      if (!isPlayer) break;
      if (wall == 1 && mode == MatchMode::Match) Unlock(A::WoodYouNailThatCoin);
      if (center == 1 && mode == MatchMode::Match) Unlock(A::OneTouch);
      break;
    default:
      break;
  }
}

void CoinRules::Listen(const GameEventPtr& data) {
  auto e = std::dynamic_pointer_cast<const CoinEvent>(data);
  if (!e || !isPlayer) return;
  // Unlocking from the bus worker itself would race with Process (and publishing from under the
  // rules lock while the worker waits for it would deadlock): the owner's serial processing runs
  // the coin record instead, after the match records delivered before it.
  rules->Enqueue([this, e] { OnCoin(*e); });
}

void CoinRules::OnCoin(const CoinEvent& coin) {
  const CoinEvent* e = &coin;
  // Listen has already tested this, but a TurnStarted record processed before this queued task may
  // have changed it.
  if (!isPlayer) return;
  switch (e->EventType()) {
    case CoinEventType::Flip:
      Unlock(A::Flipped);
      break;
    case CoinEventType::HitFourPins:
      Unlock(A::ILoveThatDolphin);
      break;
    case CoinEventType::OutOfBounds:
      Unlock(A::AllBetsAreOff);
      break;
    case CoinEventType::HitWall:
      wall = 1;
      break;
    default:
      break;
  }
}

// ---- GetSomeMileageRule ----

GetSomeMileageRule::GetSomeMileageRule(LocalAchievements* owner) : IncrementalRule(owner) {
  items = {{7004, A::GotSomeMileage}};
  LoadCounter(Setting::Flicks);
}
// Only the end of a turn that started with IsCpu moves the counter, by 2 each time.
void GetSomeMileageRule::Process(const MatchEvent& e) {
  if (e.EventType() == MatchEventType::TurnStarted)
    isCpu = e.IsCpu;
  else if (e.EventType() == MatchEventType::TurnEnded && isCpu)
    Increment(2);
}
void GetSomeMileageRule::CacheCounter() { StoreCounter(Setting::Flicks); }

// ---- MasterRule ----

MasterRule::MasterRule(LocalAchievements* owner) : AchievementRule(owner) {
  // Each pair is a weight and the achievement that earns it. Doubled, the weights sum to 700, the
  // step total of SinglePlayerMaster, so changing one means changing that total as well.
  dependencies = {{5, A::NailedThatCoin},
                  {5, A::Victory},
                  {10, A::ZeroedIn},
                  {10, A::TurnAround},
                  {15, A::FiveIsAMagicNumber},
                  {5, A::Fifth},
                  {5, A::Tenth},
                  {10, A::Twentieth},
                  {15, A::Fiftieth},
                  {20, A::Centennial},
                  {15, A::FiveInARow},
                  {15, A::HighFive},
                  {15, A::HighTen},
                  {10, A::NotThatEasyHuh},
                  {15, A::TieBreaker},
                  {20, A::ShootOut},
                  {10, A::ILoveThatDolphin},
                  {10, A::OwnNo},
                  {15, A::Flipped},
                  {15, A::AllBetsAreOff},
                  {15, A::WoodYouNailThatCoin},
                  {20, A::OneTouch},
                  {5, A::PullAFifty},
                  {5, A::PullAHundred},
                  {10, A::PullATovrasco},
                  {15, A::PullABelquino},
                  {20, A::PullAAmbrel},
                  {20, A::GotSomeMileage}};
}

void MasterRule::Process(const MatchEvent& e) {
  if (e.EventType() == MatchEventType::MatchEnded) ValidateRule();
}

void MasterRule::ValidateRule() {
  // Looked up once and then kept. When Find returns null the rule does nothing, and the next
  // MatchEnded record tries again.
  if (!achievement) achievement = social().Achievements().Find(A::SinglePlayerMaster);
  if (!achievement) return;
  if (achievement->completed()) {
    Log::Info("Removing " + achievement->title());
    RemoveSelf();
    return;
  }
  try {
    for (size_t i = 0; i < dependencies.size();) {
      auto handle = social().Achievements().At(dependencies[i].second);
      if (handle->completed()) {
        // A completed dependency adds to count and leaves the list in the same step, so it is
        // counted once however often validation runs. If a later lookup throws, the sum so far
        // stays valid and the next call carries on with the rest.
        count += dependencies[i].first * 2;
        dependencies.erase(dependencies.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
    // count starts at zero in a new rule and is rebuilt from completed dependencies, so only the
    // part the service lacks is sent: with count 60 and current 40, 20 steps.
    if (achievement->current() < count) {
      achievement->Increment(count - achievement->current());
      rules->SetFlush();
    }
    if (achievement->completed()) {
      RemoveSelf();
      Completed(achievement);
    }
  } catch (const std::exception&) {
    Log::Error("Exception validating master rule");
  }
}

// ---- PlayerGoalsRule ----

PlayerGoalsRule::PlayerGoalsRule(LocalAchievements* owner) : IncrementalRule(owner) {
  items = {{50, A::PullAFifty},
           {100, A::PullAHundred},
           {200, A::PullATovrasco},
           {500, A::PullABelquino},
           {1000, A::PullAAmbrel}};
  LoadCounter(Setting::SinglePlayerGoals);
}
// Adds one step for each Scored record whose PlayerId matches the one given at MatchStarted; the
// opponent's goals leave the counter alone.
void PlayerGoalsRule::Process(const MatchEvent& e) {
  switch (e.EventType()) {
    case MatchEventType::MatchStarted:
      playerId = e.PlayerId;  // every player mode is allowed
      break;
    case MatchEventType::MatchEnded:
      playerId = -1;
      break;
    case MatchEventType::Scored:
      if (e.PlayerId == playerId) Increment(1);
      break;
    default:
      break;
  }
}
void PlayerGoalsRule::CacheCounter() { StoreCounter(Setting::SinglePlayerGoals); }

// ---- SinglePlayerEventsRule ----

SinglePlayerEventsRule::SinglePlayerEventsRule(LocalAchievements* owner) : SimpleRule(owner) {
  items = {A::NailedThatCoin, A::ZeroedIn, A::TurnAround, A::FiveIsAMagicNumber,
           A::FiveInARow,     A::HighFive, A::HighTen,    A::NotThatEasyHuh,
           A::OwnNo,          A::Victory};
  OnMainLoop([this] { victoriesInARow = Setting::Get(Setting::SinglePlayerVictoriesInARow); });
}

void SinglePlayerEventsRule::Process(const MatchEvent& e) {
  switch (e.EventType()) {
    case MatchEventType::MatchStarted:
      if (e.PlayerMode == PlayerMode::SinglePlayer && e.MatchMode == MatchMode::Match) {
        playerId = e.PlayerId;
        matchTime = e.MatchTime;
      }
      break;
    case MatchEventType::Scored:
      // Decided by the first goal seen while the value is -1: 1 if it went into the goal with the
      // player's id, otherwise 0. Later goals do not change it.
      if (startLoosing == -1) startLoosing = e.GoalId == playerId ? 1 : 0;
      if (e.PlayerId == playerId) Unlock(e.GoalId == playerId ? A::OwnNo : A::NailedThatCoin);
      break;
    case MatchEventType::MatchEnded:
      OnEnded(e);
      break;
    default:
      break;
  }
}

void SinglePlayerEventsRule::OnEnded(const MatchEvent& e) {
  // Also protects the indexing below: a playerId of -1 would become a huge size_t. The ids must be
  // 0 and 1, since 1 - playerId picks the opponent.
  if (playerId == -1 || e.Terminated) return;
  auto* controller = BaseMatchController::Instance;
  auto state = controller ? controller->MatchState() : nullptr;
  if (!state) throw std::runtime_error("no match state");
  auto stats = state->PlayerStats();
  int p = stats[static_cast<size_t>(playerId)]->Goals();
  int c = stats[static_cast<size_t>(1 - playerId)]->Goals();
  if (e.Winner == playerId) {
    Unlock(A::Victory);
    if (c == 0)
      Unlock(A::ZeroedIn);
    else if (startLoosing == 1)
      Unlock(A::TurnAround);
    // These conditions are independent, so one win can unlock several. A 6:4 win with a MatchTime
    // of 180 passes p > 4 here and both timed checks below, as 6 + 4 is above 9.
    if (p > 4) Unlock(A::FiveIsAMagicNumber);
    victoriesInARow += 1;
    OnMainLoop(
        [this] { Setting::Set(Setting::SinglePlayerVictoriesInARow, victoriesInARow.load()); });
    if (victoriesInARow > 4) Unlock(A::FiveInARow);
    if (p > 4 && matchTime <= 180) Unlock(A::HighFive);
    if (p + c > 9 && matchTime <= 180) Unlock(A::HighTen);
  } else if (p == c) {
    // Any draw counts, 0:0 included.
    Unlock(A::NotThatEasyHuh);
  }
  playerId = startLoosing = matchTime = -1;
}

// ---- SinglePlayerShootoutRule ----

SinglePlayerShootoutRule::SinglePlayerShootoutRule(LocalAchievements* owner) : SimpleRule(owner) {
  items = {A::TieBreaker, A::ShootOut, A::ShootOutMaster};
}

void SinglePlayerShootoutRule::Process(const MatchEvent& e) {
  if (e.EventType() == MatchEventType::MatchStarted) {
    if (e.PlayerMode == PlayerMode::SinglePlayer && e.MatchMode == MatchMode::Shootout) {
      playerId = e.PlayerId;
      tieBreaker = e.TieBreaker;
      cpuLevel = e.CpuLevel;
    }
  } else if (e.EventType() == MatchEventType::MatchEnded) {
    if (playerId != -1 && !e.Terminated && e.Winner == playerId) {
      // A win unlocks exactly one of these two, depending on how the match was started; a cpuLevel
      // of 5 or more adds ShootOutMaster on top.
      Unlock(tieBreaker ? A::TieBreaker : A::ShootOut);
      if (cpuLevel > 4) Unlock(A::ShootOutMaster);
    }
    // Cleared even after a terminated match: MatchStarted sets these fields only for a
    // single-player shootout, so an old playerId would otherwise carry over into a match of
    // another kind.
    tieBreaker = false;
    playerId = cpuLevel = -1;
  }
}

// ---- SinglePlayerVictoryRule ----

SinglePlayerVictoryRule::SinglePlayerVictoryRule(LocalAchievements* owner)
    : IncrementalRule(owner) {
  // One victory counter feeds all five: after 12 wins the first two are complete and the other
  // three stand at 12.
  items = {
      {5, A::Fifth}, {10, A::Tenth}, {20, A::Twentieth}, {50, A::Fiftieth}, {100, A::Centennial}};
  LoadCounter(Setting::SinglePlayerVictories);
}
// Wins count in every match mode, shootouts included. Each start sets playerId again, to -1
// outside single-player, so nothing has to be cleared at the end.
void SinglePlayerVictoryRule::Process(const MatchEvent& e) {
  if (e.EventType() == MatchEventType::MatchStarted)
    playerId = e.PlayerMode == PlayerMode::SinglePlayer ? e.PlayerId : -1;
  else if (e.EventType() == MatchEventType::MatchEnded && playerId != -1 && !e.Terminated &&
           e.Winner == playerId)
    Increment(1);
}
void SinglePlayerVictoryRule::CacheCounter() { StoreCounter(Setting::SinglePlayerVictories); }

// ---- TwoPlayerRules ----

TwoPlayerRules::TwoPlayerRules(LocalAchievements* owner) : SimpleRule(owner) {
  items = {A::NailedItMyFriend, A::NowWereQuits, A::IOweYouOne, A::HowRout, A::HowLong};
}

void TwoPlayerRules::Process(const MatchEvent& e) {
  if (e.EventType() == MatchEventType::MatchStarted) {
    playerId = e.PlayerMode == PlayerMode::TwoPlayers ? e.PlayerId : -1;
    shootout = e.MatchMode == MatchMode::Shootout ? 1 : -1;
    return;
  }
  if (e.EventType() != MatchEventType::MatchEnded || e.Terminated || playerId == -1) return;
  auto* controller = BaseMatchController::Instance;
  auto state = controller ? controller->MatchState() : nullptr;
  if (!state) throw std::runtime_error("no match state");
  auto s = state->TotalScore();
  auto me = static_cast<size_t>(playerId), other = static_cast<size_t>(1 - playerId);
  if (e.Winner == playerId) {
    Unlock(A::NailedItMyFriend);
    // Needs a lead of at least five, such as 5:0 or 7:2.
    if (s[me] - s[other] > 4) Unlock(A::HowRout);
    auto stats = state->PlayerStats();
    // Only a won shootout in which both players made at least seven moves qualifies.
    if (shootout == 1 && stats[0]->Moves().size() > 6 && stats[1]->Moves().size() > 6)
      Unlock(A::HowLong);
  } else if (e.Winner == -1) {
    Unlock(A::NowWereQuits);
  }
  // Checked whatever the result, so a 0:0 draw unlocks this as well as NowWereQuits.
  if (s[me] == 0) Unlock(A::IOweYouOne);
  playerId = shootout = -1;
}

}  // namespace com::quennerbolt::morvantis
