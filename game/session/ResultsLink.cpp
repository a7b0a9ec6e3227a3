/*
 * Hands the results panel two callbacks that do their work only when the panel calls them: one
 * turns the first player's totals into rows, the other asks the leaderboards to post.
 */
#include "game/session/ResultsLink.h"

#include <array>

#include "game/achievements/LeaderboardManager.h"
#include "game/locale/LocaleManager.h"
#include "game/match/BaseMatchController.h"
#include "game/points/Points.h"
#include "game/ui/ResultsPanel.h"

namespace com::quennerbolt::morvantis::session {

void LinkResults(ui::ResultsPanel& panel, BaseMatchController* match) {
  // The raw match pointer is kept in the callback, so the match must still exist whenever the
  // panel asks for rows. A null match gives an empty list.
  panel.points = [match] {
    std::vector<ui::PointsRow> rows;
    auto state = match ? match->MatchState() : nullptr;
    if (!state || !state->PlayerStats()[0]) return rows;
    auto* points = state->PlayerStats()[0]->MatchPoints();
    if (!points) return rows;
    auto all = points->Totals();  // exact sums (achievements differ in value)
    // In the order of the points' descriptions.
    for (PointsType type :
         {PointsType::Goal, PointsType::Victory, PointsType::Flawless, PointsType::Achievement,
          PointsType::Pin, PointsType::Wall, PointsType::LongShot, PointsType::FromCenter}) {
      auto it = all.find(type);
      // A kind whose points sum to zero gets no row, whatever its count.
      if (it == all.end() || it->second.total == 0) continue;
      rows.push_back({ui::LocaleManager::Localized(PointDescription::Reason(type)),
                      it->second.count, it->second.total});
    }
    return rows;
  };
  panel.postScore = [] {
    if (auto* boards = LeaderboardManager::Instance()) boards->Post();
  };
}

}  // namespace com::quennerbolt::morvantis::session
