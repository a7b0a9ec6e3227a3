#pragma once
// What the results panel shows and posts of the points: player one's points of the match by kind,
// and the leaderboards' posting when the panel has filled in a match's results.
namespace com::quennerbolt::morvantis {
class BaseMatchController;
namespace ui {
class ResultsPanel;
}
}  // namespace com::quennerbolt::morvantis

namespace com::quennerbolt::morvantis::session {

void LinkResults(ui::ResultsPanel& panel, BaseMatchController* match);

}  // namespace com::quennerbolt::morvantis::session
