#pragma once
// The player's own formation: kept in the data folder as "custom-formation.json", it takes the
// place of the catalogue's Custom formation in every match (the board builds its formations from
// the catalogue made current).
//
// Must: lose nothing on a failed save (written to a temporary file, then renamed over the old
// one); read a saved file through the same rules as the editor, so a damaged or hand-edited file
// is refused with one "FILE: FIELD: PROBLEM" line and the stock Custom formation is played.
#include <memory>
#include <optional>
#include <string>

#include "game/board/Catalogue.h"

namespace com::quennerbolt::morvantis::customise {

/// The saved formation's file in the data folder.
std::string CustomFormationFile();

/// The catalogue's formation of type Custom (the editor's starting point), or null.
FormationPtr StockCustomFormation(const Catalogue& catalogue);
/// The catalogue's index of its Custom formation, or −1.
int CustomFormationIndex(const Catalogue& catalogue);

/// Writes `formation`'s nails to `file`; false with `error` set when it cannot be written (the old
/// file is then left as it was).
bool SaveCustomFormation(const FormationTemplate& formation, const std::string& file,
                         std::string& error);
/// Reads `file` into a copy of `stock` (its id, name, type and kick spots; the saved nails).
/// Nothing when there is no file; nothing with `problem` set when it is damaged or breaks a rule.
std::optional<FormationTemplate> LoadCustomFormation(const std::string& file,
                                                     const BoardLayout& layout,
                                                     const FormationTemplate& stock,
                                                     std::string& problem);

/// A copy of `catalogue` whose Custom formation is `formation` (the other entries shared).
std::shared_ptr<const Catalogue> WithCustomFormation(const std::shared_ptr<const Catalogue>& c,
                                                     const FormationTemplate& formation);
/// The catalogue with the formation saved in `file`, or unchanged (with a logged line when the
/// file is refused).
std::shared_ptr<const Catalogue> WithSavedCustomFormation(
    const std::shared_ptr<const Catalogue>& catalogue, const std::string& file);

/// Makes `formation` the Custom formation of the current catalogue and applies it, so the next
/// match plays it (the editor calls this after saving).
void UseCustomFormation(const FormationTemplate& formation);

}  // namespace com::quennerbolt::morvantis::customise
