/*
 * Keeps a points number and mirrors it into the label found by Awake; without a label only the
 * number changes.
 */
#include "game/points/MatchPointsCounter.h"

#include <string>

#include "engine/ui/UI.h"

namespace com::quennerbolt::morvantis {

void MatchPointsCounter::Awake() { label_ = gameObject().GetComponent<engine::ui::Text>(); }

void MatchPointsCounter::SetPoints(int64_t value) {
  points_ = value;
  if (label_) label_->text = std::to_string(value);
}

}  // namespace com::quennerbolt::morvantis
