/*
 * Turns match events into the shootout's panel, its rows of kick marks and its goal counts. The
 * event handlers only pick the events that matter and Post the work, which fetches the match state
 * afresh when it runs and does nothing if there is none. A row stores a kind of mark in its
 * markers' Scored fields, and each marker turns that into a colour at its next Update.
 */
#include "game/match/PenaltyDisplay.h"

#include <string>

#include "engine/ui/UI.h"
#include "game/match/BaseMatchController.h"
#include "game/match/MatchState.h"

namespace com::quennerbolt::morvantis {

// ---- PenaltyDisplayController

void PenaltyDisplayController::Awake() {
  controllers = gameObject().GetComponentsInChildren<PenaltyScoreController>(true);
  MatchDisplayWidget::Awake();
}

// A kick-off handled before Start has already set shown_, and its choice of visibility then
// stands.
void PenaltyDisplayController::Start() {
  // Hidden once everything under it has woken up and subscribed (an object that starts hidden
  // would wake its children only when first shown, after the kick-off they must see).
  if (!shown_) {
    gameObject().SetActive(false);
    if (legend) legend->SetActive(false);
  }
}

void PenaltyDisplayController::OnEnable() {
  for (auto* tally : controllers) tally->gameObject().SetActive(true);
}

void PenaltyDisplayController::OnMatchEvent(const MatchEvent& e) {
  if (e.EventType() != MatchEventType::MatchStarted) return;
  // Copied into the posted work by value, so that work holds no reference to the event.
  const bool shootout = e.MatchMode == MatchMode::Shootout;
  Post([this, shootout] {
    // Set for a timed match as well: the decision to stay hidden is also a decision.
    shown_ = true;
    gameObject().SetActive(shootout);
    if (matchClock) matchClock->SetActive(!shootout);
    if (legend) legend->SetActive(shootout);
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
    // Enabled, which the row gives to markers without a kick, is drawn here.
    default:
      image->color = enabledColor;
      break;
  }
}

// ---- PenaltyScoreController

void PenaltyScoreController::OnEnable() {
  // One-time setup, however often the row is shown again; repeating it would blank the marks and
  // join the bus a second time.
  if (!initialized) {
    initialized = true;
    penaltyButtons = gameObject().GetComponentsInChildren<PenaltyScoreButtonController>(true);
    // Markers are constructed as Invisible, so without this an unused row would not show its empty
    // places.
    for (auto* marker : penaltyButtons) marker->Scored = PenaltyButtonTypes::Enabled;
    if (!image) image = GetComponent<engine::ui::Image>();
    JoinBus();
  }
  // Done at every showing, because the match state may have been replaced since the last one.
  auto state = State();
  if (state && image)
    if (const ui::ColorTemplate* c = ColorsOf(*state, player)) image->color = c->imageColor;
}

void PenaltyScoreController::OnMatchEvent(const MatchEvent& e) {
  // Scaled time: the tally never changes while the game is paused.
  if (e.EventType() == MatchEventType::TurnEnded) Post([this] { Refresh(); });
}

// Rebuilds the row from the complete move list instead of adding the latest kick, so repeated
// calls give the same marks.
void PenaltyScoreController::Refresh() {
  auto state = State();
  if (!state) return;
  auto stats = state->PlayerStats()[static_cast<size_t>(player)];
  if (!stats) return;
  std::vector<bool> kicks;
  for (const auto& move : stats->Moves()) kicks.push_back(move.Scored);
  // TallyMarkers decides which marks the row shows; markers beyond the end of its result go back
  // to Enabled.
  const auto markers = TallyMarkers(kicks);
  for (size_t i = 0; i < penaltyButtons.size(); ++i)
    penaltyButtons[i]->Scored = i < markers.size() ? markers[i] : PenaltyButtonTypes::Enabled;
}

// ---- PenaltyScoreCountController

void PenaltyScoreCountController::Awake() {
  if (!text) text = GetComponentInChildren<engine::ui::Text>(true);
  if (!image) image = GetComponent<engine::ui::Image>();
  MatchDisplayWidget::Awake();
}

void PenaltyScoreCountController::OnMatchEvent(const MatchEvent& e) {
  // The match state is read on the main loop, where the match controller replaces it.
  if (e.EventType() == MatchEventType::MatchStarted) {
    Post([this] {
      auto state = State();
      if (!state) return;
      if (const ui::ColorTemplate* c = ColorsOf(*state, player)) {
        if (image) image->color = c->imageColor;
        if (text) text->color = c->textColor;
      }
    });
  } else if (e.EventType() == MatchEventType::TurnEnded) {
    Post([this] {
      // TotalScore would not do for a shootout, as it includes the drawn match: after 2:2, player
      // 0's first penalty goal makes it 3, while PenaltyScore gives 1.
      auto state = State();
      if (!state || !text) return;
      // The goals of the shootout (the kicks are the marks of the row).
      if (auto penalty = std::dynamic_pointer_cast<PenaltyMatchState>(state))
        text->text = std::to_string(penalty->PenaltyScore[static_cast<size_t>(player & 1)]);
      else if (auto stats = state->PlayerStats()[static_cast<size_t>(player)])
        text->text = std::to_string(stats->Goals());
    });
  }
}

}  // namespace com::quennerbolt::morvantis
