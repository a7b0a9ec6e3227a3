#pragma once
// The players' colours: two players share one list of colour schemes and never wear the same one.
//
// Must (as the colour buttons of the customisation screen do): a stored −1 reads as 0 and a
// scheme past the list as the key's default; when both
// players' stored colours are equal, one of them moves to the next scheme (wrapping to 0), the
// one without precedence; choosing for one player the scheme the other wears moves the other to
// the next scheme. Both values are stored back.
#include "game/match/Setting.h"

namespace com::quennerbolt::morvantis::customise {

/// The colour of the player whose key is `own` (the other's is `opponent`), after the rule above;
/// `hasPrecedence` keeps `own` and moves the opponent. `count` is the number of schemes.
int CurrentColorIndex(const IntSetting& own, const IntSetting& opponent, bool hasPrecedence,
                      int count);
/// Stores `index` for `own`; an opponent on the same scheme moves to the next one.
void SetColorIndex(const IntSetting& own, const IntSetting& opponent, int index, int count);

}  // namespace com::quennerbolt::morvantis::customise
