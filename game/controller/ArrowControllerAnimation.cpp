/*
 * Redraws the aim display each frame from the input controller: Update moves the root to the coin,
 * turns it along the shot, then tints and switches the markers. Without an enabled, aiming
 * controller it calls DisableIndicators instead.
 */
#include "game/controller/ArrowControllerAnimation.h"

#include "engine/render/MeshRenderer.h"
#include "game/controller/PointerInputController.h"

namespace com::quennerbolt::morvantis::controller {

void ArrowControllerAnimation::Awake() {
  transform().SetRotation(engine::math::LookRotation(engine::math::Forward));
  fingerSprite = finger ? finger->GetComponent<engine::MeshRenderer>() : nullptr;
}

void ArrowControllerAnimation::Show() { gameObject().SetActive(true); }
void ArrowControllerAnimation::Hide() { gameObject().SetActive(false); }

void ArrowControllerAnimation::DisableIndicators() {
  // Update comes here every frame without an aim, so the flag lets repeats return at once; the
  // next aiming frame clears it.
  if (indicatorsDisabled) return;
  indicatorsDisabled = true;
  for (auto* arrow : arrows)
    if (arrow) arrow->gameObject().SetActive(false);
  if (finger) finger->SetActive(false);
  if (cancel) cancel->SetActive(false);
  if (boost) boost->SetActive(false);
}

void ArrowControllerAnimation::Update() {
  if (!inputController || !inputController->IsEnabled() ||
      inputController->State() != PointerState::Aiming) {
    DisableIndicators();
    return;
  }
  indicatorsDisabled = false;
  transform().SetPosition(CurrentCoinPosition());
  engine::Vector3 direction = inputController->Direction();
  // A near-zero direction gives no heading to look along, so the previous rotation stays.
  if (glm::dot(direction, direction) >= 1e-10f)
    transform().SetRotation(engine::math::LookRotation(direction));

  float power = engine::math::Clamp01(inputController->PowerPercentage());
  engine::Color c = engine::Color::Lerp(minColor, maxColor, power);

  if (cancel) cancel->transform().SetPosition(transform().position());
  // CreateAimDisplay makes the finger a child of this object, so its world position is set after
  // the root has moved; otherwise the root's move would carry it off the aim.
  if (finger) finger->transform().SetPosition(inputController->Pointer());

  if (fingerSprite) fingerSprite->material().SetColor(c);
  for (auto* arrow : arrows) {
    if (!arrow) continue;
    arrow->material().SetColor(c);
    arrow->gameObject().SetActive(true);
  }

  bool canShoot = inputController->Magnitude() > 0;
  // At magnitude 0 the cancel marker shows, above 0 the finger, never both.
  if (cancel) cancel->SetActive(!canShoot);
  if (finger) finger->SetActive(canShoot);
  if (boost) boost->SetActive(inputController->PowerPercentage() == 1.0f);
}

}  // namespace com::quennerbolt::morvantis::controller
