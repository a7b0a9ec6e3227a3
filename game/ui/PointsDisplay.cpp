#include "game/ui/PointsDisplay.h"

#include <algorithm>
#include <cmath>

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
  if (counter && !counter->destroyed()) counter->SetPoints(counter->Points() + score);
}

void ScorePopup::Update() {
  auto* rt = GetComponent<eui::RectTransform>();
  if (!rt) return;
  if (!started_) {
    started_ = true;
    startY_ = rt->anchoredPosition.y;
  }
  age_ += engine::Time::unscaledDeltaTime();
  const float t = std::clamp(age_ / life, 0.0f, 1.0f);
  rt->anchoredPosition.y = startY_ + rise * (1 - (1 - t) * (1 - t));
  const float alpha = t < 0.7f ? 1.0f : 1.0f - (t - 0.7f) / 0.3f;
  for (auto* text : gameObject().GetComponentsInChildren<eui::Text>(true)) text->color.a = alpha;
  if (age_ >= life) gameObject().scene().Destroy(&gameObject());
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

void ScoreAnimator::AnimateText() {
  std::optional<ScoreText> next;
  {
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
    if (auto* rt = popup->GetComponent<eui::RectTransform>(); rt && where)
      if (auto at = where()) rt->anchoredPosition = *at;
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
    if (i > 0 && (digits.size() - i) % 3 == 0) out += groupSeparator;
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

void ResourceCounter::Update() {
  if (!counter) return;
  const auto culture = NumberCulture::ForLanguage(ui::LocaleManager::Instance().lang);
  counter->text = Format(Setting::Get(Setting::CoinResource), culture.groupSeparator);
}

}  // namespace com::quennerbolt::morvantis
