/*
 * Reads the boost from the controller every frame and turns it into gradient values on the
 * sprite's material, hiding the sprite when there is no boost to show.
 */
#include "game/controller/BoostAnimator.h"

#include <cmath>

#include "engine/prefs/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "game/controller/PointerInputController.h"
#include "game/match/Setting.h"

namespace com::quennerbolt::morvantis::controller {

void BoostAnimator::Awake() {
  useBoost = Setting::Get(Setting::EnableBoost);
  sprite = GetComponent<engine::MeshRenderer>();
  mat = sprite ? &sprite->material() : nullptr;
}

// Read again on each enabling, so a setting changed while this was disabled takes effect.
void BoostAnimator::OnEnable() { useBoost = Setting::Get(Setting::EnableBoost); }

void BoostAnimator::Start() {
  if (sprite) sprite->SetEnabled(false);
}

void BoostAnimator::Update() {
  if (useBoost != 1 || !sprite || !mat) return;
  // The glow belongs to an aim in progress: a boost left over from the last shot shows nothing.
  float boost = controller && controller->IsEnabled() && controller->State() == PointerState::Aiming
                    ? controller->Boost()
                    : 0.0f;
  if (boost > 0) {
    mat->SetColor("_GradientB", start);
    mat->SetColor("_GradientA", end);
    // The root makes the value fall fastest at low boost: 0.25 gives 5, 1 gives 0.
    mat->SetFloat("_GradientLerp", 10.0f - 10.0f * std::sqrt(boost));
    sprite->SetEnabled(true);
  } else {
    sprite->SetEnabled(false);
  }
}

}  // namespace com::quennerbolt::morvantis::controller
