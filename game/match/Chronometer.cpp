/*
 * Shows the time left in the match, polling the match state on each Update and rewriting the text
 * only when the minutes, seconds or tenths change.
 */
#include "game/match/Chronometer.h"

#include "engine/ui/UI.h"
#include "game/match/BaseMatchController.h"
#include "game/match/MatchDisplayFormat.h"
#include "game/match/MatchDisplayLink.h"

namespace com::quennerbolt::morvantis::ui {

void Chronometer::Awake() {
  text = GetComponentInChildren<engine::ui::Text>(true);
  MatchDisplayWidget::Awake();
}

void Chronometer::Update() {
  auto state = State();
  if (!state) return;
  const float remaining = state->RemainingTime();
  if (remaining < 0) return;  // time is up: the clock keeps its last value
  const ClockReading r = ReadClock(remaining);
  if (r.minutes == minRemaining && r.seconds == secRemaining && r.tenths == msRemaining) return;
  minRemaining = r.minutes;
  secRemaining = r.seconds;
  msRemaining = r.tenths;
  WriteClock(r, textWrap);
  if (!text) return;
  text->text = textWrap;
  // Reached only when the reading changes, so a new playerColor shows with the next change of
  // tenths.
  if (const ColorTemplate* colors = ColorsOf(*state, playerColor)) text->color = colors->textColor;
}

}  // namespace com::quennerbolt::morvantis::ui
