/*
 * Tints a material by the shot power of the arrow display's controller and scrolls its texture
 * with game time.
 */
#include "game/controller/ColorChangerControl.h"

#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "game/controller/ArrowControllerAnimation.h"

namespace com::quennerbolt::morvantis::controller {

void ColorChangerControl::Start() {
  // The controller is copied once, so it must be bound to the arrow before this runs; without one
  // the texture still scrolls.
  if (auto* parent = transform().parent())
    if (auto* arrow = parent->gameObject().GetComponent<ArrowControllerAnimation>())
      ic = arrow->inputController;
  if (auto* renderer = GetComponent<engine::MeshRenderer>()) mat = &renderer->material();
}

void ColorChangerControl::Update() {
  uv += animationSpeed * engine::Time::deltaTime();
  if (!mat) return;
  if (ic)
    mat->SetColor(engine::Color::Lerp(start, end, engine::math::Clamp01(ic->PowerPercentage())));
  mat->SetTextureOffset("_MetalTex", uv);
}

}  // namespace com::quennerbolt::morvantis::controller
