#pragma once
// The board: its surface and goals (Field), the dressing of the chosen board (FieldConstructor),
// walls and goal posts, goal triggers, out-of-bounds volumes, the corner markers of the playing
// area, the kick spots and the nail formation, all under one root component, Environment.
#include <array>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/board/Catalogue.h"
#include "game/board/Nail.h"
#include "game/board/Sound.h"
#include "game/board/SurfaceRenderer.h"

// The kick spots of a formation.
class PenaltyPositions : public engine::Behaviour {
 public:
  std::vector<engine::Transform*> positions;
};

namespace com::quennerbolt::morvantis {

class IBaseGameController;

// A wall or a goal post.
class Wall : public engine::Behaviour {
 public:
  bool goal = false;
  int side = 0;
  SurfaceRenderer* meshRenderer = nullptr;
  MaterialPtr Material();
  void Material(MaterialPtr m);

 private:
  SurfaceRenderer* Renderer();
};

// A goal's trigger volume: a coin entering it is a goal against the defender, player 1 − side.
class GoalTriggerController : public engine::Behaviour {
 public:
  // The player who attacks this goal.
  int side = 0;
  std::vector<engine::Collider*> goalColliders;
  IBaseGameController* gameController = nullptr;

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void EnableColliders();
  void DisableColliders();
};

// An out-of-bounds volume: a coin (layer "Player") leaving it has left the playing area.
class Outside : public engine::Behaviour {
 public:
  using OutOfBounds = engine::Event<engine::GameObject*>;
  int mask = -1;
  engine::Collider* outsideCollider = nullptr;
  OutOfBounds OnOutside;

  void Awake() override;
  void OnTriggerExit(engine::Collider& other) override;
  void EnableColliders();
  void DisableColliders();
};

// The two corner markers of the playing area: child 0 top-left (smaller x, larger z), child 1
// bottom-right.
class Limits : public engine::Behaviour {
 public:
  engine::Transform* topLeft = nullptr;
  engine::Transform* bottomRight = nullptr;
  void Awake() override;
  engine::Vector3 TopLeft() const;
  engine::Vector3 BottomRight() const;
};

// Dresses the board with the materials of the chosen board.
class FieldConstructor : public engine::Behaviour {
 public:
  // The board shown (the authored `template`).
  BoardPtr templateItem;
  bool initialized = false;
  SurfaceRenderer* field = nullptr;
  // The board's other floor parts (the goals' floors): they wear the field's look.
  std::vector<SurfaceRenderer*> floors;
  std::vector<Wall*> goalA, goalB, sticks;
  MaterialPtr sticksA, sticksB;

  void Initialize();
  void ApplyMaterials();
  BoardPtr GetTemplate() const { return templateItem; }
  MaterialPtr SticksA();
  MaterialPtr SticksB();
  bool IsInitialized() const { return initialized; }
};

// The board surface and the goals.
class Field : public engine::Behaviour {
 public:
  const FieldTemplateList* templateList = nullptr;
  bool initialized = false;
  FieldConstructor* constructor = nullptr;
  SoundSource* FieldSource = nullptr;
  std::array<GoalTriggerController*, 2> GoalColliders{nullptr, nullptr};

  void Awake() override { Initialize(); }
  void Initialize();
  void SelectCurrent();
  void SetCurrentTemplate() { SelectCurrent(); }
  void SelectRandom();
  void SetActiveTemplate(const BoardPtr& board);
};

// What a board is dressed with, as indices into the catalogue's lists (−1: none or not known).
struct BoardChoice {
  int board = -1, formation = -1, pins = -1;
};

class Environment : public engine::Behaviour {
 public:
  morvantis::Field* Field = nullptr;
  morvantis::Limits* Limits = nullptr;
  morvantis::NailController* NailController = nullptr;
  std::vector<morvantis::Outside*> Outside;
  ::PenaltyPositions* PenaltyPositions = nullptr;
  const ui::PinList* pins = nullptr;
  const NailFormationList* formations = nullptr;
  morvantis::Outside::OutOfBounds OnOutside;
  bool initialized = false;
  // Keeps the catalogue that `pins`, `formations` and the field's boards point into alive.
  std::shared_ptr<const Catalogue> catalogue;

  void Awake() override { Initialize(); }
  void Initialize();
  // Builds the stored formation with the stored (or given) nail model; unless `formationOnly`,
  // also dresses the stored board.
  void Refresh(bool formationOnly, NailModelPtr pinModel);
  void SetFormation(NailModelPtr pinModel, const FormationPtr& formationTemplate);
  // The board, formation and nails shown now (a random choice as it was drawn).
  BoardChoice Shown() const;
  // Dresses exactly that board (another copy's choice); an index outside its list leaves that
  // part as it is.
  void Show(const BoardChoice& choice);
  void EnableOutside();
  void DisableOutside();
  void WasOutside(engine::GameObject* coin) { OnOutside(coin); }

 private:
  FormationPtr shownFormation_;
  NailModelPtr shownPins_;
};

}  // namespace com::quennerbolt::morvantis
