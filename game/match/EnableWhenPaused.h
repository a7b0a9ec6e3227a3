#pragma once
// Keeps a button usable only while play stands still (paused, idle or ended).
#include "engine/core/GameObject.h"

namespace engine::ui {
class Button;
}

class EnableWhenPaused : public engine::Behaviour {
 public:
  engine::ui::Button* button = nullptr;

  void Awake() override;
  void Update() override;
};
