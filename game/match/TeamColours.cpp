/*
 * Each late update settles one colour per team, a preview winning over the match's, and turns it
 * into a shared material. Every marked nail of team 0 or 1 is then checked against it, so nails
 * built since the last frame are coloured too.
 */
#include "game/match/TeamColours.h"

#include "engine/core/Scene.h"
#include "game/board/Nail.h"
#include "game/match/BaseMatchController.h"
#include "game/match/Controller.h"
#include "game/ui/ColorTemplate.h"

namespace com::quennerbolt::morvantis {

void TeamColours::LateUpdate() {
  auto* match = BaseMatchController::Instance;
  auto state = match ? match->MatchState() : nullptr;
  if (!state && !preview[0] && !preview[1]) return;
  std::array<const ui::ColorTemplate*, 2> colours{nullptr, nullptr};
  if (state) colours = state->PlayerColors();
  for (size_t t = 0; t < 2; ++t) {
    if (preview[t]) colours[t] = preview[t];
    // The material test matters at first: a null colour equals the initial shown_, yet the grey
    // material must still be made.
    if (colours[t] == shown_[t] && materials_[t]) continue;
    shown_[t] = colours[t];
    engine::Color c = colours[t] ? colours[t]->imageColor : engine::Color(0.5f, 0.5f, 0.5f, 1);
    c.a = 1;
    materials_[t] = std::make_shared<SurfaceMaterial>(
        SurfaceMaterial{"Team " + std::to_string(t), c, 0.4f, 0.0f, "plain"});
  }
  for (NailTeam* nail : gameObject().scene().FindObjectsOfType<NailTeam>()) {
    if (!nail->mark || nail->team < 0 || nail->team > 1) continue;
    const MaterialPtr& m = materials_[static_cast<size_t>(nail->team)];
    if (nail->mark->material != m) nail->mark->SetMaterial(m, true);
  }
}

}  // namespace com::quennerbolt::morvantis
