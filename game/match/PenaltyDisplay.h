#pragma once
// The shootout panel: for each player a tally of five kick markers and a kick counter.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "game/match/MatchDisplayFormat.h"
#include "game/match/MatchDisplayLink.h"

namespace engine::ui {
class Text;
class Image;
}  // namespace engine::ui

namespace com::quennerbolt::morvantis {

class PenaltyScoreController;

// Shown exactly while a shootout runs.
class PenaltyDisplayController : public MatchDisplayWidget {
 public:
  std::vector<PenaltyScoreController*> controllers;  // the tallies under it
  // The match clock: a shootout has none, so it is hidden while the tallies show.
  engine::GameObject* matchClock = nullptr;
  // What the marks mean, shown with the tallies (in the match clock's place).
  engine::GameObject* legend = nullptr;

  void Awake() override;
  void Start() override;
  void OnEnable() override;

 protected:
  void OnMatchEvent(const MatchEvent& e) override;

 private:
  bool shown_ = false;  // a kick-off has decided whether it is shown
};

// One kick marker.
class PenaltyScoreButtonController : public engine::Behaviour {
 public:
  engine::ui::Image* image = nullptr;
  engine::Color invisibleColor{1, 1, 1, 0};
  engine::Color showColor{1, 1, 1, 1};  // authoring preview only
  engine::Color enabledColor{1, 1, 1, 0.3f};
  engine::Color scoredColor{1, 1, 1, 1};
  engine::Color failedColor{1, 0, 0, 1};
  PenaltyButtonTypes Scored = PenaltyButtonTypes::Invisible;

  void Awake() override;
  void Update() override;
};

// The tally of one player: five markers, then each further group of five sudden-death kicks.
class PenaltyScoreController : public MatchDisplayWidget {
 public:
  PenaltyScoreController() : MatchDisplayWidget(false) {}
  int player = 0;
  engine::ui::Image* image = nullptr;
  std::vector<PenaltyScoreButtonController*> penaltyButtons;  // expected 5
  bool initialized = false;

  // Joins the bus when first shown (its markers exist by then).
  void OnEnable() override;
  // Shows the kicks of the player's statistics on the markers.
  void Refresh();

 protected:
  void OnMatchEvent(const MatchEvent& e) override;
};

// The number of kicks one player has taken.
class PenaltyScoreCountController : public MatchDisplayWidget {
 public:
  int player = 0;
  engine::ui::Text* text = nullptr;
  engine::ui::Image* image = nullptr;

  void Awake() override;

 protected:
  void OnMatchEvent(const MatchEvent& e) override;
};

}  // namespace com::quennerbolt::morvantis
