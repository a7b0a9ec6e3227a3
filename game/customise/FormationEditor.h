#pragma once
// The editor of the Custom formation: a person drags nails on a top view of the board; every place
// is checked before it is taken, and the nail's mirror image on the other half follows it.
//
// Must: keep every nail inside the playing area, clear of every other nail, of the centre spot and
// of the shootout's kick spots; keep outfield nails out of the kick-off lane (the catalogue's rule
// for every formation) and out of both goal mouths, and each keeper inside
// the mouth of the goal it keeps; keep the formation point-symmetric through the centre (nail i and
// its partner at −position, of the other team), so both players get the same formation; refuse a
// place with a reason and change nothing then. Assumes the stock formation it starts from is
// point-symmetric with one keeper per goal (every authored formation is; the constructor throws
// otherwise).
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/board/Catalogue.h"

namespace com::quennerbolt::morvantis::customise {

/// How far apart things must stay, in world units (50 mm each).
struct PlacementRules {
  float nailSpacing = 0.7f;      ///< centre to centre: two heads and a coin fit between
  float wallMargin = 0.5f;       ///< from the playing area's edge to a nail's centre
  float spotClearance = 0.6f;    ///< from the centre spot and each kick spot
  float mouthDepth = 1.5f;       ///< the goal mouth reaches this far in from the goal line
  float mouthSideMargin = 0.5f;  ///< the mouth is this much wider than the goal on each side
};

/// Why a place was refused.
enum class Refusal {
  OutsideArea,        ///< beyond the playing area (less the wall margin)
  TooClose,           ///< nearer than the spacing to another nail, or to its own mirror image
  InGoalMouth,        ///< an outfield nail inside a goal mouth
  KeeperLeavesMouth,  ///< a keeper outside the mouth of the goal it keeps
  OnSpot,             ///< on the centre spot or a kick spot
  InKickOffLane,      ///< an outfield nail straight in front of the centre spot
  NoSuchNail,         ///< the index names no nail
};
/// The localisation key of a refusal's message ("message-formation-…").
const char* MessageKey(Refusal refusal);
/// The English text of a refusal (logs and tests).
const char* Describe(Refusal refusal);

class FormationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FormationEditor {
 public:
  /// A formation holds at most this many nails (the checks compare every pair).
  static constexpr std::size_t kMaxNails = 64;

  /// Starts from `stock`; FormationError when it is not symmetric or a place breaks the rules.
  FormationEditor(const BoardLayout& layout, const FormationTemplate& stock,
                  PlacementRules rules = {});

  /// Every nail, both halves, in the stock's order.
  const std::vector<FormationTemplate::Spot>& Nails() const { return nails_; }
  /// The index of the nail that mirrors nail `i`.
  int Partner(int i) const { return partner_.at(static_cast<size_t>(i)); }
  /// The nail whose centre is nearest to (x, z) within `reach`, or −1 (for picking by pointer).
  int NailAt(float x, float z, float reach) const;

  /// Moves nail `i` to (x, z) on the board and its partner to (−x, −z). Nothing changes when the
  /// place is refused: the reason is returned.
  std::optional<Refusal> Move(int i, float x, float z);
  /// Checks a place for nail `i` without moving anything.
  std::optional<Refusal> Check(int i, float x, float z) const;
  /// Back to a stock formation (FormationError as for the constructor).
  void Reset(const FormationTemplate& stock);
  /// Whether the nails differ from the stock formation last started from.
  bool Changed() const { return changed_; }

  /// The edited formation: the stock's id, name, type and kick spots with the edited nails.
  FormationTemplate Result() const;

  /// Checks a whole formation against the rules (a saved file is read through this); the first
  /// fault as "nail N: REASON", or nothing.
  static std::optional<std::string> Validate(const BoardLayout& layout,
                                             const FormationTemplate& formation,
                                             PlacementRules rules = {});

 private:
  FormationEditor() = default;
  void Load(const FormationTemplate& stock);
  std::optional<Refusal> CheckPlace(int i, engine::Vector3 at) const;

  BoardLayout layout_;
  PlacementRules rules_;
  FormationTemplate stock_;
  std::vector<FormationTemplate::Spot> nails_;
  std::vector<int> partner_;
  bool changed_ = false;
};

}  // namespace com::quennerbolt::morvantis::customise
