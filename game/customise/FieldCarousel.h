#pragma once
// The board carousel: every board of the catalogue side by side, one focused; left and right slide
// the row by one board, select stores the focused board as the player's choice.
//
// Must: keep the index within the list (left at the first board and right at the last do
// nothing); slide every board by `displacement` along the selector's right axis per step, eased
// on unscaled time (the carousel runs while the game is paused); focus only the board at the
// index, and replay the focus when the screen turns between landscape and portrait. Select
// stores "BoardIndex" — the key the game scene builds its board from — so the choice reaches the
// next match (and, through `OnSelected`, the scene's own board at once).
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "game/board/Catalogue.h"

// Eases its object towards `targetPosition` (world space).
class SelectableField : public engine::Behaviour {
 public:
  float speed = 5;  ///< fraction of the remaining way per second (clamped to 1 per frame)
  engine::Vector3 targetPosition{0};

  void Update() override;
};

// The focus of one board of the carousel, through its animator's "IsFocused" and "IsVertical".
class FieldAnimator : public engine::Behaviour {
 public:
  bool isVertical = false;
  bool refocus = false;
  engine::Animator* animator = nullptr;

  /// The controller every carousel board uses: states "Defocused", "Focused", "FocusedVertical".
  static std::shared_ptr<engine::AnimatorController> Controller();

  void Awake() override;
  void Update() override;
  void Focus();
  void Defocus();
  bool Focused() const;

 private:
  float scale_ = 1;  // eased towards the focus scale
};

namespace com::quennerbolt::morvantis {

class FieldSelector : public engine::Behaviour {
 public:
  float displacement = 30;  ///< world units between two boards
  std::shared_ptr<const Catalogue> catalogue;
  const FieldTemplateList* fieldTemplates = nullptr;
  int index = -1;
  std::vector<FieldAnimator*> fields;
  /// Called with the chosen board's index after Select stored it.
  engine::Event<int> OnSelected;

  /// Builds one board of `fieldTemplates` per entry under this object (no colliders: the
  /// carousel is only looked at) and focuses the first.
  void Build();
  void Left();
  void Right();
  void Select();
  /// Dresses every board as its own entry again: a board reads the stored choice when it wakes,
  /// which is after Build when Build runs while the scene builds something else.
  void Start() override { DressBoards(); }

 private:
  void DressBoards();
  void Slide(float steps);
  void Refocus();
};

}  // namespace com::quennerbolt::morvantis
