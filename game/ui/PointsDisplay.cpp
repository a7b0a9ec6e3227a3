/*
 * Turns a player's point awards into popups, match points and stored coins. Listen picks the
 * awards out of the event bus, and AddScore counts them towards coins and queues a text;
 * AnimateText takes one text at a time from that queue and makes a popup. The popup moves by its
 * own Update, and the match points grow only when it is destroyed. The queue is shared between
 * threads and guarded by lock_, while changes to coins and points go through I::Add. Delayed calls
 * test the alive_ token, so that they do nothing once the animator is gone.
 */
#include "game/ui/PointsDisplay.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/UI.h"
#include "game/events/GameEvent.h"
#include "game/events/Invoker.h"
#include "game/locale/LocaleFormat.h"
#include "game/locale/LocaleManager.h"
#include "game/match/Player.h"
#include "game/match/Setting.h"
#include "game/points/MatchPointsCounter.h"
#include "game/points/Points.h"

namespace com::quennerbolt::morvantis {

namespace eui = engine::ui;

void ScoreTextController::OnDestroy() {
  // When a whole scene is torn down the counter may go before the popup, hence the test for
  // destroyed.
  if (counter && !counter->destroyed()) counter->SetPoints(counter->Points() + score);
}

void ScorePopup::Update() {
  auto* rt = GetComponent<eui::RectTransform>();
  if (!rt) return;
  // The start height is read at the first Update and not at creation, because AnimateText places
  // the popup after making it.
  if (!started_) {
    started_ = true;
    startY_ = rt->anchoredPosition.y;
  }
  age_ += engine::Time::unscaledDeltaTime();
  const float t = std::clamp(age_ / life, 0.0f, 1.0f);
  // An ease-out: fast at first, slowing to a stop. Halfway through life t is 0.5, the factor is 1
  // - 0.25 = 0.75, and a rise of 140 has already covered 105 units.
  risenY_ = startY_ + rise * (1 - (1 - t) * (1 - t));
  rt->anchoredPosition.y = risenY_;
  // Opaque for the first 70% of life, then a straight fade to zero: at t = 0.85 alpha is 0.5.
  const float alpha = t < 0.7f ? 1.0f : 1.0f - (t - 0.7f) / 0.3f;
  for (auto* text : gameObject().GetComponentsInChildren<eui::Text>(true)) text->color.a = alpha;
  if (age_ >= life) gameObject().scene().Destroy(&gameObject());
}

// Before its first Update a popup has no risen height yet, so its placed position stands in for
// it; LateUpdate may ask that early.
float ScorePopup::RisenY() const {
  if (started_) return risenY_;
  auto* rt = GetComponent<eui::RectTransform>();
  return rt ? rt->anchoredPosition.y : 0;
}

void ScoreAnimator::Awake() {
  Q::Subscribe(this, {GameEventType::MatchEvent, GameEventType::PointsEvent});
  std::weak_ptr<int> alive = alive_;
  I::Add(
      [this, alive] {
        if (alive.lock()) AnimateText();
      },
      0.5f, true);
}

void ScoreAnimator::OnDestroy() { Q::Unsubscribe(this); }

void ScoreAnimator::Listen(const GameEventPtr& data) {
  if (auto* m = dynamic_cast<const MatchEvent*>(data.get())) {
    // Other match events are ignored; a start sets the counter back to zero through a queued call,
    // not directly from this thread.
    if (m->EventType() != MatchEventType::MatchStarted) return;
    std::weak_ptr<int> alive = alive_;
    I::Add(
        [this, alive] {
          if (alive.lock() && matchPoints) matchPoints->SetPoints(0);
        },
        0, true);
    return;
  }
  auto* p = dynamic_cast<const PointsEvent*>(data.get());
  if (!p || !p->Player() || p->Player()->id != playerId) return;
  const Points& award = p->Points();
  const std::string description = FormatComposite(
      "{0} \t+{1}",
      {ui::LocaleManager::Localized(PointDescription::Reason(award.type)), award.total()});
  AddScore(award.total(), description);
}

void ScoreAnimator::AddScore(int64_t value, const std::string& description) {
  partialScore += static_cast<float>(value);
  // With the factor at 1200, awards of 700 and 1900 add up to 2600, a ratio of 2.17, which pays 2
  // coins and drops the other 200 points. A sum of exactly 1200 does not pass the test and stays
  // for the next award.
  if (partialScore / scoreToCoinsFactor > 1) {
    const int coins = static_cast<int>(std::floor(partialScore / scoreToCoinsFactor));
    std::weak_ptr<int> alive = alive_;
    I::Add(
        [this, alive, coins] {
          if (alive.lock()) CoinResource(CoinResource() + coins);
        },
        0, true);
    partialScore = 0;  // the remainder is dropped
  }
  std::lock_guard lock(lock_);
  textToAnimate.push_back({description, value});
}

size_t ScoreAnimator::Waiting() {
  std::lock_guard lock(lock_);
  return textToAnimate.size();
}

// Shows the oldest waiting award, then schedules itself again whether or not there was one; the
// chain begins in Awake. Without a popup maker or parent the award stays queued.
void ScoreAnimator::AnimateText() {
  std::optional<ScoreText> next;
  {
    // The entry is copied under the lock and removed only after its popup exists, so the lock is
    // free while objects are built. AddScore appends at the back, so the front is still the same
    // entry at the pop.
    std::lock_guard lock(lock_);
    if (!textToAnimate.empty()) next = textToAnimate.front();
  }
  if (next && textAnimation && transformParent) {
    engine::GameObject* popup = textAnimation(transformParent);
    if (auto* label = popup->GetComponentInChildren<eui::Text>(true)) label->text = next->scoreText;
    auto* controller = popup->GetComponent<ScoreTextController>();
    if (!controller) controller = popup->AddComponent<ScoreTextController>();
    controller->score = next->score;
    controller->counter = matchPoints;
    if (auto* rt = popup->GetComponent<eui::RectTransform>()) {
      if (where)
        if (auto at = where()) rt->anchoredPosition = *at;
      rt->anchoredPosition = StartUnder(rt->anchoredPosition, popup);
    }
    std::lock_guard lock(lock_);
    textToAnimate.pop_front();
  }
  std::weak_ptr<int> alive = alive_;
  I::Add(
      [this, alive] {
        if (alive.lock()) AnimateText();
      },
      0.2f, true);
}

namespace {

// The live popups under `parent`, oldest first, with their rectangles.
std::vector<std::pair<ScorePopup*, eui::RectTransform*>> Popups(engine::Transform* parent,
                                                                const engine::GameObject* except) {
  std::vector<std::pair<ScorePopup*, eui::RectTransform*>> out;
  if (!parent) return out;
  for (engine::Transform* child : parent->children()) {
    engine::GameObject& go = child->gameObject();
    if (&go == except || !go.activeSelf()) continue;
    auto* popup = go.GetComponent<ScorePopup>();
    auto* rt = go.GetComponent<eui::RectTransform>();
    if (popup && rt) out.push_back({popup, rt});
  }
  return out;
}

// Two popups' boxes (centred at these x, of these sizes) share some width.
bool SideBySide(float ax, const eui::RectTransform& a, float bx, const eui::RectTransform& b) {
  // Boxes 200 and 100 wide overlap when their centres are less than 150 apart.
  return std::abs(ax - bx) < (a.size().x + b.size().x) / 2;
}

// The distance between centres at which the two boxes just touch vertically: heights 60 and 40
// give 50.
float Apart(const eui::RectTransform& a, const eui::RectTransform& b) {
  return (a.size().y + b.size().y) / 2;
}

}  // namespace

// Takes the lowest place needed under any popup sharing its width. Wanted at y = 0 with another at
// -20, both 50 high, it starts at -70. The new popup is already a child of the parent, so it is
// left out of the comparison.
engine::Vector2 ScoreAnimator::StartUnder(engine::Vector2 at,
                                          const engine::GameObject* popup) const {
  auto* own = popup->GetComponent<eui::RectTransform>();
  if (!own) return at;
  for (const auto& [other, rt] : Popups(transformParent, popup))
    if (SideBySide(at.x, *own, rt->anchoredPosition.x, *rt))
      at.y = std::min(at.y, rt->anchoredPosition.y - Apart(*own, *rt));
  return at;
}

void ScoreAnimator::LateUpdate() {
  auto popups = Popups(transformParent, nullptr);
  // From the newest down to the oldest: each lifted clear of every newer one beside it.
  for (size_t i = popups.size(); i-- > 0;) {
    eui::RectTransform* rt = popups[i].second;
    // Starts from the height of the rise alone, not from the current position, or the lifts would
    // add up from frame to frame. The newer popups already have their final heights: one at 40
    // lifts an older one from 60 to 90 when both are 50 high.
    float y = popups[i].first->RisenY();
    for (size_t j = i + 1; j < popups.size(); ++j) {
      const eui::RectTransform* newer = popups[j].second;
      if (SideBySide(rt->anchoredPosition.x, *rt, newer->anchoredPosition.x, *newer))
        y = std::max(y, newer->anchoredPosition.y + Apart(*rt, *newer));
    }
    rt->anchoredPosition.y = y;
  }
}

int ScoreAnimator::CoinResource() const { return Setting::Get(Setting::CoinResource); }
void ScoreAnimator::CoinResource(int value) { Setting::Set(Setting::CoinResource, value); }

// ---- ResourceCounter

void ResourceCounter::Start() {
  if (!counter) counter = GetComponentInChildren<eui::Text>(true);
}

std::string ResourceCounter::Format(int64_t coins, const std::string& groupSeparator) {
  const bool negative = coins < 0;
  std::string digits = std::to_string(negative ? -coins : coins);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before a digit when a multiple of three digits remains: 1234567 gets one at
    // indices 1 and 4. The sign is left out of the digits so that it cannot shift the groups.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += groupSeparator;
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

void ResourceCounter::Update() {
  if (!counter) return;
  // Looked up each frame, so the separator follows a change of language.
  const auto culture = NumberCulture::ForLanguage(ui::LocaleManager::Instance().lang);
  counter->text = Format(Setting::Get(Setting::CoinResource), culture.groupSeparator);
}

}  // namespace com::quennerbolt::morvantis
