#include "game/match/PenaltyDisplay.h"

#include <string>

#include "engine/ui/UI.h"
#include "game/match/BaseMatchController.h"

namespace com::quennerbolt::morvantis {

namespace {
const MatchEvent* AsMatchEvent(const GameEventPtr& data) {
  return dynamic_cast<const MatchEvent*>(data.get());
}
}  // namespace

// ---- PenaltyDisplayController

void PenaltyDisplayController::Awake() {
  controllers = gameObject().GetComponentsInChildren<PenaltyScoreController>(true);
  Q::Subscribe(this, {GameEventType::MatchEvent});
}

void PenaltyDisplayController::Start() {
  // Hidden once everything under it has woken up and subscribed (an object that starts hidden
  // would wake its children only when first shown, after the kick-off they must see).
  if (!shown_) gameObject().SetActive(false);
}

void PenaltyDisplayController::OnEnable() {
  for (auto* tally : controllers) tally->gameObject().SetActive(true);
}

void PenaltyDisplayController::OnDestroy() { Q::Unsubscribe(this); }

void PenaltyDisplayController::Listen(const GameEventPtr& data) {
  auto* e = AsMatchEvent(data);
  if (!e || e->EventType() != MatchEventType::MatchStarted) return;
  const bool shootout = e->MatchMode == MatchMode::Shootout;
  link_.Post([this, shootout] {
    shown_ = true;
    gameObject().SetActive(shootout);
  });
}

// ---- PenaltyScoreButtonController

void PenaltyScoreButtonController::Awake() {
  if (!image) image = GetComponent<engine::ui::Image>();
}

void PenaltyScoreButtonController::Update() {
  if (!image) return;
  switch (Scored) {
    case PenaltyButtonTypes::Scored:
      image->color = scoredColor;
      break;
    case PenaltyButtonTypes::Failed:
      image->color = failedColor;
      break;
    case PenaltyButtonTypes::Invisible:
      image->color = invisibleColor;
      break;
    default:
      image->color = enabledColor;
      break;
  }
}

// ---- PenaltyScoreController

void PenaltyScoreController::OnEnable() {
  if (!initialized) {
    initialized = true;
    penaltyButtons = gameObject().GetComponentsInChildren<PenaltyScoreButtonController>(true);
    for (auto* marker : penaltyButtons) marker->Scored = PenaltyButtonTypes::Enabled;
    if (!image) image = GetComponent<engine::ui::Image>();
    controller_ = FindMatchController(*this);
    Q::Subscribe(this, {GameEventType::MatchEvent});
  }
  auto state = CurrentState(controller_, *this);
  if (state && image)
    if (const ui::ColorTemplate* c = ColorsOf(*state, player)) image->color = c->imageColor;
}

void PenaltyScoreController::OnDestroy() { Q::Unsubscribe(this); }

void PenaltyScoreController::Listen(const GameEventPtr& data) {
  auto* e = AsMatchEvent(data);
  // Scaled time: the tally never changes while the game is paused.
  if (e && e->EventType() == MatchEventType::TurnEnded) link_.Post([this] { Refresh(); });
}

void PenaltyScoreController::Refresh() {
  auto state = CurrentState(controller_, *this);
  if (!state) return;
  auto stats = state->PlayerStats()[static_cast<size_t>(player)];
  if (!stats) return;
  std::vector<bool> kicks;
  for (const auto& move : stats->Moves()) kicks.push_back(move.Scored);
  const auto markers = TallyMarkers(kicks);
  for (size_t i = 0; i < penaltyButtons.size(); ++i)
    penaltyButtons[i]->Scored = i < markers.size() ? markers[i] : PenaltyButtonTypes::Enabled;
}

// ---- PenaltyScoreCountController

void PenaltyScoreCountController::Awake() {
  if (!text) text = GetComponentInChildren<engine::ui::Text>(true);
  if (!image) image = GetComponent<engine::ui::Image>();
  controller_ = FindMatchController(*this);
  Q::Subscribe(this, {GameEventType::MatchEvent});
}

void PenaltyScoreCountController::OnDestroy() { Q::Unsubscribe(this); }

void PenaltyScoreCountController::Listen(const GameEventPtr& data) {
  auto* e = AsMatchEvent(data);
  if (!e) return;
  // The match state is read on the main loop, where the match controller replaces it.
  if (e->EventType() == MatchEventType::MatchStarted) {
    link_.Post([this] {
      auto state = CurrentState(controller_, *this);
      if (!state) return;
      if (const ui::ColorTemplate* c = ColorsOf(*state, player)) {
        if (image) image->color = c->imageColor;
        if (text) text->color = c->textColor;
      }
    });
  } else if (e->EventType() == MatchEventType::TurnEnded) {
    link_.Post([this] {
      auto state = CurrentState(controller_, *this);
      if (!state || !text) return;
      if (auto stats = state->PlayerStats()[static_cast<size_t>(player)])
        text->text = std::to_string(stats->Moves().size());
    });
  }
}

}  // namespace com::quennerbolt::morvantis
