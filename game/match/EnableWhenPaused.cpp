/*
 * Each frame makes the button, assigned or found by Awake, interactable only at time scale zero.
 */
#include "game/match/EnableWhenPaused.h"

#include "engine/core/Time.h"
#include "engine/ui/UI.h"

void EnableWhenPaused::Awake() {
  if (!button) button = GetComponent<engine::ui::Button>();
}

void EnableWhenPaused::Update() {
  if (button) button->SetInteractable(engine::Time::timeScale() == 0);
}
