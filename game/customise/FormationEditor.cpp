/*
 * Checks and edits a formation whose nails come in mirrored pairs. Load accepts a formation only
 * after Validate has passed it, then keeps the nails and, in partner_, the index of each nail's
 * mirror. Check tests a wanted place and its mirror through CheckPlace, and Move writes both
 * positions only when neither is refused. Validate runs the same CheckPlace over a whole
 * formation, so loading and dragging follow one set of rules.
 */
#include "game/customise/FormationEditor.h"

#include <cmath>

#include <fmt/format.h>

namespace com::quennerbolt::morvantis::customise {
namespace {

float Distance2D(engine::Vector3 a, engine::Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The goal a keeper of `side` keeps: its goal line's z and half width, from the layout's goal
// triggers (the goal attacked by player `side`), else the end of the playing area.
struct Mouth {
  float lineZ = 0;
  float halfWidth = 1.1f;
};

// The side alone gives a line measured from z = 0; a matching goal part replaces it with one
// measured from the centre spot. The part's z only picks the end: with a playing length of 20 and
// the centre at 0, a trigger at 10.4 still gives a line at 10.
Mouth MouthOf(const BoardLayout& layout, int side) {
  Mouth m;
  m.lineZ = (side == 0 ? 1 : -1) * layout.playingLength / 2;
  for (const auto& part : layout.parts)
    if (part.role == PartRole::Goal && part.side == side) {
      m.halfWidth = part.size.x / 2;
      m.lineZ = part.center.z > layout.centreSpot.z
                    ? layout.centreSpot.z + layout.playingLength / 2
                    : layout.centreSpot.z - layout.playingLength / 2;
    }
  return m;
}

// The inward distance grows from the goal line towards the centre at either end: for a line at 10
// and a nail at 9 it is 1, and so it is for −10 and −9. Behind the line it is negative and the
// nail is outside.
bool InMouth(const Mouth& m, const PlacementRules& r, engine::Vector3 centre, engine::Vector3 p) {
  float inward = m.lineZ > centre.z ? m.lineZ - p.z : p.z - m.lineZ;
  return std::abs(p.x - centre.x) <= m.halfWidth + r.mouthSideMargin && inward >= 0 &&
         inward <= r.mouthDepth;
}

// For each nail, the nail standing at its mirror image through the centre (−1: none).
std::vector<int> PairPartners(const std::vector<FormationTemplate::Spot>& nails) {
  std::vector<int> partner(nails.size(), -1);
  // Negating a position mirrors it through the origin, so x 2, z 5 pairs with x −2, z −5, give or
  // take 0.001. The test j != i keeps a nail at the origin from being its own partner.
  for (size_t i = 0; i < nails.size(); ++i)
    for (size_t j = 0; j < nails.size(); ++j)
      if (j != i && Distance2D(nails[i].position, -nails[j].position) < 1e-3f)
        partner[i] = static_cast<int>(j);
  return partner;
}

}  // namespace

const char* MessageKey(Refusal refusal) {
  switch (refusal) {
    case Refusal::OutsideArea:
      return "message-formation-outside";
    case Refusal::TooClose:
      return "message-formation-too-close";
    case Refusal::InGoalMouth:
      return "message-formation-goal-mouth";
    case Refusal::KeeperLeavesMouth:
      return "message-formation-keeper";
    case Refusal::OnSpot:
      return "message-formation-spot";
    case Refusal::InKickOffLane:
      return "message-formation-lane";
    case Refusal::NoSuchNail:
      break;
  }
  return "message-formation-no-nail";
}

const char* Describe(Refusal refusal) {
  switch (refusal) {
    case Refusal::OutsideArea:
      return "outside the playing area";
    case Refusal::TooClose:
      return "too close to another nail";
    case Refusal::InGoalMouth:
      return "in a goal mouth";
    case Refusal::KeeperLeavesMouth:
      return "a keeper must stay in front of its goal";
    case Refusal::OnSpot:
      return "on the centre spot or a kick spot";
    case Refusal::InKickOffLane:
      return "in the kick-off lane in front of the centre spot";
    case Refusal::NoSuchNail:
      break;
  }
  return "no such nail";
}

FormationEditor::FormationEditor(const BoardLayout& layout, const FormationTemplate& stock,
                                 PlacementRules rules)
    : layout_(layout), rules_(rules) {
  Load(stock);
}

void FormationEditor::Reset(const FormationTemplate& stock) { Load(stock); }

void FormationEditor::Load(const FormationTemplate& stock) {
  // Validation comes before the first assignment, so a formation that throws leaves the earlier
  // nails and pairs in place. layout_ and rules_ must already be set.
  if (auto fault = Validate(layout_, stock, rules_))
    throw FormationError("formation " + stock.id + ": " + *fault);
  stock_ = stock;
  nails_ = stock.nails;
  partner_ = PairPartners(nails_);
  changed_ = false;
}

int FormationEditor::NailAt(float x, float z, float reach) const {
  int best = -1;
  // Starting at reach makes it the limit, and <= lets a nail at exactly that distance count; of
  // two equally near nails the later index wins.
  float bestDistance = reach;
  for (size_t i = 0; i < nails_.size(); ++i) {
    float d = Distance2D(nails_[i].position, {x, 0, z});
    if (d <= bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

std::optional<Refusal> FormationEditor::Check(int i, float x, float z) const {
  if (i < 0 || i >= static_cast<int>(nails_.size())) return Refusal::NoSuchNail;
  engine::Vector3 at{x, nails_[static_cast<size_t>(i)].position.y, z};
  if (auto r = CheckPlace(i, at)) return r;
  int j = Partner(i);
  // The partner is tested in its own right, since the other end can differ, for example by a goal
  // of another width.
  return CheckPlace(j, {-at.x, at.y, -at.z});
}

// The place `at` for nail `i`, its partner standing at the mirror image.
std::optional<Refusal> FormationEditor::CheckPlace(int i, engine::Vector3 at) const {
  const engine::Vector3 c = layout_.centreSpot;
  if (std::abs(at.x - c.x) > layout_.playingWidth / 2 - rules_.wallMargin ||
      std::abs(at.z - c.z) > layout_.playingLength / 2 - rules_.wallMargin)
    return Refusal::OutsideArea;
  if (Distance2D(at, c) < rules_.spotClearance) return Refusal::OnSpot;
  // Each listed kick spot stands for two, itself and its mirror on the other half.
  for (const auto& spot : stock_.penaltyPositions)
    if (Distance2D(at, spot) < rules_.spotClearance || Distance2D(at, -spot) < rules_.spotClearance)
      return Refusal::OnSpot;
  const int keeper = nails_[static_cast<size_t>(i)].keeperSide;
  if (keeper < 0 && std::abs(at.x - c.x) < FormationTemplate::kickOffLaneHalfWidth &&
      std::abs(at.z - c.z) < FormationTemplate::kickOffLaneLength)
    return Refusal::InKickOffLane;
  for (int side : {0, 1}) {
    bool inside = InMouth(MouthOf(layout_, side), rules_, c, at);
    if (keeper == side && !inside) return Refusal::KeeperLeavesMouth;
    if (keeper < 0 && inside) return Refusal::InGoalMouth;
  }
  const int partner = Partner(i);
  engine::Vector3 mirror{-at.x, at.y, -at.z};
  for (size_t n = 0; n < nails_.size(); ++n) {
    // The nail and its partner move together, so their present places must not block the move;
    // every other nail is compared with both new places.
    if (static_cast<int>(n) == i || static_cast<int>(n) == partner) continue;
    if (Distance2D(at, nails_[n].position) < rules_.nailSpacing ||
        Distance2D(mirror, nails_[n].position) < rules_.nailSpacing)
      return Refusal::TooClose;
  }
  // The pair is twice as far apart as the nail is from the origin, so a spacing of 0.7 asks for at
  // least 0.35 from it.
  if (Distance2D(at, mirror) < rules_.nailSpacing) return Refusal::TooClose;
  return std::nullopt;
}

std::optional<Refusal> FormationEditor::Move(int i, float x, float z) {
  if (auto refused = Check(i, x, z)) return refused;
  auto& nail = nails_[static_cast<size_t>(i)];
  auto& mirror = nails_[static_cast<size_t>(Partner(i))];
  // Only x and z change; each of the two nails keeps its own height.
  nail.position = {x, nail.position.y, z};
  mirror.position = {-x, mirror.position.y, -z};
  changed_ = true;
  return std::nullopt;
}

FormationTemplate FormationEditor::Result() const {
  FormationTemplate f = stock_;
  f.nails = nails_;
  return f;
}

std::optional<std::string> FormationEditor::Validate(const BoardLayout& layout,
                                                     const FormationTemplate& formation,
                                                     PlacementRules rules) {
  const auto& nails = formation.nails;
  // The size limit comes before PairPartners, whose work grows with the square of the count: 64
  // nails mean 4096 steps.
  if (nails.size() > kMaxNails)
    return fmt::format("has {} nails, at most {} are allowed", nails.size(), kMaxNails);
  if (nails.empty() || nails.size() % 2 != 0)
    return fmt::format("needs an even number of nails, has {}", nails.size());
  int keepers[2] = {0, 0};
  for (const auto& n : nails)
    if (n.keeperSide == 0 || n.keeperSide == 1) ++keepers[n.keeperSide];
  if (keepers[0] != 1 || keepers[1] != 1) return std::string("needs one keeper for each goal");
  // Every nail has its mirror image, a keeper's mirror keeps the other goal.
  const std::vector<int> partner = PairPartners(nails);
  for (size_t i = 0; i < nails.size(); ++i) {
    int j = partner[i];
    if (j < 0 || (nails[i].keeperSide < 0) != (nails[static_cast<size_t>(j)].keeperSide < 0))
      return fmt::format("nail {}: has no mirror image on the other half", i + 1);
    if (nails[i].team == nails[static_cast<size_t>(j)].team)
      return fmt::format("nail {}: its mirror image is of the same team", i + 1);
  }
  // The same checks a move makes, nail by nail, against the formation as it stands.
  FormationEditor probe;
  probe.layout_ = layout;
  probe.rules_ = rules;
  probe.stock_ = formation;
  probe.nails_ = nails;
  probe.partner_ = partner;
  for (size_t i = 0; i < nails.size(); ++i)
    if (auto r = probe.CheckPlace(static_cast<int>(i), nails[i].position))
      return fmt::format("nail {}: {}", i + 1, Describe(*r));
  return std::nullopt;
}

}  // namespace com::quennerbolt::morvantis::customise
